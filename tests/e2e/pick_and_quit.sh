#!/usr/bin/env bash
# The real program under a real X server, driven by xdotool as a user would:
#  1. in a folder of routine files: pick the first routine with the keys, check
#     the text box shows that file (copied out with the text box's own Ctrl+C
#     and read back with xclip), take a screenshot, end with Alt+Q, exit code 0;
#  2. in an empty folder: a pick shows the error box, Return dismisses it, the
#     program is still running, Alt+Q ends it with exit code 0.
# Usage: pick_and_quit.sh QUARVEL SAMPLES_FOLDER OUTPUT_FOLDER
set -euo pipefail
quarvel=$(realpath "$1")
samples=$2
out=$3
mkdir -p "$out"

work=$(mktemp -d)
empty=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work" "$empty"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Polls a command for up to 10 seconds.
wait_for() {
    for _ in $(seq 100); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

# Quarvel's visible windows: the main window and any message box share the title.
window_count() { xdotool search --onlyvisible --name '^Quarvel$' 2>/dev/null | wc -l; }
has_windows() { [ "$(window_count)" -eq "$1" ]; }

# A private X server; -noreset so that it outlives each program's disconnect.
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 800x600x24 -noreset -nolisten tcp 3>"$displayfile" 2>/dev/null &
pids+=($!)
wait_for test -s "$displayfile" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$displayfile")"
rm -f "$displayfile"

start_quarvel() {  # FOLDER: starts the program there and focuses its window
    (cd "$1" && exec "$quarvel") &
    qpid=$!
    pids+=("$qpid")
    wait_for has_windows 1 || fail "the main window did not appear"
    wid=$(xdotool search --onlyvisible --name '^Quarvel$' | head -n1)
    xdotool windowfocus --sync "$wid"
    sleep 0.3
}

expect_exit_0() {
    local code=0
    timeout 10 tail --pid="$qpid" -f /dev/null || fail "the program did not end"
    wait "$qpid" || code=$?
    [ "$code" -eq 0 ] || fail "the program ended with exit code $code"
}

# --- 1: pick, see the routine, quit -----------------------------------------
cp "$samples"/*.txt "$work"/
start_quarvel "$work"
# The focus starts in the text box; Tab reaches the list, Home picks its first
# entry, "Brumm's Large Sprite Routine", whose file is Large.txt.
xdotool key Tab Home
sleep 0.5
import -window root "$out/main-window.png"
xdotool key shift+Tab ctrl+a ctrl+c
shown_is_large() { xclip -o -selection clipboard 2>/dev/null | cmp -s - "$work/Large.txt"; }
wait_for shown_is_large || fail "the text box does not show Large.txt: $(xclip -o -selection clipboard 2>&1 | head -3)"
xdotool key alt+q
expect_exit_0
echo "ok: a pick shows its routine, Alt+Q ends with 0"

# --- 2: a missing file is reported, the program goes on ---------------------
start_quarvel "$empty"
xdotool key Tab Home
wait_for has_windows 2 || fail "no error message for a missing routine file"
import -window root "$out/error-53.png"
xdotool key Return
wait_for has_windows 1 || fail "the error message did not close on Return"
kill -0 "$qpid" 2>/dev/null || fail "the program ended after the error"
xdotool windowfocus --sync "$wid"
xdotool key alt+q
expect_exit_0
echo "ok: a missing file gives a message, the program goes on, Alt+Q ends with 0"
echo "2 passed, 0 failed"
