#!/usr/bin/env python3
"""Makes the font-like archive that the test program carries as its RCDATA
resource "newfonts": a few deflated files at the top of the archive.

Usage: make_font_archive.py OUT.zip
"""
import random
import sys
import zipfile

NAMES = ["RobotoCondensed-Bold.ttf", "RobotoCondensed-Italic.ttf", "NeoSansCyr-Regular.ttf", "NeoSansCyr-Light.ttf"]

rnd = random.Random(11)
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for i, name in enumerate(NAMES):
        # Tables of a font compress only partly: mix runs and noise.
        body = b"".join(bytes([rnd.getrandbits(8)]) * rnd.randint(1, 9) for _ in range(20000 + 7000 * i))
        info = zipfile.ZipInfo(name, date_time=(2019, 3, 4, 5, 6, 8))
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 0
        z.writestr(info, body)
