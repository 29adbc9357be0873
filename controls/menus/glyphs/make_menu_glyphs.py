#!/usr/bin/env python3
"""Writes the styled menus' default glyphs as 1-bit BMPs: black shape on white.

ADVSUBMENUITEM: 4 x 7, a triangle pointing right.
ADVCHECKITEM:   16 x 16, a check mark.
ADVRADIOITEM:   16 x 16, a filled disc 6 pixels across in the middle.
Run from this folder; the results are committed.
"""
import struct


def write_bmp(name, rows):
    """rows: top row first, '#' black, '.' white."""
    height = len(rows)
    width = len(rows[0])
    stride = ((width + 31) // 32) * 4
    pixels = b""
    for row in reversed(rows):  # BMP rows go bottom-up
        bits = bytearray(stride)
        for x, ch in enumerate(row):
            if ch == ".":  # palette entry 1 is white
                bits[x // 8] |= 0x80 >> (x % 8)
        pixels += bytes(bits)
    palette = struct.pack("<4B4B", 0, 0, 0, 0, 255, 255, 255, 0)
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, len(pixels), 2835, 2835, 2, 2)
    offset = 14 + len(header) + len(palette)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    with open(name, "wb") as f:
        f.write(file_header + header + palette + pixels)


submenu = [
    "#...",
    "##..",
    "###.",
    "####",
    "###.",
    "##..",
    "#...",
]

check = [
    "................",
    "................",
    "................",
    "................",
    "...........#....",
    "..........##....",
    ".....#...###....",
    ".....##.###.....",
    ".....#####......",
    "......###.......",
    ".......#........",
    "................",
    "................",
    "................",
    "................",
    "................",
]

radio = []
for y in range(16):
    row = ""
    for x in range(16):
        # Pixel centres against a circle of diameter 6 around (8, 8).
        dx, dy = x + 0.5 - 8, y + 0.5 - 8
        row += "#" if dx * dx + dy * dy <= 9 else "."
    radio.append(row)

write_bmp("submenu.bmp", submenu)
write_bmp("check.bmp", check)
write_bmp("radio.bmp", radio)
