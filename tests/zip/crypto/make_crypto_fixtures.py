#!/usr/bin/env python3
"""Makes the fixtures of the strong-encryption tests.

Usage: make_crypto_fixtures.py OUTDIR

OUTDIR/src/*          the plain files
OUTDIR/*.zip          AES archives made by 7-Zip (and by bsdtar when installed)
OUTDIR/archives.txt   one line per archive: file|password|tool
OUTDIR/stored_inner.zip, stored_inner_cut.zip  a stored zip holding zip archives,
                      whole and without its directory (inner/ holds its items)
OUTDIR/kdf.txt        PBKDF2-HMAC-SHA1 and HMAC-SHA1 values from hashlib, one
                      line each: kind|password hex|salt hex|iterations|length|result hex
"""
import hashlib
import hmac
import os
import random
import shutil
import struct
import subprocess
import sys

OUT = os.path.abspath(sys.argv[1])
SRC = os.path.join(OUT, "src")
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TZ="UTC")


def run(args, cwd):
    subprocess.run(args, cwd=cwd, env=ENV, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(SRC)
    rnd = random.Random(14)
    files = {
        "text.txt": b"".join(b"line %05d of a compressible text\n" % i for i in range(3000)),
        "random.bin": bytes(rnd.getrandbits(8) for _ in range(70_000)),
        "tiny.txt": b"x",
        "empty.txt": b"",
    }
    for name, data in files.items():
        with open(os.path.join(SRC, name), "wb") as f:
            f.write(data)
    names = sorted(files)

    lines = []
    for bits in (128, 192, 256):
        pw = "Pw %d-!x" % bits if bits == 192 else "secret%d" % bits
        run(["7zz", "a", "-tzip", "-mem=AES%d" % bits, "-p" + pw, os.path.join(OUT, "7z_aes%d.zip" % bits)] + names,
            SRC)
        lines.append("7z_aes%d.zip|%s|7zz" % (bits, pw))
    run(["7zz", "a", "-tzip", "-mx=0", "-mem=AES256", "-pstored", os.path.join(OUT, "7z_aes256_stored.zip")] + names,
        SRC)
    lines.append("7z_aes256_stored.zip|stored|7zz")
    if shutil.which("bsdtar"):
        for bits in (128, 256):
            pw = "bsd%d" % bits
            run(["bsdtar", "--format", "zip", "--options", "zip:encryption=aes%d" % bits, "--passphrase", pw, "-cf",
                 os.path.join(OUT, "bsd_aes%d.zip" % bits)] + names, SRC)
            lines.append("bsd_aes%d.zip|%s|bsdtar" % (bits, pw))
    # A stored archive holding zip archives (one first, one as a jar), and
    # the same with its directory cut off: a rebuilt directory must list the
    # outer items only. (A zip item within 64 KiB of the cut end would leave
    # the file ending in that item's own end record, a whole archive behind
    # a prefix: 100 KB of text come after the jar.)
    inner = os.path.join(OUT, "inner")
    os.makedirs(inner)
    run(["zip", "-q", "-X", os.path.join(inner, "inner.zip")] + names, SRC)
    shutil.copy(os.path.join(inner, "inner.zip"), os.path.join(inner, "inner.jar"))
    for name in ("empty.txt", "text.txt", "tiny.txt"):
        shutil.copy(os.path.join(SRC, name), os.path.join(inner, name))
    outer = os.path.join(OUT, "stored_inner.zip")
    run(["zip", "-q", "-0", "-X", outer, "inner.zip", "empty.txt", "inner.jar", "text.txt", "tiny.txt"], inner)
    with open(outer, "rb") as f:
        data = f.read()
    dir_at, = struct.unpack("<I", data[-22 + 16:-22 + 20])
    with open(os.path.join(OUT, "stored_inner_cut.zip"), "wb") as f:
        f.write(data[:dir_at])
    with open(os.path.join(OUT, "archives.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")

    kdf = []
    cases = [
        (b"password", b"salt", 4096, 20),
        (b"passwordPASSWORDpassword", b"saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25),
        # Lengths past 16 bits: nothing may be cut.
        (bytes(rnd.getrandbits(8) for _ in range(70_000)), bytes(rnd.getrandbits(8) for _ in range(66_000)), 3, 41),
        (b"k" * 40_000, b"s" * 8, 2, 66),
    ]
    for pw, salt, it, n in cases:
        kdf.append("pbkdf2|%s|%s|%d|%d|%s" % (pw.hex(), salt.hex(), it, n,
                                              hashlib.pbkdf2_hmac("sha1", pw, salt, it, n).hex()))
    key = bytes(rnd.getrandbits(8) for _ in range(70_000))
    data = bytes(rnd.getrandbits(8) for _ in range(1000))
    kdf.append("hmac|%s|%s|0|20|%s" % (key.hex(), data.hex(), hmac.new(key, data, "sha1").hexdigest()))
    with open(os.path.join(OUT, "kdf.txt"), "w") as f:
        f.write("\n".join(kdf) + "\n")


main()
