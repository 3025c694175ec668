#!/usr/bin/env bash
# Assembles every routine file with pasmo, after the prelude of system
# equates and macros, so that none has a syntax error or an undefined
# symbol; and checks that each opens with its comment block (what it
# does, inputs, outputs, registers destroyed).
# Usage: assemble_routines.sh ROUTINES_FOLDER
set -uo pipefail
routines=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
fail() { echo "FAIL: $1: $2"; failed=$((failed + 1)); }

for name in rand.txt detect.txt fpix.txt Ditmo.txt Fast.txt Large.txt Input.txt OP1.txt De.txt Num.txt; do
    file="$routines/$name"
    if [ ! -f "$file" ]; then fail "$name" "missing"; continue; fi
    header=$(sed -n '1,/^[^;]/p' "$file")
    missing=""
    for part in '; In:' '; Out:' '; Destroys:'; do
        grep -qF -- "$part" <<<"$header" || missing+=" '$part'"
    done
    if [ -n "$missing" ]; then fail "$name" "its opening comment block lacks$missing"; continue; fi
    cat "$here/prelude.asm" "$file" > "$work/$name.asm"
    if ! (cd "$work" && pasmo --err "$name.asm" "$name.bin" > "$work/$name.log" 2>&1); then
        fail "$name" "does not assemble: $(cat "$work/$name.log")"
        continue
    fi
    if [ ! -s "$work/$name.bin" ]; then fail "$name" "assembles to nothing"; continue; fi
    echo "ok: $name assembles to $(stat -c %s "$work/$name.bin") bytes"
    passed=$((passed + 1))
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
