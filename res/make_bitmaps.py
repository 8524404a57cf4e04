#!/usr/bin/env python3
"""Draws the player's built-in bitmaps (channel logo, print header, footer and separator).

Run from anywhere: python3 res/make_bitmaps.py. Writes the .bmp files next to this script.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# 5 x 7 capitals, one string of five characters per row.
FONT = {
    'A': [" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"],
    'B': ["#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "],
    'C': [" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"],
    'D': ["#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "],
    'E': ["#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"],
    'I': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"],
    'K': ["#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"],
    'L': ["#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"],
    'N': ["#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"],
    'O': [" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'P': ["#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "],
    'R': ["#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"],
    'T': ["#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "],
    'U': ["#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "],
    'V': ["#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "],
    'W': ["#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"],
    'Y': ["#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "],
    ' ': ["     "] * 7,
}


class Canvas:
    def __init__(self, w, h, colour):
        self.w, self.h = w, h
        self.px = [[colour] * w for _ in range(h)]  # top-down rows of (r, g, b)

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def text(self, x, y, s, scale, c):
        for ch in s:
            for r, row in enumerate(FONT[ch]):
                for k, bit in enumerate(row):
                    if bit == '#':
                        self.rect(x + k * scale, y + r * scale, x + (k + 1) * scale, y + (r + 1) * scale, c)
            x += 6 * scale

    def text_width(self, s, scale):
        return len(s) * 6 * scale - scale


def write24(path, c):
    row = (c.w * 3 + 3) & ~3
    data = bytearray()
    for y in range(c.h - 1, -1, -1):
        line = bytearray()
        for (r, g, b) in c.px[y]:
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, c.w, c.h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + data)


def write8(path, c, palette):
    index = {colour: i for i, colour in reversed(list(enumerate(palette)))}
    row = (c.w + 3) & ~3
    data = bytearray()
    for y in range(c.h - 1, -1, -1):
        line = bytes(index[p] for p in c.px[y])
        data += line + bytes(row - len(line))
    # A full table for the bit count (colours-used 0), as resource loading expects.
    palette = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    table = b''.join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 54 + len(table)
    header = struct.pack('<2sIHHI', b'BM', offset + len(data), 0, 0, offset)
    info = struct.pack('<IiiHHIIiiII', 40, c.w, c.h, 1, 8, 0, len(data), 2835, 2835, 0, 0)
    with open(path, 'wb') as f:
        f.write(header + info + table + data)


def channel_logo():
    c = Canvas(320, 240, (0, 0, 0))
    for y in range(240):
        for x in range(320):
            d = math.hypot(x - 160, y - 110) / 200.0
            v = int(58 - 40 * min(d, 1.0))
            c.put(x, y, (v // 2, v // 2 + 4, v + 10))
    body = (150, 160, 175)
    c.rect(110, 70, 200, 120, body)           # camera body
    c.rect(200, 80, 222, 110, body)           # lens hood
    c.rect(146, 120, 156, 140, body)          # mount
    c.rect(126, 140, 176, 146, body)
    for y in range(78, 112):
        for x in range(118, 152):
            if math.hypot(x - 135, y - 95) < 13:
                c.put(x, y, (40, 60, 90))
    c.put(135, 95, (200, 220, 255))
    word = "TARNWELL"
    c.text((320 - c.text_width(word, 3)) // 2, 166, word, 3, (225, 230, 240))
    sub = "NO VIDEO"
    c.text((320 - c.text_width(sub, 2)) // 2, 204, sub, 2, (130, 140, 160))
    return c


def print_header():
    c = Canvas(640, 64, (255, 255, 255))
    c.rect(0, 0, 640, 8, (30, 60, 110))
    c.text(20, 22, "TARNWELL", 4, (30, 60, 110))
    c.text(640 - 20 - c.text_width("CCTV BACKUP", 2), 36, "CCTV BACKUP", 2, (90, 90, 90))
    c.rect(0, 60, 640, 62, (30, 60, 110))
    return c


def print_footer():
    c = Canvas(640, 32, (255, 255, 255))
    c.rect(0, 0, 640, 2, (30, 60, 110))
    c.text(640 - 20 - c.text_width("TARNWELL", 2), 12, "TARNWELL", 2, (120, 120, 120))
    return c


def print_separator():
    c = Canvas(640, 6, (255, 255, 255))
    c.rect(0, 2, 640, 4, (30, 60, 110))
    return c


if __name__ == '__main__':
    write24(os.path.join(HERE, 'channel_logo.bmp'), channel_logo())
    write24(os.path.join(HERE, 'print_header.bmp'), print_header())
    write24(os.path.join(HERE, 'print_footer.bmp'), print_footer())
    write8(os.path.join(HERE, 'print_separator.bmp'), print_separator(),
           [(255, 255, 255), (30, 60, 110)])
