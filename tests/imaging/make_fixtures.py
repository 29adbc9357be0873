#!/usr/bin/env python3
"""Writes the PNG fixtures of the image tests and the library's glyph strips
with nothing but zlib, struct and binascii, together with the decode each
file must give: the bitmap's pixel format, its palette and its scan lines.

Run from the repository root: python3 tests/imaging/make_fixtures.py
"""
import binascii
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
FIX = os.path.join(ROOT, "fixtures")
RES = os.path.join(ROOT, "..", "..", "imaging", "res")
SIG = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data, crc=None):
    if crc is None:
        crc = binascii.crc32(kind + data) & 0xFFFFFFFF
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)


def ihdr(w, h, depth, ctype, interlace=0, compression=0):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, compression, 0, interlace))


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    if pb <= pc:
        return b
    return c


def filter_row(ftype, row, prior, bpp):
    out = bytearray([ftype])
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prior[i]
        c = prior[i - bpp] if i >= bpp else 0
        pred = [0, a, b, (a + b) >> 1, paeth(a, b, c)][ftype]
        out.append((x - pred) & 0xFF)
    return bytes(out)


def pack_samples(samples, depth):
    """Samples of one row at depth bits, most significant bits first."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out, acc, n = bytearray(), 0, 0
    for s in samples:
        acc = (acc << depth) | s
        n += depth
        if n == 8:
            out.append(acc)
            acc, n = 0, 0
    if n:
        out.append(acc << (8 - n))
    return bytes(out)


ADAM7 = [(0, 0, 8, 8), (0, 4, 8, 8), (4, 0, 8, 4), (0, 2, 4, 4), (2, 0, 4, 2), (0, 1, 2, 2), (1, 0, 2, 1)]


def image_data(pixels, w, h, spp, depth, interlace, filters=None):
    """pixels[y][x] is a tuple of spp samples; returns the filtered stream."""
    bpp = max(1, spp * depth // 8)
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    n = 0
    for (r0, c0, rs, cs) in passes:
        if c0 >= w:
            continue
        cols = list(range(c0, w, cs))
        prior = None
        for y in range(r0, h, rs):
            row = pack_samples([s for x in cols for s in pixels[y][x]], depth)
            if prior is None:
                prior = bytes(len(row))
            ftype = filters[n % len(filters)] if filters else 0
            n += 1
            raw += filter_row(ftype, row, prior, bpp)
            prior = row
    return bytes(raw)


def png(w, h, depth, ctype, pixels, interlace=0, extra_before=b"", extra_after=b"", filters=None, level=9):
    spp = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
    data = zlib.compress(image_data(pixels, w, h, spp, depth, interlace, filters), level)
    return SIG + ihdr(w, h, depth, ctype, interlace) + extra_before + chunk(b"IDAT", data) + extra_after + chunk(b"IEND", b"")


# ---- what the picture class gives -----------------------------------------------------------


def gamma_table(file_gamma):
    if file_gamma is None:
        return list(range(256))
    exponent = 1.0 / (file_gamma * 2.2)
    return [round((i / 255.0) ** exponent * 255) for i in range(256)]


def expected(w, h, depth, ctype, pixels, palette=None, file_gamma=None):
    """(format, palette entries, rows of scan-line bytes)."""
    g = gamma_table(file_gamma)
    red = lambda v: v * 255 // 65535
    rows = []
    pal = []
    if ctype in (0, 4):
        tdepth = 1 if depth == 1 else 4 if depth <= 4 else 8
        entries = 1 << tdepth
        step = 255 // (entries - 1)
        pal = [(g[k * step],) * 3 for k in range(entries)]
        for y in range(h):
            vals = []
            for x in range(w):
                v = pixels[y][x][0]
                if depth == 16:
                    v = red(v)
                elif depth < 8:
                    v = v * ((1 << tdepth) - 1) // ((1 << depth) - 1)
                vals.append(v)
            rows.append(pack_samples(vals, tdepth))
        fmt = {1: "pf1bit", 4: "pf4bit", 8: "pf8bit"}[tdepth]
    elif ctype == 3:
        tdepth = 1 if depth == 1 else 4 if depth <= 4 else 8
        maxin, maxout = (1 << depth) - 1, (1 << tdepth) - 1
        table = [tuple(g[c] for c in p) for p in palette] + [(0, 0, 0)] * (256 - len(palette))
        count = min(len(palette), 256)
        if maxin != maxout:
            spread = [table[min(j * maxin // maxout, 255)] for j in range(maxout + 1)]
            table[: maxout + 1] = spread
            count = maxout + 1
        pal = table[:count]
        for y in range(h):
            rows.append(pack_samples([pixels[y][x][0] * maxout // maxin for x in range(w)], tdepth))
        fmt = {1: "pf1bit", 4: "pf4bit", 8: "pf8bit"}[tdepth]
    else:
        alpha = ctype == 6
        for y in range(h):
            out = bytearray()
            for x in range(w):
                s = pixels[y][x]
                if depth == 16:
                    s = tuple(red(v) for v in s)
                out += bytes([g[s[2]], g[s[1]], g[s[0]]])
                if alpha:
                    out.append(s[3])
            rows.append(bytes(out))
        fmt = "pf32bit" if alpha else "pf24bit"
    return fmt, pal, rows


def write_expect(name, fmt, pal, rows):
    with open(os.path.join(FIX, name + ".expect"), "w") as f:
        f.write("format %s\n" % fmt)
        f.write("palette %s\n" % "".join("%02x%02x%02x" % p for p in pal))
        for r in rows:
            f.write("row %s\n" % r.hex())


def save(name, data):
    with open(os.path.join(FIX, name), "wb") as f:
        f.write(data)


def samples_for(w, h, spp, depth, seed):
    top = (1 << depth) - 1
    return [[tuple(((x * 37 + y * 91 + k * 53 + seed) * 2654435761 >> 7) % (top + 1) for k in range(spp))
             for x in range(w)] for y in range(h)]


def matrix():
    layouts = {0: [1, 2, 4, 8, 16], 2: [8, 16], 3: [1, 2, 4, 8], 4: [8, 16], 6: [8, 16]}
    w, h = 13, 11  # odd sizes: every Adam7 pass and partial bytes at the row end
    names = []
    for ctype, depths in layouts.items():
        for depth in depths:
            spp = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[ctype]
            pixels = samples_for(w, h, spp, depth, ctype * 17 + depth)
            palette = None
            before = b""
            if ctype == 3:
                palette = [((i * 67) % 256, (i * 131 + 7) % 256, (255 - i * 29) % 256) for i in range(1 << depth)]
                before = chunk(b"PLTE", bytes(c for p in palette for c in p))
            for interlace in (0, 1):
                name = "m_c%d_d%d%s.png" % (ctype, depth, "_i" if interlace else "")
                save(name, png(w, h, depth, ctype, pixels, interlace, before, filters=[0, 1, 2, 3, 4]))
                write_expect(name, *expected(w, h, depth, ctype, pixels, palette))
                names.append(name)
    return names


def special():
    # Paeth ties: equal neighbours everywhere.
    w, h = 8, 6
    flat = [[(100, 100, 100) if (x + y) % 3 else (101, 99, 100) for x in range(w)] for y in range(h)]
    save("paeth_ties.png", png(w, h, 8, 2, flat, filters=[4]))
    write_expect("paeth_ties.png", *expected(w, h, 8, 2, flat))
    # Gamma.
    px = samples_for(9, 5, 4, 8, 5)
    for value in (100000, 45455):
        name = "gamma_%d.png" % value
        save(name, png(9, 5, 8, 6, px, extra_before=chunk(b"gAMA", struct.pack(">I", value))))
        write_expect(name, *expected(9, 5, 8, 6, px, file_gamma=value / 100000.0))
    # A 2-bit palette image with fewer colours than indexes can address.
    pal = [(255, 0, 0), (0, 0, 255)]
    px2 = [[((x + y) % 2,) for x in range(6)] for y in range(4)]
    save("pal2_two_colours.png", png(6, 4, 2, 3, px2, extra_before=chunk(b"PLTE", bytes(c for p in pal for c in p))))
    write_expect("pal2_two_colours.png", *expected(6, 4, 2, 3, px2, pal))
    # Palettes shorter than the indexes the pixels use, at every palette depth:
    # index i of n colours is (i * 40, 255 - i * 40, 100 + i).
    for depth, colours in ((1, 1), (2, 3), (4, 5), (8, 7)):
        short = [(i * 40, 255 - i * 40, 100 + i) for i in range(colours)]
        idx = [[((x + 16 * y) % (1 << depth),) for x in range(16)] for y in range(4)]
        save("pal_past_d%d.png" % depth,
             png(16, 4, depth, 3, idx, extra_before=chunk(b"PLTE", bytes(c for p in short for c in p))))
    # tRNS of 3 bytes on a palette image.
    pal4 = [(10, 20, 30), (40, 50, 60), (70, 80, 90), (100, 110, 120)]
    px4 = [[(x % 4,) for x in range(4)] for y in range(4)]
    save("pal_trns3.png", png(4, 4, 8, 3, px4,
                              extra_before=chunk(b"PLTE", bytes(c for p in pal4 for c in p)) + chunk(b"tRNS", b"\x00\x40\x80")))
    # Grey keys and backgrounds at small depths.
    g2 = [[(x % 4,) for x in range(4)] for y in range(2)]
    save("grey2_trns_bkgd.png", png(4, 2, 2, 0, g2, extra_before=chunk(b"bKGD", b"\x00\x02") + chunk(b"tRNS", b"\x00\x01")))
    # An opaque grey image that holds grey2_trns_bkgd.png's key colour 0x555555.
    g8 = [[(0x55 if (x + y) % 2 else 0xAA,) for x in range(8)] for y in range(4)]
    save("grey8_key_colour.png", png(8, 4, 8, 0, g8))
    # Lower-case names and ancillary chunks, a file without IDAT.
    data = zlib.compress(image_data(flat, w, h, 3, 8, 0))
    save("lower_case_names.png", SIG + ihdr(w, h, 8, 2) + chunk(b"tEXt", b"k\x00v") + chunk(b"idat", data) + chunk(b"iend", b""))
    save("no_idat.png", SIG + ihdr(w, h, 8, 2) + chunk(b"IEND", b""))
    # IDAT split into 1-byte chunks, and with empty ones among them.
    split = b"".join(chunk(b"IDAT", data[i:i + 1]) + (chunk(b"IDAT", b"") if i % 5 == 0 else b"") for i in range(len(data)))
    save("idat_split.png", SIG + ihdr(w, h, 8, 2) + split + chunk(b"IEND", b""))
    write_expect("idat_split.png", *expected(w, h, 8, 2, flat))
    write_expect("lower_case_names.png", *expected(w, h, 8, 2, flat))
    # A zlib stream cut short before IEND: the last rows stay in the background.
    save("cut_short.png", SIG + ihdr(w, h, 8, 2) + chunk(b"bKGD", b"\x00\x10\x00\x20\x00\x30") +
         chunk(b"IDAT", data[: len(data) // 2]) + chunk(b"IEND", b""))


def bad_files():
    w, h = 4, 4
    px = samples_for(w, h, 3, 8, 3)
    data = zlib.compress(image_data(px, w, h, 3, 8, 0))
    good_ihdr = ihdr(w, h, 8, 2)
    end = chunk(b"IEND", b"")
    crc = "Cannot load image. CRC error found in PNG file."
    invalid = "Cannot load image. Invalid or unexpected PNG image format."
    cases = [
        ("bad_crc_ihdr.png", SIG + chunk(b"IHDR", good_ihdr[8:-4], crc=1) + chunk(b"IDAT", data) + end, crc),
        ("bad_crc_plte.png", SIG + ihdr(w, h, 8, 3) + chunk(b"PLTE", b"\x00" * 12, crc=2) + chunk(b"IDAT", data) + end, crc),
        ("bad_crc_idat.png", SIG + good_ihdr + chunk(b"IDAT", data, crc=3) + end, crc),
        ("unknown_critical.png", SIG + good_ihdr + chunk(b"ABCD", b"x") + chunk(b"IDAT", data) + end,
         "Cannot load PNG image. Unexpected but critical chunk detected."),
        ("ancillary_bad_crc.png", SIG + good_ihdr + chunk(b"abCd", b"x", crc=4) + chunk(b"IDAT", data) + end, ""),
        ("plte_not_triples.png", SIG + ihdr(w, h, 8, 3) + chunk(b"PLTE", b"\x00" * 10) + chunk(b"IDAT", data) + end,
         "Cannot load image. Palette in PNG file is invalid."),
        ("rgb_4bit.png", SIG + ihdr(w, h, 4, 2) + chunk(b"IDAT", data) + end, "Invalid color format in PNG file."),
        ("compression_1.png", SIG + ihdr(w, h, 8, 2, compression=1) + chunk(b"IDAT", data) + end,
         "Cannot load image. The compression scheme is not supported for PNG files."),
        ("extra_after_stream.png", SIG + good_ihdr + chunk(b"IDAT", data + b"trailing") + end,
         "Cannot load image. Extra compressed data found in PNG file."),
        ("huge_length.png", SIG + good_ihdr + struct.pack(">I", 0x80000000) + b"IDAT" + data + end, invalid),
        ("huge_length_max.png", SIG + good_ihdr + struct.pack(">I", 0xFFFFFFFF) + b"tEXt" + data + end, invalid),
        ("wide_row.png", SIG + ihdr(0x7FFFFFFF, 1, 16, 6) + chunk(b"IDAT", data) + end, invalid),
        ("short_ihdr.png", SIG + chunk(b"IHDR", good_ihdr[8:-8]) + chunk(b"IDAT", data) + end, invalid),
        ("no_signature.png", b"GIF89a" + b"\x00" * 40, invalid),
        ("zero_width.png", SIG + ihdr(0, 4, 8, 2) + chunk(b"IDAT", data) + end, invalid),
        ("corrupt_stream.png", SIG + good_ihdr + chunk(b"IDAT", data[:2] + b"\xff\xff\xff\xff" + data[6:]) + end,
         "Cannot load image. Compression error found in PNG file."),
        ("short_gama_bkgd_trns.png", SIG + good_ihdr + chunk(b"gAMA", b"\x00") + chunk(b"bKGD", b"\x00") +
         chunk(b"tRNS", b"\x00\x01") + chunk(b"IDAT", data) + end, ""),
    ]
    with open(os.path.join(FIX, "bad_files.txt"), "w") as f:
        for name, content, message in cases:
            save(name, content)
            f.write("%s|%s\n" % (name, message))


def glyphs():
    """Five 48 x 16 strips of three 16 x 16 states: a shape per strip."""
    os.makedirs(RES, exist_ok=True)
    shapes = {
        "SF": lambda x, y: abs(x - 7.5) + abs(y - 7.5) < 7,       # diamond
        "SR": lambda x, y: (x - 7.5) ** 2 + (y - 7.5) ** 2 < 42,  # disc
        "SD": lambda x, y: 3 <= x <= 12 and 3 <= y <= 12,         # square
        "SE": lambda x, y: abs(x - y) < 2 or abs(x + y - 15) < 2, # cross
        "SC": lambda x, y: y >= 4 and abs(x - 7.5) <= (y - 4) * 0.7,  # triangle
    }
    colours = [(70, 70, 70), (30, 110, 200), (150, 150, 150)]  # normal, hot, disabled
    for name, inside in shapes.items():
        pixels = []
        for y in range(16):
            row = []
            for x in range(48):
                state, cx = divmod(x, 16)
                r, g, b = colours[state]
                row.append((r, g, b, 255 if inside(cx, y) else 0))
            pixels.append(row)
        with open(os.path.join(RES, name + ".png"), "wb") as f:
            f.write(png(48, 16, 8, 6, pixels))


def zstreams():
    """zlib data for the decompression stream: a prefix of 100 bytes, the
    stream, a trailer; the same content as raw deflate; a corrupt stream."""
    content = bytes(((i * 7) + (i >> 5)) & 0xFF for i in range(200000))
    packed = zlib.compress(content, 6)
    save("z_offset.bin", b"P" * 100 + packed + b"TRAILER!")
    raw = zlib.compressobj(6, zlib.DEFLATED, -15)
    save("z_raw.bin", raw.compress(content) + raw.flush())
    bad = bytearray(packed)
    bad[40:44] = b"\xff\xff\xff\xff"
    save("z_corrupt.bin", bytes(bad))


if __name__ == "__main__":
    os.makedirs(FIX, exist_ok=True)
    matrix()
    special()
    bad_files()
    glyphs()
    zstreams()
