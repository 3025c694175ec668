#!/usr/bin/env bash
# Checks that the code is formatted (.clang-format), then builds Quarvel and
# runs every test: once in the normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer; then the fuzzers, each for
# a bounded time; then the Windows program: the shipped 32-bit build under
# Wine's 32-bit loader (skipped, with the reason, on a machine that cannot run
# 32-bit code), and the 64-bit build of the same source under the 64-bit
# loader, which runs where the 32-bit one cannot.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
echo "=== formatting (clang-format)"
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror ||
    { echo "Not formatted: run clang-format -i on the files above." >&2; exit 1; }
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
for preset in windows32-tests windows64; do
    echo "=== $preset build (tests under Wine)"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
