#!/usr/bin/env python3
"""Makes PNG files with the real tools (netpbm's pnmtopng and pamtopng,
ImageMagick) and an independent decode of each with pngtopam -alphapam,
for the image tests to compare against. Also pngtest.png from libpng's
examples, copied without its sBIT chunk (pngtopam would scale its output
down to the significant bits).

With a second argument, pngfix first checks that the committed fixtures
that are meant to be valid are valid.

Usage: make_tool_refs.py OUTDIR [FIXTURES]
"""
import os
import struct
import subprocess
import sys

OUT = sys.argv[1]
W, H = 17, 13


def run(cmd, out_path, stdin_path=None):
    with open(out_path, "wb") as out:
        stdin = open(stdin_path, "rb") if stdin_path else None
        try:
            subprocess.run(cmd, stdin=stdin, stdout=out, stderr=subprocess.DEVNULL, check=True)
        finally:
            if stdin:
                stdin.close()


def sample(x, y, k, maxval):
    return ((x * 31 + y * 17 + k * 59) * 2654435761 >> 9) % (maxval + 1)


def write_pnm(path, magic, channels, maxval):
    with open(path, "wb") as f:
        f.write(b"%s %d %d %d\n" % (magic, W, H, maxval))
        for y in range(H):
            for x in range(W):
                for k in range(channels):
                    v = sample(x, y, k, maxval)
                    f.write(struct.pack(">H", v) if maxval > 255 else bytes([v]))


def write_pam(path, tupltype, channels, maxval):
    with open(path, "wb") as f:
        f.write(b"P7\nWIDTH %d\nHEIGHT %d\nDEPTH %d\nMAXVAL %d\nTUPLTYPE %s\nENDHDR\n" % (W, H, channels, maxval, tupltype))
        for y in range(H):
            for x in range(W):
                for k in range(channels):
                    v = sample(x, y, k, maxval)
                    f.write(struct.pack(">H", v) if maxval > 255 else bytes([v]))


def write_palette_ppm(path, colours):
    with open(path, "wb") as f:
        f.write(b"P6 %d %d 255\n" % (W, H))
        for y in range(H):
            for x in range(W):
                f.write(bytes(colours[(x + 2 * y) % len(colours)]))


def strip_sbit(src, dst):
    data = open(src, "rb").read()
    out, i = bytearray(data[:8]), 8
    while i < len(data):
        n = struct.unpack(">I", data[i:i + 4])[0]
        if data[i + 4:i + 8] != b"sBIT":
            out += data[i:i + 12 + n]
        i += 12 + n
    open(dst, "wb").write(out)


VALID_FIXTURES = ["paeth_ties.png", "gamma_100000.png", "gamma_45455.png", "pal2_two_colours.png", "pal_trns3.png",
                  "grey2_trns_bkgd.png"]


def check_fixtures(folder):
    names = sorted(n for n in os.listdir(folder) if n.startswith("m_") and n.endswith(".png")) + VALID_FIXTURES
    for name in names:
        result = subprocess.run(["pngfix", os.path.join(folder, name)], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, timeout=30)
        if result.returncode != 0:
            sys.exit("pngfix finds %s invalid" % name)


def main():
    if len(sys.argv) > 2:
        check_fixtures(sys.argv[2])
    os.makedirs(OUT, exist_ok=True)
    src = os.path.join(OUT, "src")
    os.makedirs(src, exist_ok=True)
    made = []

    def tool(name, cmd, stdin_path=None):
        path = os.path.join(OUT, name)
        run(cmd, path, stdin_path)
        made.append(name)

    for maxval, depth in ((1, 1), (3, 2), (15, 4), (255, 8), (65535, 16)):
        p = os.path.join(src, "grey%d.pgm" % depth)
        write_pnm(p, b"P5", 1, maxval)
        tool("nm_grey%d.png" % depth, ["pnmtopng"], p)
        tool("nm_grey%d_i.png" % depth, ["pamtopng", "-interlace"], p)
    for maxval, depth in ((255, 8), (65535, 16)):
        p = os.path.join(src, "rgb%d.ppm" % depth)
        write_pnm(p, b"P6", 3, maxval)
        tool("nm_rgb%d.png" % depth, ["pamtopng"], p)
        tool("nm_rgb%d_i.png" % depth, ["pamtopng", "-interlace"], p)
        tool("nm_rgb%d_pnm.png" % depth, ["pnmtopng"], p)  # a palette when the colours fit
        for tupl, ch, kind in ((b"GRAYSCALE_ALPHA", 2, "ga"), (b"RGB_ALPHA", 4, "rgba")):
            q = os.path.join(src, "%s%d.pam" % (kind, depth))
            write_pam(q, tupl, ch, maxval)
            tool("nm_%s%d.png" % (kind, depth), ["pamtopng"], q)
            tool("nm_%s%d_i.png" % (kind, depth), ["pamtopng", "-interlace"], q)
    rgb8 = os.path.join(src, "rgb8.ppm")
    tool("nm_rgb8_gamma045.png", ["pamtopng", "-gamma", "0.45"], rgb8)
    tool("nm_rgb8_gamma1.png", ["pamtopng", "-gamma", "1.0"], rgb8)
    tool("nm_rgb8_background.png", ["pamtopng", "-background", "rgb:10/20/30"], rgb8)
    grey8 = os.path.join(src, "grey8.pgm")
    key = sample(0, 0, 0, 255)
    tool("nm_grey8_transparent.png", ["pamtopng", "-transparent", "rgb:%02x/%02x/%02x" % (key, key, key)], grey8)
    r, g, b = (sample(0, 0, k, 255) for k in range(3))
    tool("nm_rgb8_transparent.png", ["pamtopng", "-transparent", "rgb:%02x/%02x/%02x" % (r, g, b)], rgb8)
    for count, name in ((2, "pal1"), (4, "pal2"), (12, "pal4"), (100, "pal8")):
        p = os.path.join(src, name + ".ppm")
        write_palette_ppm(p, [((i * 53) % 256, (i * 97 + 11) % 256, (i * 151 + 5) % 256) for i in range(count)])
        tool("nm_%s.png" % name, ["pnmtopng"], p)
        tool("nm_%s_i.png" % name, ["pnmtopng", "-interlace"], p)
    im = "convert-im6.q16"
    tool("im_rgba16.png", [im, "-size", "%dx%d" % (W, H), "gradient:red-blue", "(", "+clone", "-rotate", "90",
                           "-resize", "%dx%d!" % (W, H), ")", "-alpha", "off", "-compose", "CopyOpacity",
                           "-composite", "-depth", "16", "PNG64:-"])
    tool("im_palette_trns.png", [im, "-size", "%dx%d" % (W, H), "plasma:fractal", "-seed", "3", "-colors", "8",
                                 "-fill", "none", "-draw", "rectangle 2,2 6,6", "PNG8:-"])
    tool("im_grey_alpha.png", [im, "-size", "%dx%d" % (W, H), "gradient:white-black", "(", "+clone", "-flop", ")",
                               "-alpha", "off", "-compose", "CopyOpacity", "-composite",
                               "-define", "png:color-type=4", "PNG:-"])
    strip_sbit("/usr/share/doc/libpng-dev/examples/pngtest.png", os.path.join(OUT, "pngtest_nosbit.png"))
    made.append("pngtest_nosbit.png")
    for name in made:
        png = os.path.join(OUT, name)
        run(["pngtopam", "-alphapam", png], png + ".pam")
    with open(os.path.join(OUT, "index.txt"), "w") as f:
        for name in made:
            f.write(name + "\n")


if __name__ == "__main__":
    main()
