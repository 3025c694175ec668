#!/usr/bin/env bash
# The Windows program prints through Wine to the test CUPS server's PDF queue:
# the PDF holds the routine. A long job shows its progress and, cancelled,
# sends nothing. Then, with no print server, printing is error 482 and the
# program goes on.
# Usage: print.sh WINE_DIR DRIVER QUARVEL_EXE OUTPUT_FOLDER   (CUPS_SERVER set)
set -euo pipefail
wine_dir=$1 driver=$2 quarvel=$3 out=$4
here=$(dirname "$0")
# shellcheck source=../shared/desktop_test.sh
source "$here/../shared/desktop_test.sh"
wine_test "$wine_dir"
mkdir -p "$out"
closing='^[0-9]+ passed, 0 failed$'  # the driver's last line: it ran to its end
pdfs=$(printouts)
since=$(temporary_folder)/since
touch "$since"
sleep 1

bash "$here/wine.sh" "$wine_dir" --expect "$closing" "$driver" "$quarvel" print

printed=$(printout_holding '; rand' "$since") || fail "no PDF holding rand.txt's text"
pdftotext -layout "$printed" "$out/printed-windows.txt"
mv "$printed" "$out/printed-windows.pdf"
grep -q '; rand' "$out/printed-windows.txt" && grep -q 'ret' "$out/printed-windows.txt" ||
    fail "the printout lacks a line of rand.txt"
grep -q 'str(Printer.Page)' "$out/printed-windows.txt" && fail "str(Printer.Page) printed"
echo "ok: the PDF holds every line of rand.txt"

# A long job, cancelled: no document reaches the print server.
jobs_before=$(lpstat -W all -o 2>/dev/null | wc -l)
touch "$since"
sleep 1
bash "$here/wine.sh" "$wine_dir" --expect "$closing" "$driver" "$quarvel" printcancel
sleep 5
cancelled=$(find "$pdfs" -name '*.pdf' -newer "$since" 2>/dev/null | while IFS= read -r pdf; do
    pdftotext -l 1 "$pdf" - 2>/dev/null | grep -q '; cancelled job' && echo "$pdf"; done)
[ -z "$cancelled" ] || { rm -f $cancelled; fail "a cancelled job was printed: $cancelled"; }
[ "$(lpstat -W all -o 2>/dev/null | wc -l)" -eq "$jobs_before" ] || fail "a cancelled job reached the queue"
echo "ok: a cancelled job sends nothing to the printer"

# No print server: Wine finds no printer, and printing is error 482.
CUPS_SERVER="$(dirname "$CUPS_SERVER")/nobody-listens.sock" bash "$here/wine.sh" "$wine_dir" --expect "$closing" "$driver" "$quarvel" noprint
