#!/usr/bin/env python3
"""Says what a Windows program is, from its PE header itself (the wording of
`file` changes from release to release): its format, its processor and its
subsystem, as "PE32 i386 GUI" or "PE32+ x86-64 console".

    pe_header.py EXE
"""
import struct
import sys

MACHINES = {0x14C: "i386", 0x8664: "x86-64"}
FORMATS = {0x10B: "PE32", 0x20B: "PE32+"}
SUBSYSTEMS = {2: "GUI", 3: "console"}


def describe(data):
    if data[:2] != b"MZ" or len(data) < 0x40:
        return "not a Windows program (no MZ header)"
    (pe,) = struct.unpack_from("<I", data, 0x3C)
    if data[pe : pe + 4] != b"PE\0\0":
        return "not a Windows program (no PE signature)"
    (machine,) = struct.unpack_from("<H", data, pe + 4)
    optional = pe + 24  # the signature, then the 20-byte file header
    (magic,) = struct.unpack_from("<H", data, optional)
    (subsystem,) = struct.unpack_from("<H", data, optional + 68)
    return " ".join(
        (
            FORMATS.get(magic, f"format 0x{magic:x}"),
            MACHINES.get(machine, f"machine 0x{machine:x}"),
            SUBSYSTEMS.get(subsystem, f"subsystem {subsystem}"),
        )
    )


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: pe_header.py EXE")
    with open(sys.argv[1], "rb") as exe:
        print(describe(exe.read(4096)))
