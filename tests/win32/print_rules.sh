#!/usr/bin/env bash
# The Windows printer's documents from inside (backend_tests' "printing" cases)
# through Wine to the test print server: the one sent whole reaches it and
# prints; the ones cancelled before they were sent, or dropped, never do.
# Usage: print_rules.sh WINE_DIR BACKEND_TESTS   (CUPS_SERVER set)
set -euo pipefail
wine_dir=$1 tests=$2
here=$(dirname "$0")
# shellcheck source=../shared/desktop_test.sh
source "$here/../shared/desktop_test.sh"
wine_test "$wine_dir"
jobs_before=$(lpstat -W all -o 2>/dev/null | wc -l)
since=$(temporary_folder)/since
touch "$since"
sleep 1

fixture=$(realpath "$here/../print/page_layout.txt")
QUARVEL_PAGE_LAYOUT="Z:$fixture" bash "$here/wine.sh" "$wine_dir" --expect '^\[doctest\] Status: SUCCESS!$' "$tests" \
    '--test-case=printing*'

printed=$(printout_holding '; sent whole' "$since") || fail "the document sent whole never printed"
rm -f "$printed"
echo "ok: the document sent whole printed"
# The page, measured as the Linux program's is (print_tests.cpp): the same.
laid_out=$(printout_holding '; layout' "$since") || fail "the page layout's text never printed"
/usr/bin/python3 "$here/../print/check_page_layout.py" "$laid_out" || fail "the Windows program's page is not the layout's"
rm -f "$laid_out"
sleep 3
jobs=$(($(lpstat -W all -o 2>/dev/null | wc -l) - jobs_before))
[ "$jobs" -eq 2 ] || fail "$jobs jobs reached the print server; only the document sent whole and the layout's should have"
pdfs=$(printouts)
abandoned=$(find "$pdfs" -name '*.pdf' -newer "$since" 2>/dev/null | while IFS= read -r pdf; do
    pdftotext -l 1 "$pdf" - 2>/dev/null | grep -q 'abandoned' && echo "$pdf"; done)
[ -z "$abandoned" ] || { rm -f $abandoned; fail "a document that was never sent printed: $abandoned"; }
echo "ok: no document cancelled before it was sent, or dropped, reached the print server"
