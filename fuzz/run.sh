#!/usr/bin/env bash
# Runs each fuzzer of the "fuzz" build for a bounded time, from the committed
# seeds (copied: the committed corpus is left as it is), the fuzzers side by
# side.
# Usage: fuzz/run.sh [SECONDS_EACH]   (30 by default)
# A crash or a broken property ends it with the input that caused it, which
# becomes a case in the unit tests.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fuzzers=(decode text_box)
declare -A runs=()
for name in "${fuzzers[@]}"; do
    mkdir -p "$work/$name"
    cp fuzz/corpus/"$name"/* "$work/$name"/
    "build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="build/fuzz/${name}-" "$work/$name" >"$work/$name.log" 2>&1 &
    runs[$name]=$!
done
failed=no
for name in "${fuzzers[@]}"; do
    code=0
    wait "${runs[$name]}" || code=$?
    echo "=== $name: ${seconds} s"
    grep -E "DONE|number_of_executed_units|ERROR|SUMMARY|Test unit written|Base64" "$work/$name.log" || true
    if [ "$code" -ne 0 ]; then
        tail -n 40 "$work/$name.log"
        echo "FAIL: the $name fuzzer found an input that breaks a property (exit code $code)"
        failed=yes
    fi
done
[ "$failed" = no ] || exit 1
echo "fuzzers passed"
