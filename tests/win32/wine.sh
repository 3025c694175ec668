#!/usr/bin/env bash
# Runs a Windows program in the tests' Wine session: wine.sh DIR PROGRAM [ARGS...]
# The program's output goes through a file: helper processes that Wine starts
# on demand (the desktop process) inherit its output and outlive it, and a
# test runner would wait for them to close a pipe.
set -uo pipefail
dir=$1
shift
# shellcheck disable=SC1091
source "$dir/env"
log=$(mktemp)
"$WINE64" "$@" </dev/null >"$log" 2>&1
code=$?
cat "$log"
rm -f "$log"
exit "$code"
