#!/usr/bin/env bash
# The sanitizer build's leak check, with the options every test runs under,
# at the end of a program whose threads keep pointers in the thread-local
# storage of a library loaded at run time (leak_check_probe.cpp):
# - with nothing lost, it runs to its end and reports nothing;
# - with a block lost, it reports that block.
# Usage: leak_check.sh PROBE LIBRARY
set -euo pipefail
probe=$1
library=$2
fail() { echo "FAIL: $*"; exit 1; }

output=$(timeout 60 "$probe" "$library" 2>&1) || fail "with nothing lost, the probe ended with $?: $output"
grep -q "threads keep blocks" <<<"$output" || fail "the probe did not run: $output"
grep -q "LeakSanitizer" <<<"$output" && fail "with nothing lost, the leak checker spoke: $output"
echo "ok: with nothing lost, the check runs to its end and reports nothing"

code=0
output=$(timeout 60 "$probe" "$library" leak 2>&1) || code=$?
[ "$code" -ne 0 ] || fail "with a block lost, the probe ended with 0: $output"
grep -q "detected memory leaks" <<<"$output" || fail "with a block lost, no leak was reported: $output"
grep -q "77 byte(s) leaked in 1 allocation" <<<"$output" ||
    fail "the leak report is not of the one block lost: $output"
echo "ok: with a block lost, the check reports it, and only it"
