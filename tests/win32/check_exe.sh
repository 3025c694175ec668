#!/usr/bin/env bash
# Checks a Windows build of Quarvel without running it: the kind of
# executable, what it imports (Windows' own DLLs only), its size, its version
# record, its manifest and its icon.
# Usage: check_exe.sh EXE VERSION i386|x86-64 [MAX_BYTES]
# VERSION: as the build has it (cmake/facts.cmake).
set -euo pipefail
exe=$1
version=$2
arch=$3
max=${4:-}
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

kind=$(python3 "$(dirname "$0")/pe_header.py" "$exe")
case "$arch" in
    i386) check "a 32-bit GUI program for Intel 386 ($kind)" '[ "$kind" = "PE32 i386 GUI" ]' ;;
    x86-64) check "a 64-bit GUI program for x86-64 ($kind)" '[ "$kind" = "PE32+ x86-64 GUI" ]' ;;
esac

imports=$(objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
allowed=" KERNEL32.DLL USER32.DLL GDI32.DLL MSVCRT.DLL OLE32.DLL OLEAUT32.DLL WINSPOOL.DRV ADVAPI32.DLL "
strays=""
for dll in $imports; do [[ "$allowed" == *" $dll "* ]] || strays+="$dll "; done
check "imports only Windows' own DLLs: $imports" '[ -z "$strays" ]'

size=$(stat -c %s "$exe")
[ -n "$max" ] && check "at most $max bytes ($size)" '[ "$size" -le "$max" ]'

wrestool -x --raw -t 16 "$exe" >"$work/version.bin"
strings -el "$work/version.bin" >"$work/version.txt"
for pair in "CompanyName=Dravik" "ProductName=Quarvel" "FileVersion=$version" "ProductVersion=$version"; do
    key=${pair%%=*} value=${pair#*=}
    check "version record: $key \"$value\"" 'grep -A1 -x "$key" "$work/version.txt" | tail -n1 | grep -qx "$value"'
done
check "version record: a FileDescription" 'grep -A1 -x FileDescription "$work/version.txt" | tail -n1 | grep -q .'
check "version record: string block 040904B0" 'grep -qix 040904B0 "$work/version.txt"'
words=$(od -An -v -tx4 "$work/version.bin" | tr -s ' \n' ' ')
# The version "M.mm" is M.m.0.0: the major number in the high word, the minor in the low.
major=${version%%.*} minor=${version#*.}
numbers=$(printf '%08x' $(((10#$major << 16) | 10#$minor)))
check "version record: file and product version $((10#$major)).$((10#$minor)).0.0" \
    '[[ "$words" == *"feef04bd 00010000 $numbers 00000000 $numbers 00000000"* ]]'
check "version record: translation 0x409, 1200" '[[ "$words" == *"04b00409"* ]]'

# Windows refuses to start a program whose manifest is invalid, and an
# assembly's version there must be four numbers.
wrestool -x --raw -t 24 "$exe" >"$work/manifest.xml"
identity=$(grep -o '<assemblyIdentity [^>]*name="Dravik.Quarvel"[^>]*>' "$work/manifest.xml" || true)
manifest_version=$(sed -n 's/.* version="\([^"]*\)".*/\1/p' <<<"$identity")
check "manifest: the program's assembly version is four numbers, $((10#$major)).$((10#$minor)).0.0 ($manifest_version)" \
    '[ "$manifest_version" = "$((10#$major)).$((10#$minor)).0.0" ]'
check "manifest: common controls 6.0.0.0" 'grep -q "Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"" "$work/manifest.xml"'

mkdir "$work/icons"
wrestool -x -t 14 -o "$work/icons" "$exe"
icons=$(icotool -l "$work"/icons/*.ico 2>/dev/null | tr '\n' ' ')
check "icon 32 x 32 in 16 colours" '[[ "$icons" == *"--width=32 --height=32 --bit-depth=4"* ]]'
check "icon 16 x 16 in 16 colours" '[[ "$icons" == *"--width=16 --height=16 --bit-depth=4"* ]]'

echo "$failures failed"
[ "$failures" -eq 0 ]
