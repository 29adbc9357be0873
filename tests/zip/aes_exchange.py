#!/usr/bin/env python3
"""Our AES archives checked by the real tools, in two phases.

Phase 1 runs the Wine test program's AesToolsOut case, which writes AES-128,
-192 and -256 archives (stored and deflated, once with zip64 fields on every
item, with an empty item and a folder)
from the crypto fixtures' sources. Phase 2 has `7zz t` test each with the
right password (and fail with a wrong one), and 7zz and bsdtar extract every
item, compared with the sources byte for byte. Every item's headers carry
method 99 and a 0x9901 block, in the local header as in the directory.
Two archives repaired by ours (one damaged item, the directory cut off) must
pass unzip, 7zz, Python and bsdtar, hold the other items as they were and the
damaged one salvaged under the CRC of what its data gives; a stored archive
of zip archives repaired without its directory holds its own items only.

Usage: aes_exchange.py WINE_RUN TEST_EXE CRYPTO_FIXTURES WORKDIR
"""
import os
import shutil
import struct
import subprocess
import sys
import zipfile

ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TZ="UTC")
ITEMS = ("text.txt", "random.bin", "tiny.txt", "empty.txt")


def winpath(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\")


def run(args):
    return subprocess.run(args, env=ENV, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def headers(path):
    """Problems with the AES headers of the items, read as bytes."""
    problems = []
    with zipfile.ZipFile(path) as z, open(path, "rb") as f:
        for info in z.infolist():
            if info.is_dir():
                continue
            f.seek(info.header_offset)
            lh = f.read(30)
            method, = struct.unpack("<H", lh[8:10])
            n, e = struct.unpack("<HH", lh[26:30])
            f.seek(info.header_offset + 30 + n)
            local_extra = f.read(e)
            if method != 99 or info.compress_type != 99 or not info.flag_bits & 1:
                problems.append("%s: %s method %d/%d flags %x" % (path, info.filename, method, info.compress_type,
                                                                   info.flag_bits))
            if b"\x01\x99\x07\x00" not in local_extra or b"\x01\x99\x07\x00" not in info.extra:
                problems.append("%s: %s has no AES block" % (path, info.filename))
    return problems


def check_repaired(work, fixtures):
    """The repaired archives pass every tool, hold the undamaged items as they
    were and the damaged one salvaged (whole to the tools, other bytes)."""
    problems = []
    want = {}
    for item in ("text.txt", "tiny.txt", "empty.txt"):
        with open(os.path.join(fixtures, "src", item), "rb") as f:
            want[item] = f.read()
    for name in ("repaired.zip", "repaired_inplace.zip"):
        path = os.path.join(work, name)
        for cmd in (["unzip", "-tqq", path], ["7zz", "t", "-bd", path], ["bsdtar", "-tf", path]):
            if not shutil.which(cmd[0]):
                continue
            r = run(cmd)
            if r.returncode != 0 or (cmd[0] == "unzip" and r.stdout.strip()):
                problems.append("%s: %s: %s" % (name, cmd[0], r.stdout.decode(errors="replace")[-300:]))
        with zipfile.ZipFile(path) as z:
            if z.testzip():
                problems.append("%s: testzip failed" % name)
            got = {i.filename: z.read(i) for i in z.infolist() if not i.is_dir()}
            salvaged = got.pop("random.bin", None)
            with open(os.path.join(fixtures, "src", "random.bin"), "rb") as f:
                if salvaged is None or salvaged == f.read():
                    problems.append("%s: random.bin not salvaged" % name)
            if got != want or [i.filename for i in z.infolist() if i.is_dir()] != ["folder/"]:
                problems.append("%s: holds %s" % (name, sorted(i.filename for i in z.infolist())))
        for item, data in want.items():
            got = subprocess.run(["7zz", "e", "-so", path, item], env=ENV, capture_output=True).stdout
            if got != data:
                problems.append("%s/%s: 7zz extracted other bytes" % (name, item))
            if shutil.which("bsdtar"):
                got = subprocess.run(["bsdtar", "-xOf", path, item], env=ENV, capture_output=True).stdout
                if got != data:
                    problems.append("%s/%s: bsdtar extracted other bytes" % (name, item))
            got = subprocess.run(["unzip", "-p", path, item], env=ENV, capture_output=True).stdout
            if got != data:
                problems.append("%s/%s: unzip extracted other bytes" % (name, item))
    return problems


def check_repaired_inner(work, fixtures):
    """A stored archive of zip archives, repaired from its local headers,
    holds the outer items only and passes the tools."""
    path = os.path.join(work, "repaired_inner.zip")
    problems = []
    for cmd in (["unzip", "-tqq", path], ["7zz", "t", "-bd", path]):
        r = run(cmd)
        if r.returncode != 0 or (cmd[0] == "unzip" and r.stdout.strip()):
            problems.append("repaired_inner.zip: %s: %s" % (cmd[0], r.stdout.decode(errors="replace")[-300:]))
    with zipfile.ZipFile(path) as z:
        names = [i.filename for i in z.infolist()]
        want = ["inner.zip", "empty.txt", "inner.jar", "text.txt", "tiny.txt"]
        if names != want:
            problems.append("repaired_inner.zip holds %s" % names)
        for name in want:
            with open(os.path.join(fixtures, "inner", name), "rb") as f:
                if name in names and z.read(name) != f.read():
                    problems.append("repaired_inner.zip/%s: other bytes" % name)
    return problems


def main():
    wine_run, exe, fixtures, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, VX_ZIP_AES_OUT=winpath(work), VX_ZIP_CRYPTO_FIXTURES=winpath(fixtures))
    proc = subprocess.run([wine_run, exe, "--gtest_filter=AesToolsOut.*"], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    out = proc.stdout.decode(errors="replace")
    if proc.returncode != 0 or "1 test" not in out or "SKIPPED" in out:
        print(out)
        print("the writer case failed or did not run")
        return 1
    with open(os.path.join(work, "written.txt"), encoding="utf-8") as f:
        written = [line.rstrip("\n").split("|") for line in f if line.strip()]
    problems = []
    if len(written) != 12:
        problems.append("expected twelve archives, got %d" % len(written))
    bsdtar = shutil.which("bsdtar")
    for name, password in written:
        path = os.path.join(work, name)
        problems += headers(path)
        r = run(["7zz", "t", "-bd", "-p" + password, path])
        if r.returncode != 0:
            problems.append("%s: 7zz t failed: %s" % (name, r.stdout.decode(errors="replace")[-400:]))
        if run(["7zz", "t", "-bd", "-p" + password + "x", path]).returncode == 0:
            problems.append("%s: 7zz t passed with a wrong password" % name)
        if bsdtar:
            listing = run(["bsdtar", "-tf", path, "--passphrase", password])
            if listing.returncode != 0 or "folder/" not in listing.stdout.decode(errors="replace"):
                problems.append("%s: bsdtar -t failed" % name)
        for item in ITEMS:
            with open(os.path.join(fixtures, "src", item), "rb") as f:
                want = f.read()
            got = subprocess.run(["7zz", "e", "-so", "-p" + password, path, item], env=ENV, capture_output=True)
            if got.returncode != 0 or got.stdout != want:
                problems.append("%s/%s: 7zz extracted other bytes (rc %d)" % (name, item, got.returncode))
            if bsdtar:
                got = subprocess.run(["bsdtar", "-xOf", path, "--passphrase", password, item], env=ENV,
                                     capture_output=True)
                if got.returncode != 0 or got.stdout != want:
                    problems.append("%s/%s: bsdtar extracted other bytes (rc %d): %s" %
                                    (name, item, got.returncode, got.stderr.decode(errors="replace")[-200:]))
    problems += check_repaired(work, fixtures)
    problems += check_repaired_inner(work, fixtures)
    for p in problems:
        print(p)
    print("%d archives checked by %s, %d problems" % (len(written), "7zz and bsdtar" if bsdtar else "7zz",
                                                    len(problems)))
    return 1 if problems else 0


sys.exit(main())
