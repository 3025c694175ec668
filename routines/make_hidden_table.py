#!/usr/bin/env python3
"""Writes routines/hidden_table.inc: the code points a message escapes in a
name because a reader cannot see them, or they break or reorder the line
(general categories Cc, Cf, Zl and Zp, and every Default_Ignorable_Code_Point),
as ranges, from the Unicode Character Database files of Debian's unicode-data
package. Run it again when a newer Unicode is wanted:
    python3 routines/make_hidden_table.py > routines/hidden_table.inc"""
import re

from code_point_ranges import write_ranges

UCD = "/usr/share/unicode"
hidden = set()

# UnicodeData.txt: one code point a line, or a range as "<..., First>" and
# "<..., Last>" lines.
first = None
for line in open(f"{UCD}/UnicodeData.txt", encoding="utf-8"):
    fields = line.split(";")
    cp, name, category = int(fields[0], 16), fields[1], fields[2]
    if name.endswith(", First>"):
        first = cp
        continue
    start = first if name.endswith(", Last>") else cp
    first = None
    if category in ("Cc", "Cf", "Zl", "Zp"):
        hidden.update(range(start, cp + 1))

for line in open(f"{UCD}/DerivedCoreProperties.txt", encoding="utf-8"):
    m = re.match(r"([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*Default_Ignorable_Code_Point\b", line)
    if m:
        hidden.update(range(int(m.group(1), 16), int(m.group(2) or m.group(1), 16) + 1))

version = "unknown"
for line in open(f"{UCD}/DerivedCoreProperties.txt", encoding="utf-8"):
    m = re.match(r"# DerivedCoreProperties-(\S+)\.txt", line)
    if m:
        version = m.group(1)
        break

write_ranges(hidden, "make_hidden_table.py", version)
