#!/usr/bin/env bash
# The Windows release: Quarvel-VERSION-win32.zip holds Quarvel.exe, README.txt
# (CR LF) and the ten routine files under the catalogue's names, each the
# shipped one with CR LF line breaks and nothing else changed. And the same
# commit built twice, in two folders at two times, gives the same
# Quarvel.exe and the same zip, bit for bit.
# Usage: check_release.sh SOURCE_FOLDER VERSION "ROUTINE_FILE ..."
# (the version and the routine files' names as the build has them:
# cmake/facts.cmake)
set -euo pipefail
source_dir=$(realpath "$1")
version=$2
routine_files=$3
cd "$source_dir"
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Built from a copy of what git holds, in a folder of its own.
build_copy() {
    mkdir -p "$1"
    git ls-files -z | xargs -0 cp --parents -t "$1"
    (cd "$1" && cmake --preset windows32 >/dev/null && cmake --build --preset windows32 --target quarvel windows_zip >/dev/null)
}
export SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || echo 0)
build_copy "$work/first"
sleep 2
build_copy "$work/second/deeper"
zip=build/windows32/Quarvel-$version-win32.zip
first=$work/first/$zip
second=$work/second/deeper/$zip

entries=$(unzip -Z1 "$first" | tr '\n' ' ')
check "the zip holds the program, README.txt and the ten routines ($entries)" \
    '[ "$entries" = "Quarvel.exe README.txt $routine_files " ]'
python3 - "$first" samples "$routine_files" <<'PY' && ok=yes || ok=no
import sys, zipfile
archive, samples = zipfile.ZipFile(sys.argv[1]), sys.argv[2]
bad = []
for name in sys.argv[3].split():
    shipped = open(f"{samples}/{name}", "rb").read()
    wanted = shipped.replace(b"\r\n", b"\n").replace(b"\r", b"\n").replace(b"\n", b"\r\n")
    if archive.read(name) != wanted:
        bad.append(name)
readme = archive.read("README.txt")
if b"\n" in readme.replace(b"\r\n", b"") or b"\r" in readme.replace(b"\r\n", b"") or b"Quarvel.exe" not in readme:
    bad.append("README.txt")
print("differing:", bad) if bad else None
sys.exit(1 if bad else 0)
PY
check "each routine in the zip is the shipped one with CR LF breaks, nothing else changed; README.txt is CR LF" '[ $ok = yes ]'
check "the zip's program is the one built" 'unzip -p "$first" Quarvel.exe | cmp -s - "$work/first/build/windows32/Quarvel.exe"'

check "two builds of the same commit give the same Quarvel.exe" \
    'cmp -s "$work/first/build/windows32/Quarvel.exe" "$work/second/deeper/build/windows32/Quarvel.exe"'
check "and the same zip" 'cmp -s "$first" "$second"'
strings -a "$work/first/build/windows32/Quarvel.exe" | grep -F "$work" >/dev/null && build_path=yes || build_path=no
check "no build path in the program" '[ $build_path = no ]'

echo "$failures failed"
[ "$failures" -eq 0 ]
