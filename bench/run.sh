#!/usr/bin/env bash
# Runs the benchmark with what it measures against: a real X server (Xvfb)
# and the tests' private print server, started here and stopped after.
#   bench/run.sh [startup|pick|worst|soak|windows]...   (all but windows by default)
# "windows" measures the Windows program under Wine: the shipped 32-bit build
# (windows32-tests), or where 32-bit code cannot run, the windows64 build.
# Build first: bash scripts/test.sh, or the default (and windows32-tests,
# windows64) presets.
set -euo pipefail
cd "$(dirname "$0")/.."
source tests/shared/desktop_test.sh
measures=("$@")
[ ${#measures[@]} -gt 0 ] || measures=(startup pick worst soak)

linux=()
windows=no
for measure in "${measures[@]}"; do
    if [ "$measure" = windows ]; then windows=yes; else linux+=("$measure"); fi
done

if [ ${#linux[@]} -gt 0 ]; then
    start_x
    export QT_QPA_PLATFORM=xcb
    cups=$(temporary_folder)
    bash tests/print/cups_server.sh start "$cups/server" >/dev/null
    trap 'bash tests/print/cups_server.sh stop "$cups/server"; cleanup' EXIT
    export CUPS_SERVER=$cups/server/cups.sock
    build/default/quarvel_bench "${linux[@]}"
fi
if [ "$windows" = yes ]; then
    bash bench/windows.sh
fi
