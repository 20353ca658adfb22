#!/usr/bin/python3
"""What a terminal shows for the bytes a program wrote to it, against the program's own text
and attribute dumps: a VT emulator (pyte) draws the 80 x 25 screen from the bytes of
STREAM (UTF-8), and each row's text and each cell's colours must be the dumps' (the
colours by the VGA's default palette; a blank's foreground and a full block's background
are not seen, and not compared).

  console_screen.py STREAM TEXT_DUMP ATTRIBUTE_DUMP"""
import sys

import pyte

PALETTE = ["000000", "0000aa", "00aa00", "00aaaa", "aa0000", "aa00aa", "aa5500", "aaaaaa",
           "555555", "5555ff", "55ff55", "55ffff", "ff5555", "ff55ff", "ffff55", "ffffff"]

stream, text_dump, attribute_dump = sys.argv[1:4]
screen = pyte.Screen(80, 25)
pyte.Stream(screen).feed(open(stream, encoding="utf-8").read())
wrong = []
for y, (shown, dumped) in enumerate(zip(screen.display, open(text_dump, encoding="utf-8").read().split("\n"))):
    if shown != dumped:
        wrong.append("row %d: %r, not %r" % (y, shown, dumped))
for y, line in enumerate(open(attribute_dump).read().split()):
    for x in range(80):
        attribute = int(line[2 * x:2 * x + 2], 16)
        cell = screen.buffer[y][x]
        foreground, background = PALETTE[attribute & 15], PALETTE[(attribute >> 4) & 7]
        if (cell.data not in " \u2588" and cell.fg != foreground) or (cell.data != "\u2588" and cell.bg != background):
            wrong.append("row %d column %d: %s on %s, not %s on %s" % (y, x, cell.fg, cell.bg, foreground, background))
print("\n".join(wrong[:20]))
sys.exit(1 if wrong else 0)
