#!/usr/bin/env bash
# The real program under a real X server, driven by xdotool as a user would:
#  1. in a folder of routine files: pick the first routine with the keys, check
#     the text box shows that file (copied out with the text box's own Ctrl+C
#     and read back with xclip), take a screenshot, end with Alt+Q, exit code 0;
#  2. in an empty folder: a pick shows the error box, Return dismisses it, the
#     program is still running, Alt+Q ends it with exit code 0;
#  3. after a copy, Alt+P and Alt+A typed a few milliseconds after Alt+Q
#     start nothing: no print, no copy, no message box keeps the program
#     open, and it ends with exit code 0.
# Usage: pick_and_quit.sh QUARVEL SAMPLES_FOLDER OUTPUT_FOLDER
set -euo pipefail
source "$(dirname "$0")/../shared/desktop_test.sh"
x_test "$@"

# --- 1: pick, see the routine, quit -----------------------------------------
start_quarvel "$work" "$quarvel"
# The focus starts in the text box; Tab reaches the list, Home picks its first
# entry, "Brumm's Large Sprite Routine", whose file is Large.txt.
xdotool key Tab Home
sleep 0.5
import -window root "$out/main-window.png"
text_box_shows "$work/Large.txt" ||
    fail "the text box does not show Large.txt: $(xclip -o -selection clipboard 2>&1 | head -3)"
xdotool key alt+q
expect_exit_0
echo "ok: a pick shows its routine, Alt+Q ends with 0"

# --- 2: a missing file is reported, the program goes on ---------------------
start_quarvel "$(temporary_folder)" "$quarvel"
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

# --- 3: Quit is the last thing that acts --------------------------------------
start_quarvel "$work" "$quarvel"
confirmations() { [ "$(xdotool search --onlyvisible --name '^Clip Borad$' 2>/dev/null | wc -l)" -eq "$1" ]; }
xdotool key Tab Home alt+a
wait_for confirmations 1 || fail "no confirmation of the copy"
xdotool key Return
wait_for confirmations 0 || fail "the confirmation did not close on Return"
xdotool windowfocus --sync "$wid"
# Handing the copy on as the program ends takes a moment, in which these
# keys are still in the queue.
xdotool key --delay 12 alt+q alt+p alt+a
expect_exit_0
echo "ok: keys queued right after Alt+Q start nothing, and the program ends with 0"
echo "3 passed, 0 failed"
