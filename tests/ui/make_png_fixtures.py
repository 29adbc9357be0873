#!/usr/bin/env python3
"""Writes the small PNG pictures of the PNG class tests (standard library only).

png_rgba.png: 3 x 2, colour type 6, every pixel a different colour and alpha.
png_rgb.png:  2 x 2, colour type 2 (no alpha).
png_pal.png:  2 x 1, colour type 3 (palette), no tRNS.
"""
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent / "fixtures"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png(width, height, colour_type, rows, extra=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


RGBA = [[200, 10, 20, 255, 30, 180, 40, 128, 50, 60, 220, 0],
        [1, 2, 3, 4, 250, 251, 252, 253, 90, 100, 110, 64]]
RGB = [[255, 0, 0, 0, 255, 0],
       [0, 0, 255, 17, 34, 51]]

if __name__ == "__main__":
    HERE.mkdir(exist_ok=True)
    (HERE / "png_rgba.png").write_bytes(png(3, 2, 6, RGBA))
    (HERE / "png_rgb.png").write_bytes(png(2, 2, 2, RGB))
    (HERE / "png_pal.png").write_bytes(png(2, 1, 3, [[0, 1]], chunk(b"PLTE", bytes([10, 20, 30, 40, 50, 60]))))
