"""Reads the page layout off a printout of page_layout.txt, as pdftotext
-bbox places its words, and checks it against the layout every backend
prints by (platform/page_layout.h): 20 mm margins, lines 12 points apart, a
tab at every eighth column, long lines wrapped after their last whole word,
each page's number its last line, its right edge at the right edge of the
text's columns.
Run on the Linux program's PDF and on the Windows program's, it shows that
both print the same page.
Usage: check_page_layout.py PRINTOUT.pdf   (exits 1 on the first difference)"""

import math
import re
import subprocess
import sys

MARGIN = 20 / 25.4 * 72  # points
TAB_COLUMNS = 8
NUMBER_LINES = 2

pdf = sys.argv[1]
html = subprocess.run(["pdftotext", "-bbox", pdf, "-"], check=True, capture_output=True, text=True).stdout
pages = []
for page in re.finditer(r'<page width="([\d.]+)" height="([\d.]+)">(.*?)</page>', html, re.S):
    words = [(float(x0), float(y0), float(x1), float(y1), text)
             for x0, y0, x1, y1, text in re.findall(
                 r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>', page.group(3))]
    pages.append((float(page.group(1)), float(page.group(2)), words))


def fail(what):
    print("FAIL: %s: %s" % (pdf, what))
    sys.exit(1)


def near(value, wanted, within, what):
    if abs(value - wanted) > within:
        fail("%s is %.2f, not %.2f" % (what, value, wanted))


if len(pages) < 2:
    fail("%d pages, not the two or more the text takes" % len(pages))
width, height, words = pages[0]
first = words[0]
near(first[0], MARGIN, 1.0, "the left margin")
near(first[1], MARGIN, 3.0, "the top margin")
digits = next(w for w in words if w[4] == "0123456789" * 4)
column = (digits[2] - digits[0]) / 40
columns = math.floor((width - 2 * MARGIN) / column)
for word, tabs in (("tabbed", 1), ("double", 2)):
    found = next(w for w in words if w[4] == word)
    near(found[0], MARGIN + tabs * TAB_COLUMNS * column, 1.0, "the left of a word after %d tab(s)" % tabs)

# The long line of words w01 to w40, wrapped after the last whole word that fits.
rows = {}
for w in words:
    rows.setdefault(round(w[1], 1), []).append(w)
lines = [sorted(rows[y]) for y in sorted(rows)]
wrapped = [line for line in lines if re.fullmatch(r"w\d\d", line[0][4])]
said = [w[4] for line in wrapped for w in line]
if said != ["w%02d" % i for i in range(1, 41)]:
    fail("the long line's words, wrapped, are not w01 to w40 in order: %s" % said)
per_line = (columns + 1) // 4  # "wNN" and a space each, the last needs no space
if len(wrapped[0]) != per_line:
    fail("the long line's first printed line holds %d words, not the %d that fit in %d columns"
         % (len(wrapped[0]), per_line, columns))

# Each page's number, its last line, its right edge at the columns' right edge.
line_height = lines[1][0][1] - lines[0][0][1]
near(line_height, 12.0, 0.2, "the distance from one line to the next")
room = math.floor((height - 2 * MARGIN) / line_height)
for number, (_, _, page_words) in enumerate(pages, start=1):
    last = max(page_words, key=lambda w: (w[1], w[0]))
    if last[4] != str(number):
        fail("page %d's last line is %r, not its number" % (number, last[4]))
    near(last[2], MARGIN + columns * column, 1.5, "page %d's number's right edge" % number)
    near(last[1], MARGIN + (room - 1) * line_height, 3.0, "page %d's number's place down the page" % number)
text_rows = len({round(w[1], 1) for w in words}) - 1
if text_rows != room - NUMBER_LINES:
    fail("the first page holds %d lines of text, not the %d that fit above its number" % (text_rows, room - NUMBER_LINES))
print("ok: %s: 20 mm margins, tabs every %d columns, %d columns wrapped at words, %d lines a page, "
      "each page's number at the right of the text" % (pdf, TAB_COLUMNS, columns, room - NUMBER_LINES))
