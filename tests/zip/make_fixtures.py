#!/usr/bin/env python3
"""Makes the zip fixtures that the zip tests read, with real zip tools.

Usage: make_fixtures.py OUTDIR

Writes OUTDIR/*.zip and OUTDIR/manifest.json. Each manifest entry names an
archive, the tool whose extraction is the reference ("unzip", "7zz" or none),
the password, the expected outcome of our extraction ("ok" or a native error
code per item) and, where our names differ from the tool's on purpose, a map.
"""
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

OUT = os.path.abspath(sys.argv[1])
SRC = os.path.join(OUT, "src")
ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TZ="UTC")
manifest = []


def run(args, cwd=None, stdin=None, stdout=None):
    subprocess.run(args, cwd=cwd, env=ENV, check=True, stdin=stdin, stdout=stdout or subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def add(name, ref="unzip", password="", expect=None, names=None, ref_encoding="utf-8", only=None, count=None,
        note=""):
    manifest.append({"archive": name, "ref": ref, "password": password, "expect": expect or {},
                     "names": names or {}, "ref_encoding": ref_encoding, "only": only or [], "count": count,
                     "note": note})


def make_sources():
    rnd = random.Random(7)
    os.makedirs(os.path.join(SRC, "docs", "deep"), exist_ok=True)
    files = {
        "readme.txt": b"The quick brown fox jumps over the lazy dog.\n" * 200,
        "empty.bin": b"",
        "random.bin": bytes(rnd.getrandbits(8) for _ in range(150_000)),
        # Larger than the 1 MiB chunk so that reads and inflate passes repeat.
        "big.txt": b"".join(b"line %07d of a compressible file\n" % i for i in range(90_000)),
        "docs/notes.txt": b"notes\r\n" * 1000,
        "docs/deep/tiny.txt": b"x",
    }
    for rel, data in files.items():
        with open(os.path.join(SRC, rel), "wb") as f:
            f.write(data)
    os.utime(os.path.join(SRC, "readme.txt"), (1_600_000_000, 1_600_000_000))
    return list(files)


def python_zip(path, entries, **kw):
    with zipfile.ZipFile(path, "w", **kw) as z:
        for info, data in entries:
            z.writestr(info, data)


def info(name, method=zipfile.ZIP_DEFLATED, system=0, extra=b""):
    zi = zipfile.ZipInfo(name, date_time=(2021, 5, 6, 7, 8, 10))
    zi.compress_type = method
    zi.create_system = system
    zi.extra = extra
    return zi


def main():
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(OUT)
    names = make_sources()
    p = lambda n: os.path.join(OUT, n)

    run(["zip", "-q", "-r", "-X", p("deflate.zip"), "."], cwd=SRC)
    add("deflate.zip", note="Info-ZIP deflate with folders")
    run(["zip", "-q", "-r", "-0", "-X", p("store.zip"), "."], cwd=SRC)
    add("store.zip", note="Info-ZIP stored")
    run(["zip", "-q", "-r", "-X", "-P", "secret", p("crypt.zip"), "."], cwd=SRC)
    add("crypt.zip", password="secret", note="traditional encryption")
    # Written to a pipe, zip cannot seek back: sizes go into data descriptors
    # (flag bit 3) and the password check byte comes from the time.
    with open(p("crypt_dd.zip"), "wb") as f:
        run(["zip", "-q", "-X", "-P", "secret", "-", "readme.txt", "random.bin", "empty.bin"], cwd=SRC, stdout=f)
    add("crypt_dd.zip", password="secret", note="traditional encryption with data descriptors")
    with open(p("stdin64.zip"), "wb") as f:
        seq = subprocess.run(["seq", "1", "100"], stdout=subprocess.PIPE, check=True).stdout
        subprocess.run(["zip", "-q", "-", "-"], input=seq, stdout=f, check=True, env=ENV)
    add("stdin64.zip", note="zip64 records and local zip64 block from a pipe")
    with zipfile.ZipFile(p("force64.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        for n in ("one.txt", "two.txt"):
            with z.open(n, "w", force_zip64=True) as f:
                f.write(n.encode() * 300)
    add("force64.zip", note="Python force_zip64")

    # 70 000 tiny stored entries: zip64 end records by count alone.
    with zipfile.ZipFile(p("many.zip"), "w", zipfile.ZIP_STORED) as z:
        for i in range(70_000):
            z.writestr(info("f/%05d.txt" % i, zipfile.ZIP_STORED, 3), b"%d" % i)
    # Listing all and extracting a few keeps the run short; every entry is
    # still read when the directory loads.
    add("many.zip", ref="7zz", only=["f/00000.txt", "f/65535.txt", "f/69999.txt"], count=70_000,
        note="70000 entries")

    python_zip(p("utf8flag.zip"), [(info("docs/Ünïcödé.txt", system=3), b"flagged utf-8"),
                                   (info("日本語.txt", system=3), b"cjk")])
    add("utf8flag.zip", note="UTF-8 names with bit 11")
    os.makedirs(os.path.join(OUT, "u8"), exist_ok=True)
    with open(os.path.join(OUT, "u8", "café.txt"), "wb") as f:
        f.write(b"utf-8 without flag")
    run(["zip", "-q", "-X", p("utf8noflag.zip"), "café.txt"], cwd=os.path.join(OUT, "u8"))
    shutil.rmtree(os.path.join(OUT, "u8"))
    add("utf8noflag.zip", note="UTF-8 names without bit 11 (Info-ZIP on Linux)")

    # OEM names: cp437 bytes 0x81 (u umlaut) and 0x8A (e grave), made by surgery.
    python_zip(p("oem.zip"), [(info("Xber.txt", system=0), b"oem name")])
    data = open(p("oem.zip"), "rb").read().replace(b"Xber.txt", b"\x81ber.t\x8at")
    open(p("oem.zip"), "wb").write(data)
    add("oem.zip", ref_encoding="latin-1", note="OEM code page names")

    # Unicode name block 0x554E; the byte name is what other tools show.
    uname = "Ωmega_名前.txt"
    u16 = uname.encode("utf-16-le")
    block = struct.pack("<HH4sI", 0x554E, 8 + len(u16), b"NUCX", len(uname)) + u16
    unknown = struct.pack("<HH", 0xCAFE, 5) + b"\x01\x02\x03\x04\x05"
    python_zip(p("ublock.zip"), [(info("_mega___.txt", extra=block), b"unicode block"),
                                 (info("plain.txt", extra=unknown), b"unknown block kept")])
    add("ublock.zip", names={uname: "_mega___.txt"}, note="Unicode name block and an unknown block")
    # A block whose count does not fit its size is ignored.
    bad = struct.pack("<HH4sI", 0x554E, 8 + 4, b"NUCX", 5000) + "ab".encode("utf-16-le")
    python_zip(p("ublock_bad.zip"), [(info("bytes.txt", extra=bad), b"byte name stays")])
    add("ublock_bad.zip")

    # A prefix in front of the archive: offsets not adjusted (cat) and adjusted (zip -A).
    stub = b"MZ" + bytes(random.Random(3).getrandbits(8) for _ in range(4094))
    base = open(p("deflate.zip"), "rb").read()
    open(p("sfx_cat.zip"), "wb").write(stub + base)
    add("sfx_cat.zip", note="prefix, offsets not adjusted")
    shutil.copy(p("sfx_cat.zip"), p("sfx_adj.zip"))
    run(["zip", "-q", "-A", p("sfx_adj.zip")])
    add("sfx_adj.zip", note="prefix, offsets adjusted by zip -A")

    # The directory lists the entries in another order than the file holds
    # them, behind a prefix with offsets not adjusted: the prefix size comes
    # from the smallest offset, not from the first entry's.
    python_zip(p("order.zip"), [(info("first.txt", system=3), b"first in file" * 50),
                                (info("second.txt", system=3), b"second in file" * 50),
                                (info("third.txt", system=3), b"third in file" * 50)])
    data = open(p("order.zip"), "rb").read()
    end = data.rfind(b"PK\x05\x06")
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    records, pos = [], start
    for _ in range(count):
        n, e, c = struct.unpack_from("<HHH", data, pos + 28)
        records.append(data[pos:pos + 46 + n + e + c])
        pos += 46 + n + e + c
    data = data[:start] + b"".join(reversed(records)) + data[pos:]
    open(p("sfx_order.zip"), "wb").write(stub + data)
    os.remove(p("order.zip"))
    add("sfx_order.zip", note="prefix, directory order differs from file order")

    # A valid archive whose first local header carries another time than its
    # directory entry, with a later item of the same name length, CRC, size
    # and time: the offsets are right as they stand, and nothing is shifted.
    twins = os.path.join(OUT, "twins")
    os.makedirs(twins)
    for name, data in (("one.txt", b"twin data\n" * 40), ("two.txt", b"second item\n" * 30),
                       ("thr.txt", b"twin data\n" * 40), ("fou.txt", b"fourth item\n" * 25)):
        with open(os.path.join(twins, name), "wb") as f:
            f.write(data)
        os.utime(os.path.join(twins, name), (1_600_000_000, 1_600_000_000))
    run(["zip", "-q", "-X", p("lh_time.zip"), "one.txt", "two.txt", "thr.txt", "fou.txt"], cwd=twins)
    shutil.rmtree(twins)
    data = bytearray(open(p("lh_time.zip"), "rb").read())
    assert data[:4] == b"PK\x03\x04"
    struct.pack_into("<H", data, 10, struct.unpack_from("<H", data, 10)[0] ^ 0x0021)  # the time, by 66 s
    open(p("lh_time.zip"), "wb").write(data)
    add("lh_time.zip", note="first local header's time differs from its entry")

    # Methods this engine refuses: bzip2 and LZMA give the method error, Deflate64 its own code.
    run(["zip", "-q", "-X", "-Z", "bzip2", p("bzip2.zip"), "readme.txt"], cwd=SRC)
    add("bzip2.zip", expect={"readme.txt": 8})
    run(["7zz", "a", "-tzip", "-mm=LZMA", p("lzma.zip"), "readme.txt"], cwd=SRC)
    add("lzma.zip", ref="7zz", expect={"readme.txt": 8})
    run(["7zz", "a", "-tzip", "-mm=Deflate64", p("deflate64.zip"), "readme.txt", "empty.bin"], cwd=SRC)
    add("deflate64.zip", ref="7zz", expect={"readme.txt": 55})  # 7-Zip stores the empty file

    # Hostile names never leave the target folder; refused ones report code 19.
    python_zip(p("hostile.zip"), [(info("../up.txt", system=3), b"up"),
                                  (info("C:\\drive.txt"), b"drive"),
                                  (info("\\\\srv\\share\\unc.txt"), b"unc"),
                                  (info("a:b.txt"), b"stream"),
                                  (info("/abs.txt", system=3), b"abs"),
                                  (info("ok/../../dotdot.txt", system=3), b"dotdot"),
                                  (info("ok/x:y.txt", system=3), b"ads"),
                                  (info("good.txt", system=3), b"good")])
    add("hostile.zip", ref=None,
        expect={"../up.txt": 19, "ok/../../dotdot.txt": 19, "ok/x:y.txt": 19,
                "=drive.txt": b"drive".decode(), "=unc.txt": "unc", "=b.txt": "stream",
                "=abs.txt": "abs", "=good.txt": "good"})

    # A bomb: 8 MiB of zeros whose entry declares 1000 bytes (CRC of those 1000).
    raw = zlib.compressobj(9, zlib.DEFLATED, -15)
    comp = raw.compress(b"\0" * (8 << 20)) + raw.flush()
    zi = info("bomb.bin", zipfile.ZIP_STORED, 3)
    python_zip(p("bomb.zip"), [(zi, comp)])
    data = bytearray(open(p("bomb.zip"), "rb").read())
    crc = zlib.crc32(b"\0" * 1000)
    for sig, off in ((b"PK\x03\x04", 8), (b"PK\x01\x02", 10)):
        pos = data.find(sig)
        struct.pack_into("<H", data, pos + off, 8)  # method deflate
        struct.pack_into("<I", data, pos + off + 6, crc)
        struct.pack_into("<I", data, pos + off + 14, 1000)
    open(p("bomb.zip"), "wb").write(data)
    add("bomb.zip", ref=None, expect={"bomb.bin": 8})

    # A comment holding a fake end record that fails validation, and trailing data.
    fake = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, 0x7FFFFFFF, 0, 0)
    with zipfile.ZipFile(p("fakeeocd.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(info("inside.txt", system=3), b"true directory")
        z.comment = b"comment " + fake + b" end"
    add("fakeeocd.zip", ref="7zz", note="fake end record inside the comment (unzip itself gives up)")

    with open(p("manifest.json"), "w", encoding="utf-8") as f:
        json.dump(manifest, f, ensure_ascii=False, indent=1)
    shutil.rmtree(SRC)


if __name__ == "__main__":
    main()
