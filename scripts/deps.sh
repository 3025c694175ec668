#!/usr/bin/env bash
# Installs the Debian packages Quarvel needs that are not installed yet, on
# Debian 12 ("bookworm") or Debian 13 ("trixie").
# Usage: deps.sh run|windows|test
#   run:     what building and running the program on Linux needs
#   windows: what building the Windows program needs (mingw-w64)
#   test:    all of that, and what the tests need (X server, clipboard
#            client, print server, Wine, ...); on Debian 12 also mmdebstrap,
#            which makes the Debian 13 root the tests run in as well
set -euo pipefail

release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
case "$release" in
    bookworm | trixie) ;;
    *) echo "deps.sh: this is not Debian 12 (bookworm) or 13 (trixie), the releases Quarvel builds on ('${release:-unknown}')" >&2; exit 2 ;;
esac

# The fuzzers link clang's own libFuzzer, and the fuzz build needs its
# sanitizer runtimes, a package of their own: both of the clang installed,
# else of the release's clang (14 on Debian 12, 19 on 13).
llvm=$( (dpkg-query -W -f='${Depends}' clang 2>/dev/null || true) | sed -n 's/^clang-\([0-9]*\).*/\1/p')
if [ -z "$llvm" ]; then
    case "$release" in bookworm) llvm=14 ;; trixie) llvm=19 ;; esac
fi

run_packages=(build-essential g++ make cmake pkg-config qt6-base-dev qt6-base-private-dev qt6-wayland libgl-dev
    libcups2-dev libxcb1-dev libwayland-dev fonts-dejavu-core)
test_packages=(clang-format doctest-dev xvfb xauth xdotool xclip imagemagick pasmo z80asm libz80ex-dev desktop-file-utils appstream
    cups poppler-utils wine64 icoutils file x11-utils clang "libfuzzer-$llvm-dev" "libclang-rt-$llvm-dev"
    at-spi2-core python3-pyatspi dbus-x11 xfce4-clipman man-db debhelper devscripts lintian dpkg-dev fakeroot
    sway xwayland wtype wl-clipboard grim kwin-wayland plasma-wayland-protocols mutter
    python3-gi wine32:i386 libcups2:i386 qt6ct tesseract-ocr tesseract-ocr-eng
    qemu-user-static x11-xkb-utils git)
[ "$release" = bookworm ] && test_packages+=(mmdebstrap iproute2)
windows_packages=(cmake make g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools python3)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${windows_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 run|windows|test" >&2; exit 2 ;;
esac

# A package counts as installed when it is, or when an installed package of
# the same architecture provides it (Debian 13's libcups2t64 provides
# libcups2).
native=$(dpkg --print-architecture)
installed=" $(dpkg-query -W -f='${db:Status-Status} ${Package}:${Architecture} ${Provides}\n' 2>/dev/null |
    awk -v native="$native" '$1 == "installed" {
        split($2, name, ":"); arch = name[2]
        print $2
        if (arch == native || arch == "all") print name[1]
        for (i = 3; i <= NF; i++) {
            gsub(/[,(]/, "", $i)
            if ($i ~ /^[a-z0-9][a-z0-9.+-]+$/) { print $i ":" arch; if (arch == native) print $i }
        }
    }' | tr '\n' ' ') "
missing=()
for package in "${wanted[@]}"; do
    [[ "$installed" == *" $package "* ]] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
# The shipped Windows program is 32-bit: its tests run under Wine's 32-bit
# loader, from Debian's i386 packages.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
