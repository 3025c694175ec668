#!/usr/bin/env bash
# Builds Quarvel and runs every test: once in the normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
for preset in default sanitize; do
    echo "=== $preset build"
    cmake --preset "$preset" -DQUARVEL_TESTS=ON >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
