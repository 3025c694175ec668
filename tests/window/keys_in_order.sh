#!/usr/bin/env bash
# The real program under a real X server, typed to with DELAY ms between keys
# (xdotool): each key acts where it would have gone had the action before it
# run at once, whatever the pace and whatever the print server's.
# - Alt+A then Return, or the keypad's Enter: the copy is made and its
#   confirmation closed.
# - Alt+A, Return, Alt+P: copied, closed, then printed.
# - Alt+A, Return, Alt+Q: copied, closed, then the program ends.
# - Alt+P, Alt+A, Return, with a print server that takes the job at once,
#   and with one that keeps it waiting: printed, then copied and closed.
# - While a print job waits for a stopped print server, Down Down Alt+A;
#   the server goes on, and Return Down Alt+A Return come 50 ms later, while
#   the held keys act: both copies are made, both confirmations closed.
# - With a Russian layout active beside a US one, the A, P and Q keys typed
#   as they are (Alt+ф, Alt+з, Alt+й): Alt+A Return Alt+Q, Alt+P Alt+A Return.
# Usage: keys_in_order.sh QUARVEL SAMPLES_FOLDER DELAY_MS
# CUPS_SERVER must name the test's print server (tests/print/cups_server.sh).
set -euo pipefail
delay=$3
source "$(dirname "$0")/../shared/desktop_test.sh"
x_test "$1" "$2"

keeper=$(dirname "$quarvel")/quarvel-clipboard-keeper
trap 'resume_print_server; programs_on_display "$keeper" | xargs -r kill 2>/dev/null || true; cleanup' EXIT
type_keys() { xdotool key --delay "$delay" "$@"; }
clipboard_is() { xclip -o -selection clipboard 2>/dev/null | cmp -s - "$1"; }
no_box() { not_named_visible "Clip Borad" && has_windows 1; }

since=$work/since  # older than any printout
touch -d '-1 hour' "$since"
passed=0

# start: the program in the folder, "Brumm's Large Sprite Routine" picked,
# the clipboard another program's.
start() {
    start_quarvel "$work" "$quarvel"
    xdotool key Tab Home
    text_box_shows "$work/Large.txt" || fail "the first pick did not show Large.txt"
    xdotool key Tab  # back to the list
    another_program_copies "not the routine"
    rm -f "$(printouts)"/*.pdf  # the server is this test's: what it prints from now on is this case's
}

# copied_and_closed FILE WHAT: the clipboard holds the file and no box is left.
copied_and_closed() {
    wait_for clipboard_is "$1" || fail "$2: the clipboard does not hold $(basename "$1")"
    wait_for no_box || fail "$2: a box is left open"
}

# quit_by [KEYS]: the program ended by Alt+Q, or the keys given.
quit_by() {
    xdotool windowfocus --sync "$wid"
    xdotool key "${1:-alt+q}"
    expect_exit_0
}
quit() { quit_by alt+q; }

# --- Alt+A, Return; then Alt+P, or Alt+Q, behind them -----------------------------------
start
type_keys alt+a Return
copied_and_closed "$work/Large.txt" "Alt+A Return"
quit
echo "ok: Alt+A then Return $delay ms later: copied, and the confirmation closed"
passed=$((passed + 1))

start
type_keys alt+a KP_Enter
copied_and_closed "$work/Large.txt" "Alt+A, keypad Enter"
quit
echo "ok: Alt+A then the keypad's Enter $delay ms later: copied, and the confirmation closed"
passed=$((passed + 1))

start
type_keys alt+a Return alt+p
copied_and_closed "$work/Large.txt" "Alt+A Return Alt+P"
printout_holding "$(sed -n 2p "$work/Large.txt")" "$since" >/dev/null || fail "Alt+A Return Alt+P printed nothing"
quit
echo "ok: Alt+A, Return, Alt+P: copied, closed, printed"
passed=$((passed + 1))

start
type_keys alt+a Return alt+q
expect_exit_0
clipboard_is "$work/Large.txt" || fail "Alt+A Return Alt+Q: the copy is not kept after the end"
echo "ok: Alt+A, Return, Alt+Q: copied, closed, and the program ended"
passed=$((passed + 1))

# --- Alt+P, Alt+A, Return: a server that takes the job at once, one that waits ----------
for server_is in quick stopped; do
    start
    [ "$server_is" = quick ] || pause_print_server
    type_keys alt+p alt+a Return
    if [ "$server_is" = stopped ]; then
        sleep 1  # the keys are typed while the job waits
        resume_print_server
    fi
    printout_holding "$(sed -n 2p "$work/Large.txt")" "$since" >/dev/null ||
        fail "Alt+P Alt+A Return ($server_is server): nothing printed"
    copied_and_closed "$work/Large.txt" "Alt+P Alt+A Return ($server_is server)"
    quit
    echo "ok: Alt+P, Alt+A, Return with a $server_is print server: printed, copied, closed"
    passed=$((passed + 1))
done

# --- no print server: the error's box answers Return and the keypad's Enter --------------
for enter in Return KP_Enter; do
    CUPS_SERVER="$(dirname "$CUPS_SERVER")/nobody-listens.sock" start
    type_keys alt+p
    wait_for shows_role message || fail "no error message after Alt+P with no print server"
    xdotool key "$enter"
    wait_for has_windows 1 || fail "$enter typed to the print's error box did not close it"
    quit
    echo "ok: with no print server, $enter closes the print's error box"
    passed=$((passed + 1))
done

# --- keys typed while held keys act ------------------------------------------------------
start
pause_print_server
type_keys alt+p
wait_for has_windows 2 || fail "no progress window while the print server keeps the job waiting"
# Typed to the main window (the progress window takes the keyboard as it
# shows, and keys typed to it are its own): held for after the job.
xdotool windowfocus --sync "$wid"
type_keys Down Down alt+a  # "Detect Program"
resume_print_server
sleep 0.05
type_keys Return Down alt+a Return  # "Ditmo Sprite Routine"
printout_holding "$(sed -n 2p "$work/Large.txt")" "$since" >/dev/null || fail "the job held by the server never printed"
copied_and_closed "$work/Ditmo.txt" "keys typed while the held ones act"
quit
echo "ok: Down Down Alt+A held by a waiting print job, then Return Down Alt+A Return: both copies made and closed"
passed=$((passed + 1))

# --- a Russian layout active beside a US one ---------------------------------------------
# The A, P and Q keys typed as they are: Alt+ф, Alt+з, Alt+й. An access key
# held while an action runs acts as the key it was.
setxkbmap -layout ru,us || fail "setxkbmap did not set the layouts ru,us"
keycode_of() { xkbcomp -xkb "$DISPLAY" - 2>/dev/null | sed -n "s/^ *<$1> = \([0-9]*\);/\1/p"; }
key_a=alt+$(keycode_of AC01) key_p=alt+$(keycode_of AD10) key_q=alt+$(keycode_of AD01)
[ "$key_a" != alt+ ] && [ "$key_p" != alt+ ] && [ "$key_q" != alt+ ] || fail "the keyboard's A, P and Q keys not found"
start
type_keys "$key_a" Return "$key_q"
expect_exit_0
clipboard_is "$work/Large.txt" || fail "Alt+A Return Alt+Q with a Russian layout: the copy is not kept after the end"
echo "ok: Alt+A, Return, Alt+Q typed with a Russian layout active: copied, closed, and the program ended"
passed=$((passed + 1))

start
type_keys "$key_p" "$key_a" Return
printout_holding "$(sed -n 2p "$work/Large.txt")" "$since" >/dev/null ||
    fail "Alt+P Alt+A Return with a Russian layout: nothing printed"
copied_and_closed "$work/Large.txt" "Alt+P Alt+A Return with a Russian layout"
quit_by "$key_q"
echo "ok: Alt+P, Alt+A, Return typed with a Russian layout active: printed, copied, closed"
passed=$((passed + 1))
echo "$passed passed, 0 failed"
