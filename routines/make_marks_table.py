#!/usr/bin/env python3
"""Writes routines/marks_table.inc: the code points that join the character
before them (general category Mark, the zero-width joiner and non-joiner,
and the tag characters), as ranges, from the Unicode Character Database that
Python's unicodedata holds. Run it again when a newer Unicode is wanted:
    python3 routines/make_marks_table.py > routines/marks_table.inc"""
import unicodedata

from code_point_ranges import write_ranges


def joins(cp):
    return unicodedata.category(chr(cp)).startswith("M") or cp in (0x200C, 0x200D) or 0xE0020 <= cp <= 0xE007F


write_ranges((cp for cp in range(0x110000) if joins(cp)), "make_marks_table.py", unicodedata.unidata_version)
