#!/usr/bin/env bash
# Installs the Debian packages Quarvel needs that are not installed yet.
# Usage: deps.sh run|windows|test
#   run:     what building and running the program on Linux needs
#   windows: what building the Windows program needs (mingw-w64)
#   test:    all of that, and what the tests need (X server, clipboard
#            client, print server, Wine, ...)
set -euo pipefail

run_packages=(g++ make cmake pkg-config qt6-base-dev qt6-wayland libgl-dev libcups2-dev libxcb1-dev libwayland-dev
    fonts-dejavu-core)
test_packages=(clang-format doctest-dev xvfb xauth xdotool xclip imagemagick pasmo z80asm libz80ex-dev desktop-file-utils appstream
    cups poppler-utils wine64 icoutils file x11-utils clang libfuzzer-14-dev
    at-spi2-core python3-pyatspi dbus-x11 xfce4-clipman man-db debhelper devscripts lintian dpkg-dev fakeroot
    sway xwayland wtype wl-clipboard grim kwin-wayland plasma-wayland-protocols mutter
    python3-gi wine32:i386 libcups2:i386 qt6ct tesseract-ocr tesseract-ocr-eng
    qemu-user-static)
windows_packages=(cmake make g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools python3)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${windows_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 run|windows|test" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$package")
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
