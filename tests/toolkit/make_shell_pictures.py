#!/usr/bin/env python3
"""Writes the pictures of the shell tests: a 16 x 16 icon (.ico, one 32-bit
image) and a 16 x 16 GIF of three frames (red, green, blue) that stay 100,
200 and 300 ms. Run it in this folder; its output is checked in."""
import struct


def lzw(indices, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    size, table, out = min_code_size + 1, {}, []
    bits = nbits = 0

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    def reset():
        nonlocal size, table
        size, table = min_code_size + 1, {(i,): i for i in range(clear)}

    reset()
    put(clear)
    current = (indices[0],)
    next_code = end + 1
    for index in indices[1:]:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        put(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            put(clear)
            reset()
            next_code = end + 1
        current = (index,)
    put(table[current])
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    return bytes(out)


def sub_blocks(data):
    return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"


def gif():
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 0, 0)]
    out = b"GIF89a" + struct.pack("<HHBBB", 16, 16, 0xF1, 0, 0)
    out += b"".join(bytes(c) for c in palette)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"  # loop for ever
    for frame, delay in enumerate((10, 20, 30)):
        out += b"\x21\xF9\x04" + struct.pack("<BHBB", 0x04, delay, 0, 0)
        out += b"\x2C" + struct.pack("<HHHHB", 0, 0, 16, 16, 0)
        out += b"\x02" + sub_blocks(lzw([frame] * 256, 2))
    return out + b"\x3B"


def ico():
    pixels = b"".join(struct.pack("<BBBB", 0x20, 0xC0, 0x40, 0xFF) for _ in range(256))  # BGRA green
    mask = b"\0" * (4 * 16)  # 16 rows of 32 bits, all opaque
    header = struct.pack("<IiiHHIIiiII", 40, 16, 32, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    image = header + pixels + mask
    return struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 16, 16, 0, 0, 1, 32, len(image), 22) + image


with open("three_frames.gif", "wb") as f:
    f.write(gif())
with open("tray_frame.ico", "wb") as f:
    f.write(ico())
