#!/usr/bin/env bash
# The real program under a real X server, caught as it closes a box: keys
# typed while the box still has the keyboard reach the program only once it
# has destroyed the box, and still act.
# - Alt+A, and once the confirmation has the keyboard, a Return typed to the
#   main window: held while the copy's action runs, it is given to the box and
#   closes it. The stand-in loaded into the program (held_unmap.c) holds the
#   box there, still shown, with the keyboard; Alt+Q is typed to the box
#   meanwhile. Let go, the program ends.
# Usage: keys_to_closing_box.sh QUARVEL SAMPLES_FOLDER STAND_IN
set -euo pipefail
stand_in=$(realpath "$3")
source "$(dirname "$0")/../shared/desktop_test.sh"
x_test "$1" "$2"

keeper=$(dirname "$quarvel")/quarvel-clipboard-keeper
# Let go whatever the test's end, so that the program can be ended.
trap 'touch "$hold/go" 2>/dev/null; programs_on_display "$keeper" | xargs -r kill 2>/dev/null || true; cleanup' EXIT
hold=$(temporary_folder)
held_window() { cat "$hold/held" 2>/dev/null; }
focused_on() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# A sanitizer build's runtime wants to be the first library loaded; here the
# stand-in comes first, on purpose.
start_quarvel "$work" env LD_PRELOAD="$stand_in" HELD_UNMAP_DIR="$hold" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" "$quarvel"
xdotool key Tab Home
text_box_shows "$work/Large.txt" || fail "the first pick did not show Large.txt"
another_program_copies "not the routine"

xdotool key alt+a
wait_for named_visible "Clip Borad" || fail "no \"Clip Borad\" after Alt+A"
box=$(xdotool search --onlyvisible --name '^Clip Borad$' | head -n1)
wait_for focused_on "$box" || fail "the confirmation did not take the keyboard"
# A Return typed to the main window, as one typed right behind Alt+A is: held
# while the copy's action runs, and given to the confirmation.
touch "$hold/arm"
xdotool key --window "$wid" Return
wait_for test -s "$hold/held" || fail "no window was held as it closed (is the stand-in loaded?)"
[ "$(held_window)" = "$box" ] || fail "the window held ($(held_window)) is not the confirmation ($box)"
focused_on "$box" || fail "the confirmation, held as it closes, does not have the keyboard"
# (The clipboard is not read meanwhile: the program that owns it is held.)
xdotool key alt+q
touch "$hold/go"
expect_exit_0
clipboard_holds_file "$work/Large.txt" || fail "Alt+A did not copy Large.txt, or the copy is not kept after the end"
echo "ok: Alt+Q typed to the confirmation as its Return closed it ends the program"
