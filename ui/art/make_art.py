#!/usr/bin/env python3
"""Writes the program's pictures (PNG, ICO, an animated GIF) and art.rc,
which puts each of them into RCDATA under its name.

Standard library only. The pictures are plain shapes in the program's
colours with no text: the code paints every text over them.
Run: python3 make_art.py [output folder]  (default: this script's folder)
"""
import math
import os
import struct
import sys
import zlib

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
GREEN = (90, 143, 9)
GREY = (154, 154, 154)
RED = (196, 74, 71)
CHART_GREEN = (0, 255, 48)
MODE = {1: (82, 124, 192), 2: (84, 152, 77), 3: (172, 88, 88), 4: (126, 126, 126)}
DLG = {"Blue": (35, 103, 199), "Green": (48, 184, 10), "Red": (220, 56, 51),
       "Gray": (120, 120, 120), "Silver": (214, 214, 214)}
TOP_BAND = (36, 40, 46)


class Image:
    """RGBA pixels, rows top to bottom."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def blend(self, x, y, rgb, a):
        """Lays rgb with alpha a (0..1) over the pixel."""
        if not (0 <= x < self.w and 0 <= y < self.h) or a <= 0:
            return
        p = self.px[y * self.w + x]
        a = min(a, 1.0)
        da = p[3] / 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        for i in range(3):
            p[i] = int(round((rgb[i] * a + p[i] * da * (1 - a)) / oa))
        p[3] = int(round(oa * 255))

    def shape(self, coverage, rgb, alpha=1.0):
        """Fills where coverage(x + .5, y + .5) > 0, 4x4 supersampled."""
        for y in range(self.h):
            for x in range(self.w):
                hits = sum(1 for sy in range(4) for sx in range(4)
                           if coverage(x + (sx + .5) / 4, y + (sy + .5) / 4))
                if hits:
                    self.blend(x, y, rgb, alpha * hits / 16)

    def rect(self, x0, y0, x1, y1, rgb, alpha=1.0):
        for y in range(max(0, y0), min(self.h, y1)):
            for x in range(max(0, x0), min(self.w, x1)):
                self.blend(x, y, rgb, alpha)

    def rounded(self, x0, y0, x1, y1, r, rgb, alpha=1.0):
        def inside(x, y):
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.shape(inside, rgb, alpha)

    def disc(self, cx, cy, r, rgb, alpha=1.0):
        self.shape(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, rgb, alpha)

    def ring(self, cx, cy, r, width, rgb):
        self.shape(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, rgb)

    def stroke(self, points, width, rgb):
        """A thick polyline."""
        def near(x, y):
            for (ax, ay), (bx, by) in zip(points, points[1:]):
                dx, dy = bx - ax, by - ay
                t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy or 1)))
                if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= (width / 2) ** 2:
                    return True
            return False
        self.shape(near, rgb)

    def polygon(self, points, rgb, alpha=1.0):
        def inside(x, y):
            c = False
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay > y) != (by > y) and x < ax + (y - ay) * (bx - ax) / (by - ay):
                    c = not c
            return c
        self.shape(inside, rgb, alpha)

    def opaque_on(self, rgb):
        """The picture composed on a solid colour (no alpha left)."""
        out = Image(self.w, self.h, rgb + (255,))
        for i, p in enumerate(self.px):
            out.blend(i % self.w, i // self.w, p[:3], p[3] / 255)
        return out


# ---- file formats -----------------------------------------------------------------

def png(img, alpha=True):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = bytearray()
    for y in range(img.h):
        raw.append(0)
        for p in img.px[y * img.w:(y + 1) * img.w]:
            raw.extend(p if alpha else p[:3])
    head = struct.pack(">IIBBBBB", img.w, img.h, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def ico(images):
    """Icon file of 32-bit DIB entries (colour with alpha, and the AND mask)."""
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for img in images:
        xor = bytearray()
        for y in reversed(range(img.h)):
            for p in img.px[y * img.w:(y + 1) * img.w]:
                xor.extend((p[2], p[1], p[0], p[3]))
        row = ((img.w + 31) // 32) * 4
        mask = bytearray()
        for y in reversed(range(img.h)):
            bits = bytearray(row)
            for x in range(img.w):
                if img.px[y * img.w + x][3] == 0:
                    bits[x // 8] |= 0x80 >> (x % 8)
            mask.extend(bits)
        header = struct.pack("<IiiHHIIiiII", 40, img.w, img.h * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
        blob = header + bytes(xor) + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", img.w % 256, img.h % 256, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


def lzw(indices, min_code_size):
    """GIF's variable-width LZW, packed least significant bit first."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, acc, nbits = bytearray(), 0, 0
    width = min_code_size + 1

    def emit(code):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    emit(clear)
    current = ()
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current])
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        current = (index,)
    if current:
        emit(table[current])
    emit(end)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(frames, delay_cs):
    """Animated GIF, looping for ever; fully transparent pixels stay clear."""
    palette = [(0, 0, 0)]  # index 0: transparent
    indexed = []
    for img in frames:
        row = []
        for p in img.px:
            if p[3] < 128:
                row.append(0)
                continue
            c = tuple(p[:3])
            if c not in palette:
                palette.append(c)
            row.append(palette.index(c))
        indexed.append(row)
    bits = max(2, math.ceil(math.log2(max(2, len(palette)))))
    assert len(palette) <= 256
    table = b"".join(bytes(c) for c in palette) + bytes(3 * ((1 << bits) - len(palette)))
    w, h = frames[0].w, frames[0].h
    out = bytearray(b"GIF89a" + struct.pack("<HHBBB", w, h, 0x80 | 0x70 | (bits - 1), 0, 0) + table)
    out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for row in indexed:
        out += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x09, delay_cs, 0, 0)  # restore to background, transparent 0
        out += struct.pack("<BHHHHB", 0x2C, 0, 0, w, h, 0)
        data = lzw(row, bits)
        out.append(bits)
        for i in range(0, len(data), 255):
            out.append(len(data[i:i + 255]))
            out += data[i:i + 255]
        out.append(0)
    out.append(0x3B)
    return bytes(out)


# ---- the pictures -------------------------------------------------------------------

def badge(rgb, alpha=True):
    img = Image(18, 18)
    img.disc(9, 9, 8.6, rgb)
    return img if alpha else img.opaque_on(BLACK)


def button(w, h, rgb, radius=3):
    img = Image(w, h)
    img.rounded(0, 0, w, h, radius, tuple(max(0, c - 40) for c in rgb))
    img.rounded(1, 1, w - 1, h - 1, radius - 1 if radius > 1 else radius, rgb)
    img.rect(2, 2, w - 2, h // 2, WHITE, 0.12)
    return img


def frame_picture(w, h, border, inner, radius=3):
    img = Image(w, h)
    img.rounded(0, 0, w, h, radius, border)
    img.rounded(1, 1, w - 1, h - 1, max(1, radius - 1), inner)
    return img


def shadow():
    """30 x 30: a soft dark border whose alpha falls off outwards; the
    corners are the 15 x 15 quarters, the edges repeat their inner row."""
    img = Image(30, 30)
    for y in range(30):
        for x in range(30):
            d = min(x, y, 29 - x, 29 - y)  # distance from the outer edge
            if d < 9:
                a = (d + 1) / 10.0
                img.px[y * 30 + x] = [0, 0, 0, int(round(90 * a * a))]
    return img


def check(img, rgb, x0, y0, s, width=2.2):
    img.stroke([(x0, y0 + s * .5), (x0 + s * .38, y0 + s * .85), (x0 + s, y0 + s * .1)], width, rgb)


def shield(w, h, rgb, mark=None):
    img = Image(w, h)
    pts = [(w * .5, h * .04), (w * .92, h * .18), (w * .88, h * .6), (w * .5, h * .96), (w * .12, h * .6), (w * .08, h * .18)]
    img.polygon(pts, rgb)
    if mark == "check":
        check(img, WHITE, w * .3, h * .3, w * .4, max(2, w / 10))
    elif mark == "cross":
        img.stroke([(w * .33, h * .33), (w * .67, h * .67)], max(2, w / 10), WHITE)
        img.stroke([(w * .67, h * .33), (w * .33, h * .67)], max(2, w / 10), WHITE)
    return img


def gear(size, rgb):
    img = Image(size, size)
    c = size / 2
    img.disc(c, c, size * .32, rgb)
    for k in range(8):
        a = k * math.pi / 4
        img.stroke([(c, c), (c + math.cos(a) * size * .45, c + math.sin(a) * size * .45)], size * .16, rgb)
    img.disc(c, c, size * .13, WHITE)
    return img


def arrow(size, rgb):
    img = Image(size, size)
    img.polygon([(size * .35, size * .25), (size * .7, size * .5), (size * .35, size * .75)], rgb)
    return img


def band(w, h, top, bottom):
    img = Image(w, h, top + (255,))
    for y in range(h):
        t = y / max(1, h - 1)
        img.rect(0, y, w, y + 1, tuple(int(round(top[i] + (bottom[i] - top[i]) * t)) for i in range(3)))
    return img


def strip(w, h):
    img = band(w, h, (250, 250, 250), (232, 232, 232))
    img.rect(0, h - 1, w, h, (210, 210, 210))
    return img


def tray_icon(rgb, phase=None):
    """A 16 x 16 shield; the animation frames add a moving ring."""
    img = shield(16, 16, rgb)
    if phase is not None:
        img.ring(8, 8, 3 + phase, 1.3, WHITE)
    return img


def loader_frames():
    frames = []
    for k in range(8):
        img = Image(16, 16)
        for j in range(8):
            a = j * math.pi / 4
            shade = 255 - 28 * ((j - k) % 8)
            img.disc(8 + math.cos(a) * 5.5, 8 + math.sin(a) * 5.5, 1.7, (0, max(60, shade * 200 // 255), 0))
        frames.append(img)
    return frames


def pictures():
    """(name, kind, payload, size text)."""
    out = []

    def add_png(name, img, alpha=True):
        out.append((name, "png", png(img, alpha), f"{img.w} x {img.h}" + ("" if alpha else ", no alpha")))

    for name, rgb in (("RoundGray", GREY), ("RoundGreen", GREEN), ("RoundGreen3", (48, 184, 10)), ("RoundRed", RED)):
        add_png(name, badge(rgb))
    add_png("RoundGreen2", badge(GREEN, False), False)
    add_png("RoundRed2", badge(RED, False), False)
    for k, rgb in MODE.items():
        add_png(f"BtnBlockMode{k}", button(138, 32, rgb))
    add_png("BtnUpdate", button(106, 31, (71, 166, 60)))
    for k in ("Blue", "Green", "Red"):
        add_png(f"BtnDlg{k}", button(184, 26, DLG[k]))
    for k in ("Gray", "Silver"):
        add_png(f"BtnDlg{k}", button(80, 26, DLG[k]))
    help_up = Image(19, 19)
    help_up.ring(9.5, 9.5, 9, 1.5, GREY)
    help_up.disc(9.5, 13.5, 1.2, GREY)
    help_up.stroke([(7, 7), (9.5, 5), (12, 7), (9.5, 10)], 1.6, GREY)
    add_png("BtnHelp", help_up)
    help_hot = Image(19, 19)
    help_hot.disc(9.5, 9.5, 9, GREEN)
    help_hot.disc(9.5, 13.5, 1.2, WHITE)
    help_hot.stroke([(7, 7), (9.5, 5), (12, 7), (9.5, 10)], 1.6, WHITE)
    add_png("BtnHelpInv", help_hot)
    add_png("BtnBack_k", band(7, 19, (112, 166, 30), (84, 134, 8)))
    add_png("Edit", frame_picture(149, 21, (190, 190, 190), WHITE))
    add_png("CB_bevel", frame_picture(149, 21, (190, 190, 190), WHITE))
    add_png("Edit2", frame_picture(287, 34, (190, 190, 190), WHITE, 4))
    cb = Image(27, 22, (255, 255, 255, 255))
    cb.rect(0, 0, 1, 22, (190, 190, 190))
    cb.polygon([(9, 9), (18, 9), (13.5, 14)], (110, 110, 110))
    add_png("CB_btn", cb, False)
    add_png("pagestrip", strip(731, 21))
    add_png("shadow", shadow())
    guard = Image(138, 114)
    guard.rounded(0, 0, 138, 114, 6, (245, 245, 245))
    guard.rounded(0, 0, 138, 4, 2, GREEN)
    add_png("guardsquare", guard)
    add_png("guardstamp", shield(22, 22, GREEN, "check"))
    doc = Image(76, 101)
    doc.polygon([(0, 0), (58, 0), (76, 18), (76, 101), (0, 101)], (250, 250, 250))
    doc.polygon([(58, 0), (76, 18), (58, 18)], (210, 210, 210))
    for y in range(30, 90, 12):
        doc.rect(10, y, 66, y + 3, (220, 220, 220))
    doc.polygon([(0, 0), (58, 0), (58, 1), (1, 1), (1, 100), (75, 100), (75, 18), (76, 18), (76, 101), (0, 101)],
                (200, 200, 200))
    add_png("guarddoc", doc)
    add_png("maintop", band(731, 81, (52, 58, 66), TOP_BAND))
    logo = Image(190, 65)
    logo.polygon([(30, 8), (54, 16), (52, 40), (30, 58), (8, 40), (6, 16)], GREEN)
    check(logo, WHITE, 20, 22, 20, 4)
    add_png("mainlogo", logo.opaque_on(WHITE), False)
    add_png("mainstrip", strip(731, 21))
    add_png("mainniz", band(731, 73, (246, 246, 246), (228, 228, 228)))
    ad1 = Image(48, 48)
    ad1.rounded(0, 0, 48, 48, 8, GREEN)
    check(ad1, WHITE, 12, 14, 24, 4)
    add_png("advert1", ad1)
    ad2 = Image(48, 48)
    ad2.rounded(0, 0, 48, 48, 8, MODE[1])
    ad2.ring(24, 24, 13, 3, WHITE)
    add_png("advert2", ad2)
    for name, rgb in (("btnclose", (170, 170, 170)), ("btnclose_k", WHITE)):
        img = Image(16, 16)
        img.stroke([(4, 4), (12, 12)], 2, rgb)
        img.stroke([(12, 4), (4, 12)], 2, rgb)
        add_png(name, img)
    for name, rgb in (("btnmin", (170, 170, 170)), ("btnmin_k", WHITE)):
        img = Image(16, 16)
        img.rect(4, 11, 12, 13, rgb)
        add_png(name, img)
    for k, rgb in MODE.items():
        add_png(f"BtnTools{k}", gear(23, rgb))
        icon = Image(16, 16)
        icon.disc(8, 8, 7, rgb)
        icon.disc(8, 8, 3, WHITE)
        add_png(f"ImgBlockMode{k}", icon)
    add_png("PopupArrow", arrow(16, (90, 90, 90)))
    add_png("PopupArrow_sel", arrow(16, WHITE))
    for name, rgb in (("PopupCheck", (90, 90, 90)), ("PopupCheck_sel", WHITE)):
        img = Image(16, 16)
        check(img, rgb, 3, 3, 10)
        add_png(name, img)
    add_png("DlgBodyStrip", strip(600, 21))
    tile = Image(202, 190)
    tile.rounded(0, 0, 202, 190, 6, (247, 247, 247))
    tile.rounded(0, 0, 202, 5, 2, GREEN)
    add_png("SetBlockAllowed2", tile)
    add_png("SetSignAllowed", shield(32, 32, GREEN, "check"))
    add_png("SetSignBlocked", shield(32, 32, RED, "cross"))
    add_png("SetGuardImg", shield(64, 64, GREEN, "check"))
    add_png("SetGuardImgOff", shield(64, 64, RED, "cross"))
    find = Image(16, 16)
    find.ring(6.5, 6.5, 5, 1.6, (110, 110, 110))
    find.stroke([(10, 10), (14.5, 14.5)], 2.4, (110, 110, 110))
    add_png("ImgFind", find)
    for k in range(4):
        add_png(f"trayanim1_{k + 1}", tray_icon(GREEN, k))
        add_png(f"trayanim2_{k + 1}", tray_icon(GREY, k))
    for name, rgb in (("trayicon1", GREEN), ("trayicon2", GREY)):
        big = shield(32, 32, rgb)
        out.append((name, "ico", ico([tray_icon(rgb), big]), "16 x 16 and 32 x 32 icon"))
    out.append(("loadergif", "gif", gif(loader_frames(), 10), "16 x 16, 8 frames, GIF"))
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    lines = ["// Written by make_art.py: the program's pictures, in RCDATA by name.", ""]
    for name, kind, data, size in pictures():
        file = f"{name}.{kind}"
        with open(os.path.join(folder, file), "wb") as f:
            f.write(data)
        lines.append(f'{name} RCDATA "{file}"')
        print(f"{name:18} {kind:4} {size}")
    with open(os.path.join(folder, "art.rc"), "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
