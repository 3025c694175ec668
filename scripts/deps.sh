#!/usr/bin/env bash
# Installs the Debian packages Quarvel needs that are not installed yet.
# Usage: deps.sh run|test
#   run:  what building and running the program needs
#   test: that, and what the tests need (X server, clipboard client, ...)
set -euo pipefail

run_packages=(g++ make cmake pkg-config qt6-base-dev libgl-dev libcups2-dev fonts-dejavu-core)
test_packages=(doctest-dev xvfb xauth xdotool xclip imagemagick pasmo libz80ex-dev desktop-file-utils appstream
    cups printer-driver-cups-pdf poppler-utils)

case "${1:-}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
    *) echo "usage: $0 run|test" >&2; exit 2 ;;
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
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
