#!/usr/bin/env bash
# The real program under a real X server, driven by xdotool as a user would:
# pick a routine; Alt+A shows "Routine has been added" titled "Clip Borad",
# Return dismisses it and the clipboard holds the routine byte for byte; Alt+P
# prints it (a PDF from the test CUPS server holds it); About shows the About
# window, its Close hides it; Alt+Q ends the program with exit code 0.
# Usage: copy_print_about.sh QUARVEL SAMPLES_FOLDER OUTPUT_FOLDER
# CUPS_SERVER must name the test print server (tests/print/cups_server.sh).
set -euo pipefail
source "$(dirname "$0")/../shared/desktop_test.sh"
x_test "$@"

routine="$work/Large.txt"
start_quarvel "$work" "$quarvel"
xdotool key Tab Home   # picks "Brumm's Large Sprite Routine"
sleep 0.3

# --- copy ---------------------------------------------------------------------
another_program_copies "not the routine"
xdotool key alt+a
wait_for named_visible "Clip Borad" || fail "no \"Clip Borad\" message after Alt+A"
import -window root "$out/copied.png"
xdotool key Return
wait_for not_named_visible "Clip Borad" || fail "the message did not close on Return"
clipboard_holds_routine() { xclip -o -selection clipboard 2>/dev/null | cmp -s - "$routine"; }
wait_for clipboard_holds_routine ||
    fail "the clipboard does not hold Large.txt: $(xclip -o -selection clipboard 2>&1 | head -3)"
echo "ok: Alt+A confirms with \"Clip Borad\" and the clipboard holds the routine byte for byte"

# --- print ----------------------------------------------------------------------
since=$(temporary_folder)/since
touch "$since"
sleep 1  # file times have one-second steps on some file systems
xdotool windowfocus --sync "$wid"
xdotool key alt+p
first_line=$(head -n1 "$routine")
printed=$(printout_holding "$first_line" "$since") || fail "no PDF holding Large.txt's first line after Alt+P"
pdftotext -layout "$printed" "$out/printed.txt"
while IFS= read -r line; do
    words=$(echo "$line" | tr -s ' \t' ' ' | sed 's/^ //; s/ $//')
    [ -z "$words" ] && continue
    tr -s ' \t' ' ' <"$out/printed.txt" | grep -F -- "$words" >/dev/null || fail "the printout lacks the line: $line"
done <"$routine"
grep -q 'str(Printer.Page)' "$out/printed.txt" && fail "the printout shows str(Printer.Page)"
cp "$printed" "$out/printed.pdf" && rm -f "$printed"
named_visible Quarvel || fail "the main window is gone after printing"
echo "ok: Alt+P prints the routine, every line of it"

# --- About --------------------------------------------------------------------
# No window manager: every window opens at the top left, so click the main
# window's "About" (twips 3960,5640 1815x495) before anything covers it.
xdotool mousemove --window "$wid" 324 392 click 1
wait_for named_visible Form2 || fail "About did not show the About window"
about=$(xdotool search --onlyvisible --name '^Form2$' | head -n1)
xdotool windowmove --sync "$about" 410 0 || true
sleep 0.5
import -window root "$out/about.png"
xdotool mousemove --window "$about" 236 248 click 1   # "Close" (2640,3480 1815x495)
wait_for not_named_visible Form2 || fail "Close did not hide the About window"
echo "ok: About shows the About window, Close hides it"

xdotool windowfocus --sync "$wid"
xdotool key alt+q
expect_exit_0
echo "ok: Alt+Q ends with 0"
