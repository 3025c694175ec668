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
"$WINE" "$@" </dev/null >"$log" 2>&1
code=$?
tr -d '\r' <"$log"
if [ -n "$expect" ] && ! tr -d '\r' <"$log" | grep -qE -- "$expect"; then
    echo "FAIL: no line matching '$expect' came from $(basename "$1"): it did not run to its end (exit code $code)"
    [ "$code" -ne 0 ] || code=1
fi
rm -f "$log"
exit "$code"
