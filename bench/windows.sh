#!/usr/bin/env bash
# The Windows program's benchmark, under Wine in a private X server, with the
# tests' private print server as Wine's printer. Run by bench/run.sh windows.
# It measures the shipped 32-bit Quarvel.exe (the windows32-tests build) under
# Wine's 32-bit loader: where this machine cannot run 32-bit code, under
# emulation, and it says so; where even that is impossible, it says so and
# measures the 64-bit build of the same source (windows64) instead.
# Beside it, in the same session and run, the floor: a plain EDIT control
# given the same text (win32_floor.cpp).
#   bench/windows.sh [PART-OF-A-SHAPE'S-NAME...]   (every shape by default)
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
cleanup() {
    bash tests/print/cups_server.sh stop "$work/cups" || true
    bash tests/win32/wine_session.sh stop "$work/wine" || true
    rm -rf "$work"
}
trap cleanup EXIT
bash tests/print/cups_server.sh start "$work/cups" >/dev/null
export CUPS_SERVER=$work/cups/cups.sock

build=build/windows32-tests arch=i386 preset=windows32-tests
if ! bash tests/win32/wine_session.sh start "$work/wine" $arch; then
    echo "The shipped 32-bit program cannot be measured here; the 64-bit build of the same source is."
    bash tests/win32/wine_session.sh stop "$work/wine"
    build=build/windows64 arch=x86-64 preset=windows64
    bash tests/win32/wine_session.sh start "$work/wine" $arch
fi
for program in Quarvel win32_bench win32_floor; do
    [ -x $build/$program.exe ] || { echo "build the $preset preset first" >&2; exit 1; }
done
# shellcheck disable=SC1091
emulated=$(source "$work/wine/env" && echo "${WINE_EMULATED:-}")
if [ -n "$emulated" ]; then
    echo "Measuring $build/Quarvel.exe ($arch) under emulation (qemu-i386): this machine cannot run 32-bit code."
    echo "Its times are the emulator's: only the ratio to the floor, measured in the same run, compares."
else
    echo "Measuring $build/Quarvel.exe ($arch)"
fi
bench=(bash tests/win32/wine.sh "$work/wine" --expect '^(worst shapes|shapes: )' $build/win32_bench.exe
    "Z:$(pwd)/$build/Quarvel.exe" "Z:$(pwd)/$build/win32_floor.exe")
# The run's limit follows the shapes chosen: each takes up to two and a half
# minutes (printing the longest lines of tabs takes a minute by itself), as
# many times longer as the tests' patience setting says.
shapes=$("${bench[@]}" --count "$@" | sed -n 's/^shapes: //p')
[ -n "$shapes" ] || { echo "win32_bench.exe did not say how many shapes it measures" >&2; exit 1; }
patience=${QUARVEL_TEST_PATIENCE:-1}
QUARVEL_WINE_LIMIT=$(((60 + shapes * 150) * patience)) "${bench[@]}" "$@"
