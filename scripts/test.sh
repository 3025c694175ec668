#!/usr/bin/env bash
# Builds Quarvel and runs every test: once in the normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the fuzzers, each for
# a bounded time; then the Windows program, its 64-bit build under Wine and
# its 32-bit build as a file.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
for preset in default sanitize; do
    echo "=== $preset build"
    cmake --preset "$preset" -DQUARVEL_TESTS=ON >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
echo "=== fuzz build (each fuzzer for 30 s)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
bash fuzz/run.sh 30
echo "=== windows64 build (tests under Wine; checks the 32-bit build too)"
cmake --preset windows64 >/dev/null
cmake --build --preset windows64
ctest --preset windows64
