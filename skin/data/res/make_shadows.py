#!/usr/bin/env python3
"""Writes the border window's two built-in shadow frames as RGBA PNGs.

acSHDA.png (active form) and acSHDI.png (inactive form), 48 x 48 each: a
window rectangle that leaves margins of 11 (left), 10 (top), 11 (right) and
12 (bottom) pixels, the margins the skin manager keeps for them; the shadow
falls off softly around that rectangle, one pixel lower than it is high so
that the bottom margin carries the most. Inside the rectangle the picture is
clear (the form paints its frame there). Black only, so the colour needs no
premultiplying; the active shadow is darker than the inactive one.
Run from this folder; the results are committed.
"""
import struct
import zlib

WIDTH = 48
HEIGHT = 48
LEFT, TOP, RIGHT, BOTTOM = 11, 10, 11, 12
# The shadow's rectangle: the window's, one pixel lower.
SHADOW_DROP = 1
# How far the shadow reaches beyond its rectangle, in pixels.
REACH = 11.0


def shadow_alpha(x, y, darkest):
    """Alpha of pixel (x, y): clear inside the window, falling off outside."""
    if LEFT <= x < WIDTH - RIGHT and TOP <= y < HEIGHT - BOTTOM:
        return 0
    # Distance from the pixel's centre to the shadow rectangle.
    cx, cy = x + 0.5, y + 0.5
    left, right = LEFT, WIDTH - RIGHT
    top, bottom = TOP + SHADOW_DROP, HEIGHT - BOTTOM + SHADOW_DROP
    dx = max(left - cx, 0.0, cx - right)
    dy = max(top - cy, 0.0, cy - bottom)
    distance = (dx * dx + dy * dy) ** 0.5
    if distance >= REACH:
        return 0
    fall = 1.0 - distance / REACH
    return int(round(darkest * fall * fall))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(name, darkest):
    rows = b""
    for y in range(HEIGHT):
        row = bytearray([0])  # filter: none
        for x in range(WIDTH):
            row += bytes((0, 0, 0, shadow_alpha(x, y, darkest)))
        rows += bytes(row)
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 6, 0, 0, 0)  # 8-bit RGBA
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(name, "wb") as f:
        f.write(data)


write_png("acSHDA.png", 110)
write_png("acSHDI.png", 60)
