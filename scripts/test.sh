#!/usr/bin/env bash
# Checks that the code is formatted (.clang-format), then builds Quarvel and
# runs every test, on Debian 12 and on Debian 13: in the normal build, and
# with AddressSanitizer and UndefinedBehaviorSanitizer; the fuzzers, each for a bounded time; and the
# Windows program: the shipped 32-bit build under Wine's 32-bit loader
# (under emulation, or skipped with the reason, on a machine that cannot run
# 32-bit code), and the 64-bit build of the same source under the 64-bit
# loader, which runs where the 32-bit one cannot.
#   bash scripts/test.sh            everything, on this machine; and on a
#                                   Debian 12 machine again in a Debian 13
#                                   root (scripts/debian13.sh)
#   bash scripts/test.sh here       everything, on this machine alone
#   bash scripts/test.sh debian13   everything, in the Debian 13 root alone
#                                   (on Debian 13 itself: here)
#   bash scripts/test.sh fast       the quick loop: the normal build, and only the
#                                   tests that need no X server, print server,
#                                   compositor or Wine (the label "fast")
# Every build uses all of the machine's cores, and CTest runs as many tests at
# once. The builds come first, one after another; then the stages' tests run
# side by side, each stage's output shown whole as it ends, and the time each
# stage took at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
what=${1:-all}
case "$what" in
    all | here | debian13 | fast) ;;
    *) echo "usage: $0 [here|debian13|fast]" >&2; exit 2 ;;
esac
[ "$release" = trixie ] && [ "$what" = debian13 ] && what=here
bash scripts/deps.sh test
if [ "$what" = debian13 ] || { [ "$what" = all ] && [ "$release" = bookworm ]; }; then
    code=0
    if [ "$what" = all ]; then
        echo "##### Debian 12, on this machine"
        bash scripts/test.sh here || code=$?
    fi
    echo "##### Debian 13, in its root (scripts/debian13.sh)"
    sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" bash scripts/debian13.sh bash scripts/test.sh here || code=$?
    [ "$code" -eq 0 ] || echo "FAILED: see the stages above" >&2
    exit "$code"
fi
cores=$(nproc)
export CMAKE_BUILD_PARALLEL_LEVEL=$cores

echo "=== formatting (clang-format)"
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror ||
    { echo "Not formatted: run clang-format -i on the files above." >&2; exit 1; }

if [ "$what" = fast ]; then
    echo "=== default build, the fast tests"
    cmake --preset default -DQUARVEL_TESTS=ON >/dev/null
    cmake --build --preset default
    exec ctest --preset fast -j "$cores"
fi

started=$(date +%s)
times=()
elapsed() { echo "$(($(date +%s) - $1)) s"; }

for preset in default sanitize fuzz windows32-tests windows64; do
    echo "=== $preset build"
    since=$(date +%s)
    case "$preset" in
        default | sanitize) cmake --preset "$preset" -DQUARVEL_TESTS=ON >/dev/null ;;
        *) cmake --preset "$preset" >/dev/null ;;
    esac
    cmake --build --preset "$preset"
    times+=("$preset build: $(elapsed "$since")")
done

# The stages' tests, side by side; each one's output in a log of its own.
logs=build/test-logs
rm -rf "$logs"
mkdir -p "$logs"
stage() {
    local name=$1
    shift
    local since code=0
    since=$(date +%s)
    "$@" >"$logs/$name.log" 2>&1 || code=$?
    echo "$name: $(elapsed "$since")" >"$logs/$name.time"
    return "$code"
}
# Each stage runs as many tests at once as the cores allow, but not more
# than the memory holds: the four test stages' programs (sanitizer builds,
# Wine, compositors) take up to a gigabyte each at their peak. With fifteen
# cores and 24 GiB, fifteen at once in each stage used all of the memory,
# and processes mid-test (a compiler, compositors) were killed.
memory_gib=$(awk '/^MemTotal:/ { print int($2 / 1048576) }' /proc/meminfo)
jobs=$((memory_gib / 4))
[ "$jobs" -ge 2 ] || jobs=2
[ "$jobs" -le "$cores" ] || jobs=$cores
declare -A stages=()
stage default ctest --preset default -j "$jobs" &
stages[default]=$!
stage sanitize ctest --preset sanitize -j "$jobs" &
stages[sanitize]=$!
stage fuzz bash fuzz/run.sh 30 &
stages[fuzz]=$!
stage windows32-tests ctest --preset windows32-tests -j "$jobs" &
stages[windows32-tests]=$!
stage windows64 ctest --preset windows64 -j "$jobs" &
stages[windows64]=$!

failed=()
for name in default sanitize fuzz windows32-tests windows64; do
    code=0
    wait "${stages[$name]}" || code=$?
    echo "=== $name tests"
    cat "$logs/$name.log"
    times+=("$name tests: $(cut -d' ' -f2- "$logs/$name.time")")
    [ "$code" -eq 0 ] || failed+=("$name")
done

echo "=== time by stage (the stages' tests side by side)"
printf '  %s\n' "${times[@]}"
echo "  in all: $(elapsed "$started") on $cores cores, $jobs tests at once in each stage"
if [ ${#failed[@]} -gt 0 ]; then
    echo "FAILED: ${failed[*]}" >&2
    exit 1
fi
