#!/usr/bin/env python3
"""Checks that a routine file assembles as pasted into a calculator program
in the dialect calculator programmers use today (spasm-ng's, with its own
include file): every instruction indented and every label in column 0 with
its colon; no directive at all (spasm-ng wants .db, .dw, .equ with a dot,
pasmo and z80asm want them without, so a routine that needs data keeps it in
the system's own RAM, by the names the include file gives); hexadecimal as
$FF or 0FFh, never 0x; and no expression whose value depends on operator
precedence (spasm-ng evaluates left to right). Prints what is wrong, one line
each; exits 1 when anything is.
Usage: pasted_dialect.py ROUTINE_FILE"""
import re
import sys

DIRECTIVES = {"db", "dw", "defb", "defw", "defm", "defs", "ds", "equ", "org", "byte", "word",
              "include", "define", "macro", "endm", "end"}
path = sys.argv[1]
wrong = []
with open(path, "rb") as f:
    text = f.read()
if text.startswith(b"\xef\xbb\xbf"):
    wrong.append("opens with a byte-order mark, which assemblers reject")
for number, raw in enumerate(text.decode("utf-8").splitlines(), 1):
    code = raw.split(";", 1)[0].rstrip()
    if not code.strip():
        continue
    where = f"line {number}: {raw.strip()}"
    if not code[0].isspace():
        if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*:", code):
            wrong.append(f"{where}: column 0 holds a label with its colon and nothing else")
        continue
    words = code.split(None, 1)
    mnemonic = words[0].lower().lstrip(".#")
    if mnemonic in DIRECTIVES or words[0].startswith((".", "#")):
        wrong.append(f"{where}: a directive, which not every assembler spells alike")
    operands = words[1] if len(words) > 1 else ""
    if re.search(r"\b0[xX][0-9A-Fa-f]", operands):
        wrong.append(f"{where}: hexadecimal as 0x")
    for expression in re.split(r"[,()]", operands):
        operators = set(re.findall(r"(?<=[\w$)\s])\s*([-+*/%&|^]|<<|>>)\s*(?=[\w$(])", expression))
        if len(operators) > 1:
            wrong.append(f"{where}: mixes operators ({' '.join(sorted(operators))}): its value depends on precedence")
for line in wrong:
    print(line)
sys.exit(1 if wrong else 0)
