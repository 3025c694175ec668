#!/usr/bin/env bash
# Runs the driver in a Wine session made at another DPI (wine_session.sh
# start DIR ARCH DPI), and checks that the program saw its screen at that DPI:
#   at_dpi.sh WINE_DIR DPI DRIVER ARGS...
set -euo pipefail
wine_dir=$1 dpi=$2
shift 2
here=$(dirname "$0")
if [ -f "$wine_dir/skip" ]; then echo "skipped: $(cat "$wine_dir/skip")"; exit 77; fi
output=$(bash "$here/wine.sh" "$wine_dir" --expect '^[0-9]+ passed, 0 failed$' "$@") && code=0 || code=$?
echo "$output"
# grep reads the output to its end: one that stopped at the first match (-q)
# could leave tr writing to a closed pipe, which pipefail counts as a failure.
tr -d '\r' <<<"$output" | grep -x "screen: $dpi dots per inch" >/dev/null || { echo "FAIL: the screen is not at $dpi DPI"; exit 1; }
exit "$code"
