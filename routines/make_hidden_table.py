#!/usr/bin/env python3
"""Writes routines/hidden_table.inc: the code points a message escapes in a
name because a reader cannot see them, or they break or reorder the line
(general categories Cc, Cf, Zl and Zp, and every Default_Ignorable_Code_Point),
as ranges, from the Unicode Character Database files of Debian's unicode-data
package. Run it again when a newer Unicode is wanted, with the marks' table:
    python3 routines/make_hidden_table.py > routines/hidden_table.inc"""
from code_point_ranges import derived_property, general_categories, write_ranges

hidden = {cp for cp, category in general_categories().items() if category in ("Cc", "Cf", "Zl", "Zp")}
hidden |= derived_property("Default_Ignorable_Code_Point")
write_ranges(hidden, "make_hidden_table.py")
