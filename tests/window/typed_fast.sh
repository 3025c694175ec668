#!/usr/bin/env bash
# The real program under a real X server, typed to at a fast typist's pace
# (xdotool, 12 ms between keys): every key acts in the order typed.
# - Alt+A then Down copies the routine picked before Down, and confirms it.
# - Alt+P then Alt+A then Return: the routine prints, then it is copied and
#   its confirmation shows and is closed by that Return.
# - Alt+P on a queue that refuses the job, then Alt+A: the print's error
#   shows first; once it is closed, the copy is made and confirmed.
# - After an edit and a confirmed copy, Alt+Q then Ctrl+A Ctrl+X: the
#   program ends with the confirmed routine on the clipboard.
# - Ctrl+V pressed again and again while another program keeps replacing
#   the clipboard: no crash, every paste whole, and Alt+Q still ends it.
# Usage: typed_fast.sh QUARVEL SAMPLES_FOLDER OUTPUT_FOLDER
# CUPS_SERVER must name the test print server (tests/print/cups_server.sh).
set -euo pipefail
source "$(dirname "$0")/../shared/desktop_test.sh"
x_test "$@"

clipboard_is() { xclip -o -selection clipboard 2>/dev/null | cmp -s - "$1"; }
keeper=$(dirname "$quarvel")/quarvel-clipboard-keeper
trap 'programs_on_display "$keeper" | xargs -r kill 2>/dev/null || true; cleanup' EXIT
type_fast() { xdotool key --delay 12 "$@"; }

large="$work/Large.txt"

# start: the program in the folder, "Brumm's Large Sprite Routine" picked
# (Down from it picks "De to OP1").
start() {
    start_quarvel "$work" "$quarvel"
    xdotool key Tab Home
    sleep 0.3
}

confirmation_closes() {
    wait_for not_named_visible "Clip Borad" || {
        import -window root "$out/typed_fast_box.png"
        fail "$1"
    }
}

# --- Alt+A then Down ----------------------------------------------------------------
start
another_program_copies "not the routine"
type_fast alt+a Down
wait_for named_visible "Clip Borad" || fail "no \"Clip Borad\" after Alt+A"
wait_for clipboard_is "$large" ||
    fail "Alt+A then Down copied another text than the routine picked: $(xclip -o -selection clipboard | head -2)"
xdotool key Return
confirmation_closes "the confirmation did not close on Return"
# The Down went to the confirmation, as the keys typed while it opens do:
# the list is still at the copied routine, and the next Down picks the one
# after it.
xdotool windowfocus --sync "$wid"
xdotool key Down
text_box_shows "$work/De.txt" || fail "after the copy, the list and the text box do not agree on the routine picked"
echo "ok: Alt+A then Down 12 ms later copies and confirms the routine picked before Down"

# --- Alt+P then Alt+A then Return ---------------------------------------------------------
since=$(temporary_folder)/since
touch "$since"
sleep 1  # file times have one-second steps on some file systems
another_program_copies "not the routine"
xdotool windowfocus --sync "$wid"
type_fast alt+p alt+a Return
picked="$work/De.txt"
printout_holding "$(sed -n 2p "$picked")" "$since" >/dev/null || fail "no printout after Alt+P typed before Alt+A"
wait_for clipboard_is "$picked" || fail "Alt+A typed behind Alt+P did not copy the routine"
sleep 0.5
import -window root "$out/typed_fast_print_copy.png"
confirmation_closes "the Return typed behind Alt+P Alt+A did not close the confirmation"
xdotool windowfocus --sync "$wid"
xdotool key alt+q
expect_exit_0
echo "ok: Alt+P, Alt+A, Return typed 12 ms apart print, then copy and confirm, and the box closes"

# --- Alt+P on a queue that refuses the job, then Alt+A ----------------------------------------
# The job is refused once its document is made: it has begun when Alt+A comes.
another_program_copies "not the routine"
PRINTER=quarvel_refusing start
type_fast alt+p alt+a
# On a busy machine the job takes long enough for its progress dialog to
# show first, under the same title: the error is the message box.
wait_for shows_role message || fail "no error message after Alt+P on a queue that refuses jobs"
named_visible "Clip Borad" && fail "the copy's confirmation showed before the print's error was closed"
clipboard_is "$large" && fail "the copy was made before the print's error was closed"
import -window root "$out/typed_fast_error_first.png"
# No window manager: the box is given the focus by hand, as one would give it.
box=$(window_of_role message)
xdotool windowfocus --sync "$box"
xdotool key Return
wait_for named_visible "Clip Borad" || {
    import -window root "$out/typed_fast_no_confirmation.png"
    fail "no confirmation once the print's error was closed"
}
clipboard_is "$large" || fail "the clipboard does not hold the routine after the confirmation"
xdotool key Return
confirmation_closes "the confirmation did not close on Return"
echo "ok: Alt+P on a queue that refuses jobs, then Alt+A: the error shows first, then the copy is confirmed"

# --- Alt+Q then Ctrl+A Ctrl+X after an edit and a confirmed copy ---------------------------------
xdotool windowfocus --sync "$wid"
xdotool key shift+Tab End
xdotool type --delay 12 "edited"
xdotool key alt+a
wait_for named_visible "Clip Borad" || fail "no confirmation of the edited copy"
xdotool key Return
confirmation_closes "the confirmation did not close on Return"
xclip -o -selection clipboard >"$out/confirmed.txt"
grep -q "edited" "$out/confirmed.txt" || fail "the confirmed copy lacks the edit"
xdotool windowfocus --sync "$wid"
type_fast alt+q ctrl+a ctrl+x
expect_exit_0
wait_for clipboard_is "$out/confirmed.txt" ||
    fail "after Alt+Q Ctrl+A Ctrl+X the clipboard is not the confirmed copy: $(xclip -o -selection clipboard | head -2)"
echo "ok: Alt+Q then Ctrl+A Ctrl+X ends the program with the confirmed copy on the clipboard"

# --- Ctrl+V while another program keeps replacing the clipboard -----------------------------
start
xdotool key shift+Tab ctrl+a Delete   # the text box, emptied
copier_runs=$(temporary_folder)/copier_runs
touch "$copier_runs"
(
    n=0
    while [ -f "$copier_runs" ]; do
        n=$((n + 1))
        printf 'copy %d\n' "$n" | xclip -i -selection clipboard -loops 1 2>/dev/null &
        sleep 0.01
        kill $! 2>/dev/null || true
    done
) &
pids+=($!)
copier_started() { xclip -o -selection clipboard 2>/dev/null | grep -qx 'copy [0-9]*'; }
wait_for copier_started || fail "the other program's copies did not start"
for _ in $(seq 10); do type_fast ctrl+v ctrl+v ctrl+v ctrl+v ctrl+v ctrl+v; done
rm -f "$copier_runs"
sleep 0.5
kill -0 "$qpid" 2>/dev/null || fail "Quarvel ended while pasting from a clipboard that kept changing"
xdotool key ctrl+a ctrl+c
only_whole_pastes() {
    pasted=$(xclip -o -selection clipboard 2>/dev/null)
    [ -n "$pasted" ] && ! grep -qvx 'copy [0-9]*' <<<"$pasted"
}
wait_for only_whole_pastes || fail "the text box does not hold whole pastes alone: $(head -c 300 <<<"$pasted")"
xdotool key alt+q
expect_exit_0
echo "ok: 60 Ctrl+V while another program keeps copying: no crash, each paste whole, and Alt+Q ends it"
