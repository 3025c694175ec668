#!/usr/bin/env bash
# The Windows program as a user sees it, under Wine and a real X server: its
# window carries the program's icon in both sizes, an access key acts before
# the key typed 12 ms behind it, keys typed during a print job act after it,
# and a screenshot with a routine picked and the About window open.
# Usage: look.sh WINE_DIR QUARVEL_EXE SAMPLES OUTPUT_FOLDER   (CUPS_SERVER set)
set -euo pipefail
# shellcheck source=../shared/desktop_test.sh
source "$(dirname "$0")/../shared/desktop_test.sh"
wine_test "$@"
fail() { echo "FAIL: $*"; exit 1; }

(cd "$work" && exec "$WINE" "$quarvel" </dev/null >/dev/null 2>&1) &
pid=$!
pids+=("$pid")
wid=""
for _ in $(seq $((100 * patience))); do
    wid=$(xdotool search --name '^Quarvel$' 2>/dev/null | head -n1 || true)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its main window appeared"
    sleep 0.1
done
[ -n "$wid" ] || fail "the main window did not appear within 10 s"
icons=""
for _ in $(seq $((50 * patience))); do
    icons=$(xprop -id "$wid" _NET_WM_ICON 2>/dev/null | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ' || true)
    [ -n "$icons" ] && break
    sleep 0.1
done
[[ "$icons" == *"Icon (32 x 32)"* && "$icons" == *"Icon (16 x 16)"* ]] || fail "the window's icons: $icons"
echo "ok: the main window carries the icon at 32 x 32 and 16 x 16"

# The focus starts in the text box: Tab to the list, Home picks its first entry.
# Unmanaged windows take the keyboard from a click: click into the text box.
click_in "$wid" 100 300
sleep 0.3
xdotool key --delay 300 Tab Home
sleep 1
import -window root "$out/windows-main.png"
# Alt+A, with Down typed 12 ms behind it: the confirmation, dismissed with
# Return; the X clipboard then holds the routine picked before Down (Wine
# hands the Windows clipboard to X).
xdotool key --delay 12 alt+a Down
for _ in $(seq $((100 * patience))); do xdotool search --name '^Clip Borad$' >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --name '^Clip Borad$' >/dev/null 2>&1 || fail "no \"Clip Borad\" message after Tab, Home and Alt+A"
import -window root "$out/windows-copied.png"
xdotool key Return
for _ in $(seq $((100 * patience))); do xdotool search --name '^Clip Borad$' >/dev/null 2>&1 || break; sleep 0.1; done
copied=no
for _ in $(seq $((50 * patience))); do
    clipboard_text | cmp -s - "$work/Large.txt" && { copied=yes; break; }
    sleep 0.1
done
[ "$copied" = yes ] || fail "the X clipboard does not hold Large.txt: $(clipboard_text | head -2)"
echo "ok: Tab, Home picks the first routine; Alt+A, Down typed 12 ms behind it, copies it, byte for byte, and confirms"

# Alt+P, Alt+A and Return, 12 ms apart: the routine prints; the keys typed
# during the job then act in turn: the copy is made and confirmed, and the
# Return closes the confirmation.
since=$(mktemp -p "$work")
sleep 1  # file times have one-second steps on some file systems
another_program_copies "not the routine"
click_in "$wid" 100 300
sleep 0.3
xdotool key --delay 300 Tab Home
sleep 0.5
xdotool key --delay 12 alt+p alt+a Return
printout_holding "$(sed -n 2p "$work/Large.txt")" "$since" >/dev/null || fail "no printout after Alt+P typed before Alt+A"
copied_large() { clipboard_text | cmp -s - "$work/Large.txt"; }
wait_for copied_large || {
    import -window root "$out/windows-print-copy.png"
    fail "Alt+A typed during the print job did not copy the routine: $(clipboard_text | head -2)"
}
wait_for not_named_visible "Clip Borad" || fail "the Return typed during the print job did not close the confirmation"
echo "ok: Alt+P, Alt+A, Return typed 12 ms apart print, then copy and confirm, and the box closes"
# About, clicked with the mouse (its client area starts below Wine's own frame).
frame() { eval "$(xdotool getwindowgeometry --shell "$1")"; left=$X top=$Y; }
client_click() {  # WINDOW X Y, in client pixels
    frame "$1"
    xdotool mousemove $((left + 4 + $2)) $((top + 23 + $3)) click 1
}
client_click "$wid" 324 392
for _ in $(seq $((100 * patience))); do xdotool search --name '^Form2$' >/dev/null 2>&1 && break; sleep 0.1; done
about=$(xdotool search --name '^Form2$' 2>/dev/null | head -n1 || true)
[ -n "$about" ] || fail "About did not show the About window"
sleep 0.5
import -window root "$out/windows-about.png"
client_click "$about" 236 248   # Close
for _ in $(seq $((100 * patience))); do xdotool search --onlyvisible --name '^Form2$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --onlyvisible --name '^Form2$' >/dev/null 2>&1 && fail "Close did not hide the About window"
echo "ok: About shows the About window, Close hides it"

client_click "$wid" 100 300
xdotool key alt+q
for _ in $(seq $((100 * patience))); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Alt+Q did not end the program"
wait "$pid" && code=0 || code=$?
[ "$code" -eq 0 ] || fail "the program ended with exit code $code"
echo "ok: Alt+Q ends the program with exit code 0"
