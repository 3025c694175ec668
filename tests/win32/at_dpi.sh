#!/usr/bin/env bash
# Runs the driver with the Wine session's screen set to another DPI, and puts
# it back after: at_dpi.sh WINE_DIR DPI DRIVER ARGS...
set -euo pipefail
wine_dir=$1 dpi=$2
shift 2
here=$(dirname "$0")
if [ -f "$wine_dir/skip" ]; then echo "skipped: $(cat "$wine_dir/skip")"; exit 77; fi
set_dpi() {
    bash "$here/wine.sh" "$wine_dir" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null
}
trap 'set_dpi 96' EXIT
set_dpi "$dpi"
output=$(bash "$here/wine.sh" "$wine_dir" --expect '^[0-9]+ passed, 0 failed$' "$@") && code=0 || code=$?
echo "$output"
# grep reads the output to its end: one that stopped at the first match (-q)
# could leave tr writing to a closed pipe, which pipefail counts as a failure.
tr -d '\r' <<<"$output" | grep -x "screen: $dpi dots per inch" >/dev/null || { echo "FAIL: the screen is not at $dpi DPI"; exit 1; }
exit "$code"
