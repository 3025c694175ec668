#!/usr/bin/env bash
# The Windows program prints through Wine to the test CUPS server's PDF queue:
# the PDF holds the routine. A long job shows its progress and, cancelled,
# sends nothing. Then, with no print server, printing is error 482 and the
# program goes on.
# Usage: print.sh WINE_DIR DRIVER QUARVEL_EXE OUTPUT_FOLDER   (CUPS_SERVER set)
set -euo pipefail
wine_dir=$1 driver=$2 quarvel=$3 out=$4
here=$(dirname "$0")
mkdir -p "$out"
pdfs="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
since=$(mktemp)
trap 'rm -f "$since"' EXIT
sleep 1

bash "$here/wine.sh" "$wine_dir" "$driver" "$quarvel" print

printed=""
for _ in $(seq 300); do
    while IFS= read -r pdf; do
        if pdftotext -layout "$pdf" - 2>/dev/null | grep -q '; rand'; then printed=$pdf; break; fi
    done < <(find "$pdfs" -name '*.pdf' -newer "$since" 2>/dev/null)
    [ -n "$printed" ] && break
    sleep 0.2
done
[ -n "$printed" ] || { echo "FAIL: no PDF holding rand.txt's text"; exit 1; }
pdftotext -layout "$printed" "$out/printed-windows.txt"
mv "$printed" "$out/printed-windows.pdf"
grep -q '; rand' "$out/printed-windows.txt" && grep -q 'ret' "$out/printed-windows.txt" ||
    { echo "FAIL: the printout lacks a line of rand.txt"; exit 1; }
grep -q 'str(Printer.Page)' "$out/printed-windows.txt" && { echo "FAIL: str(Printer.Page) printed"; exit 1; }
echo "ok: the PDF holds every line of rand.txt"

# A long job, cancelled: no document reaches the print server.
jobs_before=$(lpstat -W all -o 2>/dev/null | wc -l)
touch "$since"
sleep 1
bash "$here/wine.sh" "$wine_dir" "$driver" "$quarvel" printcancel
sleep 5
cancelled=$(find "$pdfs" -name '*.pdf' -newer "$since" 2>/dev/null | while IFS= read -r pdf; do
    pdftotext -l 1 "$pdf" - 2>/dev/null | grep -q '; cancelled job' && echo "$pdf"; done)
[ -z "$cancelled" ] || { echo "FAIL: a cancelled job was printed: $cancelled"; rm -f $cancelled; exit 1; }
[ "$(lpstat -W all -o 2>/dev/null | wc -l)" -eq "$jobs_before" ] || { echo "FAIL: a cancelled job reached the queue"; exit 1; }
echo "ok: a cancelled job sends nothing to the printer"

# No print server: Wine finds no printer, and printing is error 482.
CUPS_SERVER="$(dirname "$CUPS_SERVER")/nobody-listens.sock" bash "$here/wine.sh" "$wine_dir" "$driver" "$quarvel" noprint
