#!/usr/bin/env bash
# Runs a Windows program in the tests' Wine session and checks that it ran:
#   wine.sh DIR [--expect REGEX] PROGRAM [ARGS...]
# Its exit code is the program's; with --expect, its output must also hold a
# line matching REGEX (the program's own closing line), or the run fails: a
# loader that could not start the program may exit 0 having run nothing.
# Exits 77 (skipped) when the session could not be made on this machine.
# The program's output goes through a file: helper processes that Wine starts
# on demand (the desktop process) inherit its output and outlive it, and a
# test runner would wait for them to close a pipe.
set -uo pipefail
dir=$1
shift
if [ -f "$dir/skip" ]; then
    echo "skipped: $(cat "$dir/skip")"
    exit 77
fi
expect=""
if [ "${1:-}" = --expect ]; then
    expect=$2
    shift 2
fi
# shellcheck disable=SC1091
source "$dir/env"
log=$(mktemp)
# A time limit of its own, within the test's: a program that hangs is
# stopped, and what it wrote so far is shown with the windows on the screen.
# (Under emulation a program takes up to a minute to start.) A caller that
# knows its program takes longer gives its own, in seconds, as
# QUARVEL_WINE_LIMIT.
limit=${QUARVEL_WINE_LIMIT:-150}
[ -z "${WINE_EMULATED:-}" ] || limit=$((limit * 8))
timeout -k 5 "$limit" "$WINE" "$@" </dev/null >"$log" 2>&1
code=$?
tr -d '\r' <"$log"
if [ "$code" -eq 124 ] || [ "$code" -eq 137 ]; then
    echo "FAIL: $(basename "$1") did not end within $limit s; the windows that show:"
    for window in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        echo "  \"$(xdotool getwindowname "$window" 2>/dev/null)\""
    done
    import -window root "$dir/stopped.png" 2>/dev/null && echo "screenshot: $dir/stopped.png"
fi
if [ -n "$expect" ] && ! tr -d '\r' <"$log" | grep -E -- "$expect" >/dev/null; then
    echo "FAIL: no line matching '$expect' came from $(basename "$1"): it did not run to its end (exit code $code)"
    [ "$code" -ne 0 ] || code=1
fi
rm -f "$log"
exit "$code"
