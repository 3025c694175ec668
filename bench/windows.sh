#!/usr/bin/env bash
# The Windows program's benchmark, under Wine in a private X server, with the
# tests' private print server as Wine's printer. Run by bench/run.sh windows.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/windows64/win32_bench.exe ] || { echo "build the windows64 preset first" >&2; exit 1; }
work=$(mktemp -d)
cleanup() {
    bash tests/print/cups_server.sh stop "$work/cups" || true
    bash tests/win32/wine_session.sh stop "$work/wine" || true
    rm -rf "$work"
}
trap cleanup EXIT
bash tests/print/cups_server.sh start "$work/cups" >/dev/null
export CUPS_SERVER=$work/cups/cups.sock
bash tests/win32/wine_session.sh start "$work/wine"
bash tests/win32/wine.sh "$work/wine" build/windows64/win32_bench.exe "Z:$(pwd)/build/windows64/Quarvel.exe"
