#!/usr/bin/env bash
# Editing the catalogue (routines/catalog.tsv) is enough for the next build to
# make the program's table again: the build runs CMake again by itself. A
# copy of the source tree is configured and built as far as the routine
# library; a routine is renamed in its catalogue, and the library built again.
# Usage: catalogue_edit.sh SOURCE_FOLDER
set -euo pipefail
source_dir=$(realpath "$1")
# shellcheck source=../shared/desktop_test.sh
source "$source_dir/tests/shared/desktop_test.sh"

copy=$(temporary_folder)
(cd "$source_dir" && tar --exclude=./build --exclude=./.git -cf - .) | tar -C "$copy" -xf -
build=$copy/build
log=$copy/build.log
built() {
    cmake --build "$build" --target quarvel_routines >"$log" 2>&1 || fail "the routine library did not build: $(tail -n 5 "$log")"
}
cmake -S "$copy" -B "$build" -DQUARVEL_TESTS=OFF >"$log" 2>&1 || fail "the copy did not configure: $(tail -n 5 "$log")"
built
rows=$(find "$build" -name catalog_rows.inc | head -n1)
[ -n "$rows" ] || fail "the build made no table of the catalogue"
catalogue=$copy/routines/catalog.tsv
first=$(grep -v '^#' "$catalogue" | head -n1 | cut -f1)
grep -qF "{\"$first\"," "$rows" || fail "the table lacks the catalogue's first routine, $first"

awk -F'\t' -v OFS='\t' -v name="$first" '!done && $1 == name { $1 = $1 ", renamed"; done = 1 } 1' \
    "$catalogue" >"$catalogue.new"
mv "$catalogue.new" "$catalogue"
built
grep -qF "{\"$first, renamed\"," "$rows" ||
    fail "after the catalogue was edited, the build did not make the table again: $(head -n 3 "$rows")"
grep -q "Re-running CMake\|Configuring done" "$log" || fail "the build did not run CMake again: $(tail -n 5 "$log")"
echo "ok: a routine renamed in the catalogue is renamed in the program's table at the next build"
