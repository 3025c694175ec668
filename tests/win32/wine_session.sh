#!/usr/bin/env bash
# A private X server and a fresh Wine prefix for the Windows tests.
#   wine_session.sh start DIR   writes DIR/env, which wine.sh reads
#   wine_session.sh stop DIR    stops the Wine server and the X server, removes DIR
set -euo pipefail
command=$1
dir=$(realpath -m "$2")

# Debian installs Wine's 64-bit loader off the PATH, in Wine's own folder.
loaders=$(dpkg -L wine64 | grep '/wine64$' || true)
wine_folder=$(dirname "${loaders%%$'\n'*}")

stop() {
    [ -f "$dir/env" ] || return 0
    # shellcheck disable=SC1091
    source "$dir/env"
    "$wine_folder/wineserver" -k 2>/dev/null || true
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$dir"
}

case "$command" in
    stop) stop; exit 0 ;;
    start) ;;
    *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac

stop
mkdir -p "$dir"
# -noreset: the server outlives each program's disconnect.
Xvfb -displayfd 3 -screen 0 1024x768x24 -noreset -nolisten tcp 3>"$dir/display" </dev/null >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "Xvfb did not start" >&2; kill "$xvfb"; exit 1; }

cat >"$dir/env" <<ENV
export DISPLAY=:$(head -n1 "$dir/display")
export WINEPREFIX=$dir/prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINE64=$wine_folder/wine64
export XVFB_PID=$xvfb
ENV
# shellcheck disable=SC1091
source "$dir/env"
"$WINE64" wineboot -u </dev/null >"$dir/wineboot.log" 2>&1
# No window manager here: unmanaged windows spare Wine its wait on each one.
"$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
# One Wine server for all the tests, so that each program starts at once:
# wait for the one wineboot left behind to end, then start it for good.
"$wine_folder/wineserver" -w </dev/null >/dev/null 2>&1 || true
"$wine_folder/wineserver" -p </dev/null >/dev/null 2>&1
