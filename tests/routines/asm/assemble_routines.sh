#!/usr/bin/env bash
# Assembles every routine file with both of Debian's Z80 assemblers, pasmo
# and z80asm, each after a prelude of system equates and macros in its own
# dialect, so that none has a syntax error or an undefined symbol, and the
# two give the very same bytes; checks that each, as pasted, keeps to the
# dialect calculator programmers use today (pasted_dialect.py); and that each
# opens with its comment block (what it does, inputs, outputs, registers
# destroyed).
# Usage: assemble_routines.sh ROUTINES_FOLDER "ROUTINE_FILE ..."
# (the routine files' names, in the catalogue's order: cmake/facts.cmake)
set -uo pipefail
routines=$1
read -r -a routine_files <<<"$2"
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

passed=0 failed=0
fail() { echo "FAIL: $1: $2"; failed=$((failed + 1)); }

[ ${#routine_files[@]} -eq 10 ] || fail "the catalogue" "does not name ten files: ${routine_files[*]}"
for name in "${routine_files[@]}"; do
    file="$routines/$name"
    if [ ! -f "$file" ]; then fail "$name" "missing"; continue; fi
    header=$(sed -n '1,/^[^;]/p' "$file")
    missing=""
    for part in '; In:' '; Out:' '; Destroys:'; do
        grep -qF -- "$part" <<<"$header" || missing+=" '$part'"
    done
    if [ -n "$missing" ]; then fail "$name" "its opening comment block lacks$missing"; continue; fi
    if ! dialect=$(python3 "$here/pasted_dialect.py" "$file"); then
        fail "$name" "does not keep to the dialect a pasted routine must: $dialect"
        continue
    fi
    cat "$here/prelude.asm" "$file" > "$work/$name.asm"
    if ! (cd "$work" && pasmo --err "$name.asm" "$name.bin" > "$work/$name.log" 2>&1); then
        fail "$name" "does not assemble with pasmo: $(cat "$work/$name.log")"
        continue
    fi
    if [ ! -s "$work/$name.bin" ]; then fail "$name" "assembles to nothing"; continue; fi
    cat "$here/prelude_z80asm.asm" "$file" > "$work/$name.z80asm"
    if ! (cd "$work" && z80asm -o "$name.z80asm.bin" "$name.z80asm" > "$work/$name.z80asm.log" 2>&1); then
        fail "$name" "does not assemble with z80asm: $(cat "$work/$name.z80asm.log")"
        continue
    fi
    if ! cmp -s "$work/$name.bin" "$work/$name.z80asm.bin"; then
        fail "$name" "pasmo and z80asm give different bytes"
        continue
    fi
    echo "ok: $name assembles to $(stat -c %s "$work/$name.bin") bytes, the same with both assemblers"
    passed=$((passed + 1))
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
