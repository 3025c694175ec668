#!/usr/bin/env python3
"""Writes routines/marks_table.inc: the code points that join the character
before them (general category Mark, the zero-width joiner and non-joiner,
and the tag characters), as ranges, from the Unicode Character Database files
of Debian's unicode-data package. Run it again when a newer Unicode is
wanted, with the hidden characters' table:
    python3 routines/make_marks_table.py > routines/marks_table.inc"""
from code_point_ranges import general_categories, write_ranges

joining = {cp for cp, category in general_categories().items() if category.startswith("M")}
joining |= {0x200C, 0x200D} | set(range(0xE0020, 0xE0080))
write_ranges(joining, "make_marks_table.py")
