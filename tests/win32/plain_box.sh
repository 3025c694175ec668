#!/usr/bin/env bash
# Shows that a plain Win32 program (plain_box.cpp) under Wine with unmanaged
# windows, as the Windows tests run it, loses the keyboard as Quarvel does:
# Alt+A then Return typed 5 ms apart, and once the box has closed the X
# keyboard focus is with no window of the program's. Run by hand, with the
# program of a Windows build (windows64 or windows32-tests):
#   bash tests/win32/plain_box.sh build/windows64/tests/win32/plain_box.exe [RUNS]   (8 by default)
# It prints each run's outcome and how many runs lost the keyboard.
set -euo pipefail
program=$(realpath "$1")
runs=${2:-8}
here=$(cd "$(dirname "$0")" && pwd)
arch=x86-64
[[ "$(python3 "$here/pe_header.py" "$program")" == "PE32 "* ]] && arch=i386
source "$here/../shared/desktop_test.sh"
session=$(temporary_folder)/wine
trap 'bash "$here/wine_session.sh" stop "$session" >/dev/null 2>&1 || true; cleanup' EXIT
bash "$here/wine_session.sh" start "$session" "$arch"
# shellcheck disable=SC1091
source "$session/env"
lost=0
for run in $(seq "$runs"); do
    "$WINE" "$program" </dev/null >/dev/null 2>&1 &
    pid=$!
    wait_for named_visible Plain || fail "the plain program's window did not appear"
    wid=$(xdotool search --onlyvisible --name '^Plain$' | head -n1)
    click_in "$wid" 150 150
    sleep 0.5
    xdotool key --delay 5 alt+a Return
    wait_for not_named_visible "Clip Borad" || fail "the box did not close"
    sleep 1
    focus=$(xdotool getwindowfocus)
    if [ "$focus" = "$wid" ]; then
        echo "run $run: the window has the keyboard again"
    else
        echo "run $run: the keyboard is with no window of the program's (X focus $focus)"
        lost=$((lost + 1))
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
echo "$lost of $runs runs lost the keyboard"
