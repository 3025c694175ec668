#!/usr/bin/env bash
# The Windows program under Wine, typed to through its X server with DELAY ms
# between keys (xdotool), in a Wine session of this test's own: each key
# acts where it would have gone had the action before it run at once.
# - Alt+A then Return: copied, and the confirmation closed.
# - After a print job or a message box the list has the keyboard again:
#   Alt+P Down Alt+P prints the routine picked, then the next; Alt+P Down
#   Alt+A Return copies the next; Alt+A, Return and Down a second apart move
#   the list.
# - Keys typed during a print job that shows its progress are the main
#   window's: Down Alt+A Return act after it, and the Return does not cancel
#   it.
# - Alt+P then Alt+F4 with the print server keeping the job waiting: the
#   program ends at once with exit code 0, and nothing is printed.
# - With no print server, Alt+P then Alt+A: error 482 shows, and once it is
#   closed, by Return or by Escape, the copy is made and confirmed.
# - After Alt+A Return Down, and after Tab Space Return, the access keys
#   still act: Alt+A copies, Alt+Q ends the program.
# - With a Russian layout active, and behind a dead key of the US
#   international layout, Alt+P Alt+A Return typed by their keys: printed,
#   then copied and closed.
# Usage: keys_in_order.sh QUARVEL_EXE SAMPLES ARCH DELAY_MS   (CUPS_SERVER set)
# ARCH: i386 or x86-64, as wine_session.sh takes it.
set -euo pipefail
quarvel=$1 samples=$2 arch=$3 delay=$4
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../shared/desktop_test.sh
source "$here/../shared/desktop_test.sh"
session=$(temporary_folder)/wine
stop_session() { bash "$here/wine_session.sh" stop "$session" >/dev/null 2>&1 || true; }
code=0
said=$(bash "$here/wine_session.sh" start "$session" "$arch") || code=$?
if [ "$code" -eq 77 ]; then echo "skipped: $(cat "$session/skip")"; stop_session; exit 77; fi
[ "$code" -eq 0 ] || { stop_session; fail "no Wine session: $said"; }
# shellcheck disable=SC1091
source "$session/env"
patience=${QUARVEL_TEST_PATIENCE:-1}
[ -n "$patience" ] || patience=1
program=""
end_program() { [ -z "$program" ] || kill "$program" 2>/dev/null || true; }
trap 'resume_print_server; end_program; stop_session; cleanup' EXIT

work=$(temporary_folder)
cp "$samples"/*.txt "$work"/
since=$work/since  # older than any printout
touch -d '-1 hour' "$since"
type_keys() { xdotool key --delay "$delay" "$@"; }
clipboard_is() { clipboard_text | cmp -s - "$1"; }
box_shows() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
no_box() { ! box_shows "Clip Borad" && [ "$(window_count)" -eq 1 ]; }
# No box, and none for a second on end.
box_gone_a_while() {
    for _ in $(seq 10); do
        no_box || return 1
        sleep 0.1
    done
}
passed=0

# start [ENV...]: the program in the folder, with the keyboard, "Brumm's
# Large Sprite Routine" picked, the clipboard another program's.
start() {
    # Another program's copy first: Wine's clipboard bridge holds the
    # clipboard while it takes up a copy made under X, and a copy the program
    # makes meanwhile could not open it (error 521).
    another_program_copies "not the routine"
    (cd "$work" && exec env "$@" "$WINE" "$quarvel" </dev/null >/dev/null 2>&1) &
    program=$!
    wait_for named_visible Quarvel || fail "the main window did not appear"
    wid=$(xdotool search --onlyvisible --name '^Quarvel$' | head -n1)
    # Unmanaged windows take the keyboard from a click: into the text box;
    # on a busy machine Wine may take it up only after a second click.
    click_in "$wid" 100 300
    has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ]; }
    wait_for has_keyboard || click_in "$wid" 100 300
    wait_for has_keyboard || fail "the main window did not take the keyboard from a click"
    sleep 0.3
    xdotool key --delay 100 Tab Home
    sleep 0.5
    rm -f "$(printouts)"/*.pdf
}

# Under Wine with unmanaged windows, a box closed by a key typed before it
# had the keyboard may leave the X keyboard focus with no window: Wine gives
# it back with that key's time, which the X server refuses, as it does for a
# plain Win32 program (plain_box.sh; docs/testing.md). A window manager
# gives it back; here the test does, as a user would: with a click on the
# window's caption, which leaves its controls as they are.
lost=0
keyboard_back() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ] && return 0
    lost=$((lost + 1))
    click_in "$wid" 150 8
    sleep 0.3
}

# Alt+Q ends the program with exit code 0.
quit_by_alt_q() {
    keyboard_back
    xdotool key alt+q
    # As after quick keys in a box: Wine may have lost the keyboard with the
    # X focus still on the window; a click on the caption gives it back once.
    if ! timeout $((5 * patience)) tail --pid="$program" -f /dev/null; then
        lost=$((lost + 1))
        click_in "$wid" 150 8
        sleep 0.5
        xdotool key alt+q
        timeout $((10 * patience)) tail --pid="$program" -f /dev/null ||
            fail "$1: Alt+Q did not end the program, even with the keyboard given back"
    fi
    local code=0
    wait "$program" || code=$?
    program=""
    [ "$code" -eq 0 ] || fail "$1: the program ended with exit code $code"
}

copied_and_closed() {
    wait_for clipboard_is "$work/$1" || fail "$2: the clipboard does not hold $1: $(clipboard_text | head -2)"
    wait_for no_box || fail "$2: a box is left open"
}

printed() {
    printout_holding "$(sed -n 2p "$work/$1")" "$since" >/dev/null ||
        fail "$2: $1 was not printed (windows shown: $(shown_windows); printouts: $(ls "$(printouts)" | wc -l))"
}

# --- Alt+A then Return -------------------------------------------------------------------
start
type_keys alt+a Return
copied_and_closed Large.txt "Alt+A Return"
quit_by_alt_q "Alt+A Return"
echo "ok: Alt+A then Return $delay ms later: copied, and the confirmation closed"
passed=$((passed + 1))

# --- after a print job or a box, the list has the keyboard ---------------------------------
start
type_keys alt+p Down alt+p
printed Large.txt "Alt+P Down Alt+P"
printed De.txt "Alt+P Down Alt+P"
quit_by_alt_q "Alt+P Down Alt+P"
echo "ok: Alt+P Down Alt+P prints the routine picked, then the next"
passed=$((passed + 1))

start
type_keys alt+p Down alt+a Return
printed Large.txt "Alt+P Down Alt+A Return"
copied_and_closed De.txt "Alt+P Down Alt+A Return"
quit_by_alt_q "Alt+P Down Alt+A Return"
echo "ok: Alt+P Down Alt+A Return prints the routine picked, then copies the next and closes the box"
passed=$((passed + 1))

start
xdotool key alt+a
wait_for box_shows "Clip Borad" || fail "no confirmation after Alt+A"
sleep 1
xdotool key Return
wait_for no_box || fail "Return did not close the confirmation"
sleep 1
xdotool key Down alt+a
wait_for clipboard_is "$work/De.txt" || fail "Alt+A, Return and Down a second apart, then Alt+A: De.txt was not copied"
wait_for box_shows "Clip Borad" || fail "no second confirmation"
xdotool key Return
wait_for no_box || fail "the second confirmation did not close"
quit_by_alt_q "Alt+A, Return, Down"
echo "ok: Alt+A, Return and Down a second apart: the list has the keyboard after the box"
passed=$((passed + 1))

# --- keys typed ahead of a print job that then shows its progress --------------------------
# Typed before its progress window shows (half a second into the job), they
# are the main window's, and act after the job.
start
pause_print_server
type_keys alt+p Down alt+a Return
wait_for eval '[ "$(window_count)" -ge 2 ]' || fail "no progress window while the print server keeps the job waiting"
sleep 1
resume_print_server
printed Large.txt "Down Alt+A Return typed ahead of a print job"
copied_and_closed De.txt "Down Alt+A Return typed ahead of a print job"
quit_by_alt_q "Down Alt+A Return typed ahead of a print job"
echo "ok: Down, Alt+A, Return typed ahead of a waiting print job act after it: printed, then copied and closed"
passed=$((passed + 1))

# --- Alt+F4 while the print server keeps the job waiting: the program ends ------------------
# Typed before the progress shows, to the main window, which the job keeps
# disabled: not held until the job ends (it would print first), but the
# program closed at once, the job cancelled. The spooler holds the job's
# thread until the server answers; the program ends without it. (Whether
# the copy stays on the clipboard after the program has ended is Wine's
# affair: this Wine drops an ended program's text, Windows keeps it; see the
# driver's Quit case.)
start
jobs_now() { lpstat -W all -o 2>/dev/null | wc -l; }
jobs_before=$(jobs_now)
pause_print_server
keyboard_back
type_keys alt+p alt+F4
timeout $((10 * patience)) tail --pid="$program" -f /dev/null ||
    fail "Alt+P Alt+F4: the program did not end while the print server kept the job waiting (windows shown: $(shown_windows))"
code=0
wait "$program" || code=$?
program=""
[ "$code" -eq 0 ] || fail "Alt+P Alt+F4: the program ended with exit code $code"
resume_print_server
sleep 2
[ "$(jobs_now)" -eq "$jobs_before" ] || fail "Alt+P Alt+F4: a job reached the print server: $(lpstat -W all -o | tail -1)"
echo "ok: Alt+P Alt+F4 with the print server keeping the job waiting: the program ends with exit code 0, and nothing is printed"
passed=$((passed + 1))

# --- a key typed to the progress window is its own: Return presses Cancel -------------------
# A routine of 1 MB, whose pages take a while to lay out: the progress shows.
cp "$work/Large.txt" "$work/Large.txt.kept"
python3 -c "
import sys
text = '; Large.txt, 1 MB\r\n' + '\tld hl,(ix+12) ; the next row\r\n' * 32000
open(sys.argv[1], 'w', newline='').write(text)" "$work/Large.txt"
start
xdotool key alt+p
wait_for eval '[ "$(window_count)" -ge 2 ]' || fail "no progress window while a long routine's pages are laid out"
progress=$(xdotool search --onlyvisible --name '^Quarvel$' | grep -vx "$wid" | head -n1)
progress_has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$progress" ]; }
wait_for progress_has_keyboard || click_in "$progress" 100 8
type_keys Return
wait_for eval '[ "$(window_count)" -eq 1 ]' || fail "Return typed to the progress window did not end the job"
sleep 2
printout_holding "; Large.txt, 1 MB" "$since" >/dev/null && fail "a job cancelled by Return printed"
no_box || fail "Return typed to the progress window acted in the main window after the job"
quit_by_alt_q "Return typed to the progress window"
mv "$work/Large.txt.kept" "$work/Large.txt"
echo "ok: Return typed to a print job's progress window presses Cancel: nothing is printed, and nothing acts after it"
passed=$((passed + 1))

# --- no print server: Alt+P then Alt+A ------------------------------------------------------
# The error closed by Return, or by Escape: the box's own keys while the
# action that printed still runs, not held for the main window.
for closer in Return Escape; do
    start CUPS_SERVER="$(dirname "$CUPS_SERVER")/nobody-listens.sock"
    type_keys alt+p alt+a
    wait_for eval '[ "$(window_count)" -eq 2 ]' || fail "no error message after Alt+P with no print server"
    box_shows "Clip Borad" && fail "the copy's confirmation showed before the print's error was closed"
    xdotool key "$closer"
    wait_for box_shows "Clip Borad" || fail "no confirmation once the print's error was closed by $closer"
    wait_for clipboard_is "$work/Large.txt" || fail "Alt+A typed behind Alt+P with no print server copied nothing"
    xdotool key Return
    wait_for no_box || fail "the confirmation did not close"
    quit_by_alt_q "Alt+P Alt+A with no print server, the error closed by $closer"
    echo "ok: Alt+P then Alt+A with no print server: error 482 first, then, once $closer has closed it, the copy"
    passed=$((passed + 1))
done

# --- the access keys still act after quick keys in and out of a box ---------------------
for keys in "alt+a Return Down" "Tab space Return"; do
    start
    # shellcheck disable=SC2086  # the keys are words
    type_keys $keys
    # The copy is made, and its box then shows and closes: on a busy machine
    # "no box" alone could be seen before the box came.
    wait_for clipboard_is "$work/Large.txt" || fail "$keys: nothing was copied"
    wait_for box_gone_a_while || fail "$keys: a box is left open"
    keyboard_back
    xdotool key alt+a
    # Wine may have lost the keyboard with the focus still on the window's
    # X window: a user seeing nothing happen clicks the caption and types
    # again. The access key must act then.
    tries=1
    until wait_for box_shows "Clip Borad"; do
        [ "$tries" -lt 3 ] || {
            import -window root "$HOME/access-keys-lost.png" 2>/dev/null && echo "screenshot: $HOME/access-keys-lost.png" >&2
            fail "after $keys, Alt+A does nothing, even with the keyboard given back $((tries - 1)) times" \
                "(the X focus: $(xdotool getwindowfocus 2>/dev/null), the window: $wid; windows:" \
                "$(xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do
                    printf '"%s" ' "$(xdotool getwindowname "$w")"
                done))"
        }
        tries=$((tries + 1))
        lost=$((lost + 1))
        click_in "$wid" 150 8
        wait_for eval '[ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ]' || true
        sleep 0.5
        xdotool key alt+a
    done
    xdotool key Return
    wait_for no_box || fail "after $keys, the confirmation did not close"
    quit_by_alt_q "after $keys"
    echo "ok: after $keys typed $delay ms apart, Alt+A and Alt+Q still act"
    passed=$((passed + 1))
done

# --- other layouts: the access keys are matched by their keys ------------------------------
# The keys typed as they are: the A and P keys by their codes, with a
# Russian layout active beside a US one (Alt+ф, Alt+з), and Alt+A behind a
# dead key of the US international layout (Alt+á). The program is started
# after the layout is set, as Wine takes up the layout as a program starts.
keycode_of() { xkbcomp -xkb "$DISPLAY" - 2>/dev/null | sed -n "s/^ *<$1> = \([0-9]*\);/\1/p"; }
key_a=alt+$(keycode_of AC01) key_p=alt+$(keycode_of AD10) apostrophe=$(keycode_of AC11)
[ "$key_a" != alt+ ] && [ "$key_p" != alt+ ] && [ -n "$apostrophe" ] || fail "the keyboard's A, P and ' keys not found"
for layout in "ru,us" "us intl"; do
    read -r layouts variant <<<"$layout"
    setxkbmap -layout "$layouts" ${variant:+-variant "$variant"} || fail "setxkbmap did not set the layout $layout"
    start
    if [ "$layout" = "us intl" ]; then
        xdotool key "$apostrophe"
        sleep 0.2
    fi
    type_keys "$key_p" "$key_a" Return
    printed Large.txt "Alt+P Alt+A Return with the layout $layout"
    copied_and_closed Large.txt "Alt+P Alt+A Return with the layout $layout"
    setxkbmap -layout us
    quit_by_alt_q "Alt+P Alt+A Return with the layout $layout"
    echo "ok: with the layout $layout, Alt+P Alt+A Return typed by their keys: printed, copied, closed"
    passed=$((passed + 1))
done
[ "$lost" -eq 0 ] || echo "note: Wine left the keyboard with no window $lost times, and it was given back"
echo "$passed passed, 0 failed"
