#!/usr/bin/env python3
"""Checks the archives our writer makes, and the tool-made archives it changes,
with the real tools: unzip -t, 7zz t, Python's testzip() and bsdtar -t must
pass, and what each of unzip, 7zz, Python and bsdtar extracts must equal the
sources byte for byte. In changed tool archives, every item we did not touch
keeps its name bytes, flags, extra field and data.

Usage: tools_writer_exchange.py WINE_RUN WRITER_EXE WORKDIR
"""
import os
import random
import shutil
import struct
import subprocess
import sys
import zipfile

ENV = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8", TZ="UTC")
# bsdtar comes with libarchive-tools, which not every machine has.
TOOLS = [t for t in ("unzip", "7zz", "bsdtar") if shutil.which(t)]


def winpath(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\")


def run(args, cwd=None, stdout=None):
    return subprocess.run(args, cwd=cwd, env=ENV, stdout=stdout or subprocess.PIPE, stderr=subprocess.STDOUT)


def make_sources(src):
    rnd = random.Random(11)
    files = {
        "readme.txt": b"The quick brown fox jumps over the lazy dog.\n" * 200,
        "random.bin": bytes(rnd.getrandbits(8) for _ in range(200_000)),
        # Over the 1.5 MiB deflate block, so blocks and flushes repeat.
        "big.txt": b"".join(b"line %07d of a compressible file\n" % i for i in range(90_000)),
        "notes.txt": b"notes\r\n" * 1000,
        "Gr\u00fc\u00dfe.txt": "umlauts \u00e4\u00f6\u00fc\n".encode() * 50,
    }
    os.makedirs(src)
    for rel, data in files.items():
        with open(os.path.join(src, rel), "wb") as f:
            f.write(data)
    return files


def run_writer(wine_run, writer, src, arcs, work, jobs):
    """Runs our writer on the jobs (tuples of tab-separated fields); the path of its results, None when it failed."""
    jobs_file, results = os.path.join(work, "jobs.txt"), os.path.join(work, "results.txt")
    with open(jobs_file, "w", encoding="utf-8") as f:
        for j in jobs:
            f.write("\t".join(j) + "\n")
    proc = subprocess.run([wine_run, writer, winpath(src), winpath(arcs), winpath(jobs_file), winpath(results)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if proc.returncode != 0:
        print(proc.stdout.decode(errors="replace"))
        print("writer failed with exit code", proc.returncode)
        return None
    return results


def central_records(path):
    """Raw central directory records: name bytes to (flags, extra, crc, csize, data bytes)."""
    out = {}
    with zipfile.ZipFile(path) as z, open(path, "rb") as f:
        for info in z.infolist():
            raw = info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")
            f.seek(info.header_offset)
            lh = f.read(30)
            n, e = struct.unpack("<HH", lh[26:30])
            lname = f.read(n)
            f.seek(info.header_offset + 30 + n + e)
            data = f.read(info.compress_size)
            # The data descriptor that follows the data of a bit-3 item.
            descriptor = f.read(16) if info.flag_bits & 8 else b""
            out[raw] = (info.flag_bits, info.extra, info.CRC, info.compress_size, data, descriptor, lname)
    return out


def raw_name(info):
    return info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437")


def check_archive(path, want, work, stored=None, password=""):
    """want: name (text) -> bytes, folders end with "/" and map to None.
    stored: name -> the code page its bytes must be in (else UTF-8)."""
    stored = stored or {}
    problems = []
    name = os.path.basename(path)
    pw = {"unzip": ["-P", password], "7zz": ["-p" + password], "bsdtar": ["--passphrase", password]}
    pw = {k: (v if password else []) for k, v in pw.items()}
    for cmd in (["unzip", "-tqq"] + pw["unzip"] + [path], ["7zz", "t", "-bd"] + pw["7zz"] + [path],
                ["bsdtar", "-tf", path]):
        if cmd[0] not in TOOLS:
            continue
        r = run(cmd)
        if r.returncode != 0:
            problems.append("%s: %s failed: %s" % (name, cmd[0], r.stdout.decode(errors="replace")[-300:]))
        elif cmd[0] == "unzip" and r.stdout.strip():
            problems.append("%s: unzip -t warned: %s" % (name, r.stdout.decode(errors="replace")[-300:]))
    with zipfile.ZipFile(path) as z:
        if password:
            z.setpassword(password.encode())
        bad = z.testzip()
        if bad:
            problems.append("%s: testzip failed at %s" % (name, bad))
        # Names compared as the bytes stored, not as decoded text.
        got = {raw_name(i): (None if i.is_dir() else z.read(i)) for i in z.infolist()}
        want_raw = {k.encode(stored.get(k, "utf-8")): v for k, v in want.items()}
        if got != want_raw:
            problems.append("%s: python read differs: %s" % (name, sorted(set(got) ^ set(want_raw))[:5] or "data"))
        for i in z.infolist():
            # Every local header names the item as the directory does.
            with open(path, "rb") as f:
                f.seek(i.header_offset)
                lh = f.read(30)
                lname = f.read(struct.unpack("<H", lh[26:28])[0])
            raw = i.orig_filename.encode("utf-8" if i.flag_bits & 0x800 else "cp437")
            if lname != raw:
                problems.append("%s: local name %r, central %r" % (name, lname, raw))
    for tool in TOOLS:
        out = os.path.join(work, "x_" + tool, name)
        os.makedirs(out)
        cmd = {"unzip": ["unzip", "-qq", "-o"] + pw["unzip"] + [path, "-d", out],
               "7zz": ["7zz", "x", "-y", "-bd", "-o" + out] + pw["7zz"] + [path],
               "bsdtar": ["bsdtar", "-xf", path, "-C", out] + pw["bsdtar"]}[tool]
        run(cmd)
        # Tools turn names that are not plain ASCII into names of their own
        # choosing; those items are found by their bytes.
        extracted = []
        for dirpath, _, fnames in os.walk(out):
            for fn in fnames:
                with open(os.path.join(dirpath, fn), "rb") as f:
                    extracted.append(f.read())
        if sorted(extracted) != sorted(v for v in want.values() if v is not None):
            problems.append("%s: %s extracted other contents" % (name, tool))
        for item, data in want.items():
            if not item.isascii():
                continue
            p = os.path.join(out, item)
            if data is None:
                if not os.path.isdir(p):
                    problems.append("%s: %s made no folder %s" % (name, tool, item))
                continue
            if not os.path.isfile(p):
                problems.append("%s: %s did not extract %s" % (name, tool, item))
                continue
            with open(p, "rb") as f:
                if f.read() != data:
                    problems.append("%s: %s extracted other bytes for %s" % (name, tool, item))
    return problems


def main():
    wine_run, writer, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    src, arcs = os.path.join(work, "src"), os.path.join(work, "archives")
    files = make_sources(src)
    os.makedirs(arcs)
    readme, rnd, big, notes = (files[k] for k in ("readme.txt", "random.bin", "big.txt", "notes.txt"))
    umlaut = "Gr\u00fc\u00dfe.txt"

    jobs, expect = [], {}
    plain = "readme.txt=readme.txt|data/random.bin=random.bin|big.txt=big.txt|empty.txt=|folder/|folder/notes.txt=notes.txt"
    plain_want = {"readme.txt": readme, "data/random.bin": rnd, "big.txt": big, "empty.txt": b"",
                  "folder/": None, "folder/notes.txt": notes}
    for mode in (0, 1, 6, 9):
        jobs.append(("mode%d.zip" % mode, "mode=%d" % mode, plain))
        expect["mode%d.zip" % mode] = plain_want
    jobs.append(("commented.zip", "mode=6,comment=archive comment", "readme.txt=readme.txt"))
    expect["commented.zip"] = {"readme.txt": readme}
    jobs.append(("zip64always.zip", "mode=6,zip64=always", plain))
    expect["zip64always.zip"] = plain_want
    names = "\u65e5\u672c/\u6587\u5b57.txt=notes.txt|%s=%s|caf\u00e9.txt=readme.txt" % (umlaut, umlaut)
    names_want = {"\u65e5\u672c/\u6587\u5b57.txt": notes, umlaut: files[umlaut], "caf\u00e9.txt": readme}
    jobs.append(("names_oem.zip", "mode=6", names))
    jobs.append(("names_ansi.zip", "mode=6,ansi", names))
    jobs.append(("names_unicode.zip", "mode=6,unicode", names))
    for n in ("names_oem.zip", "names_ansi.zip", "names_unicode.zip"):
        expect[n] = names_want
    many = "|".join("m/%05d.txt=" % i for i in range(70_000))
    jobs.append(("many.zip", "mode=6", many))
    expect["many.zip"] = {"m/%05d.txt" % i: b"" for i in range(70_000)}
    # Updated in a second opening: one item replaced, one added.
    jobs.append(("updated.zip", "mode=6", "a.txt=readme.txt|b.bin=random.bin|c.txt=notes.txt"))
    jobs.append(("updated.zip", "open,mode=9", "a.txt=notes.txt|d.txt=big.txt"))
    expect["updated.zip"] = {"a.txt": notes, "b.bin": rnd, "c.txt": notes, "d.txt": big}

    # Traditional encryption, stored and deflated, an empty item included.
    passwords = {}
    for mode in (0, 6):
        n = "crypt%d.zip" % mode
        jobs.append((n, "mode=%d,password=s3cret pass" % mode, plain))
        expect[n] = plain_want
        passwords[n] = "s3cret pass"

    # Deleting, renaming (a folder too), attributes and item comments, on an
    # archive of ours with a prefix-free start and on tool archives below.
    jobs.append(("changed.zip", "mode=6", "a.txt=readme.txt|b.bin=random.bin|c.txt=notes.txt|docs/|docs/a.txt=notes.txt|"
                 "docs/docs/b.txt=readme.txt|olddocs/x.txt=readme.txt"))
    jobs.append(("changed.zip", "open,delete=*.txt,attr=b.bin:20,note=b.bin:a note", ""))
    expect["changed.zip"] = {"b.bin": rnd, "docs/": None}
    jobs.append(("folders.zip", "mode=6", "docs/|docs/a.txt=notes.txt|docs/docs/b.txt=readme.txt|olddocs/x.txt=big.txt"))
    jobs.append(("folders.zip", "open,rename=docs>papers", ""))
    expect["folders.zip"] = {"papers/": None, "papers/a.txt": notes, "papers/papers/b.txt": readme,
                             "olddocs/x.txt": big}
    jobs.append(("renamed.zip", "mode=6", "a.txt=readme.txt|b.txt=notes.txt|c.bin=random.bin"))
    jobs.append(("renamed.zip", "open,rename=b.txt>middle-renamed.txt", ""))
    expect["renamed.zip"] = {"a.txt": readme, "middle-renamed.txt": notes, "c.bin": rnd}

    # Tool-made archives that ours changes: data descriptors from a streaming
    # zip, UTF-8 names without bit 11, a prefix the offsets do not count, 7-Zip.
    tool = {}
    # Through a pipe, so zip cannot seek back and writes data descriptors.
    streamed = run(["zip", "-q", "-", "readme.txt", "notes.txt", "random.bin"], cwd=src).stdout
    with open(os.path.join(arcs, "t_stream.zip"), "wb") as f:
        f.write(streamed)
    tool["t_stream.zip"] = ("readme.txt=big.txt", {"readme.txt": big, "notes.txt": notes, "random.bin": rnd},
                            [b"readme.txt"])
    # A renamed item with a data descriptor keeps it under its new header.
    with open(os.path.join(arcs, "t_stream_renamed.zip"), "wb") as f:
        f.write(streamed)
    tool["t_stream_renamed.zip"] = ("", {"readme.txt": readme, "n.txt": notes, "random.bin": rnd}, [b"notes.txt"])
    run(["zip", "-q", os.path.join(arcs, "t_utf8.zip"), umlaut, "readme.txt"], cwd=src)
    tool["t_utf8.zip"] = ("new.txt=notes.txt", {umlaut: files[umlaut], "readme.txt": readme, "new.txt": notes},
                          [b"new.txt"])
    run(["zip", "-q", os.path.join(work, "plain.zip"), "readme.txt", "notes.txt"], cwd=src)
    with open(os.path.join(arcs, "t_prefix.zip"), "wb") as f:
        f.write(b"MZ" + b"\0" * 998)
        with open(os.path.join(work, "plain.zip"), "rb") as g:
            f.write(g.read())
    tool["t_prefix.zip"] = ("big.txt=big.txt", {"readme.txt": readme, "notes.txt": notes, "big.txt": big},
                            [b"big.txt"])
    run(["7zz", "a", "-tzip", "-bd", os.path.join(arcs, "t_7z.zip"), "readme.txt", "random.bin", "notes.txt"],
        cwd=src)
    tool["t_7z.zip"] = ("random.bin=big.txt", {"readme.txt": readme, "random.bin": big, "notes.txt": notes},
                        [b"random.bin"])
    before = {}
    if not all(i.flag_bits & 8 for i in zipfile.ZipFile(os.path.join(arcs, "t_stream.zip")).infolist()):
        problems_setup = ["t_stream.zip: zip wrote no data descriptors"]
    else:
        problems_setup = []
    for n, (entries, want, changed) in tool.items():
        before[n] = central_records(os.path.join(arcs, n))
        jobs.append((n, "open,mode=6" + (",rename=notes.txt>n.txt" if n == "t_stream_renamed.zip" else ""), entries))
        expect[n] = want

    results = run_writer(wine_run, writer, src, arcs, work, jobs)
    if results is None:
        return 1
    problems = problems_setup
    with open(results, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[1] != "OK":
                problems.append("%s: writer failed: %s" % (parts[0], parts[2:]))
    oem, ansi = {umlaut: "cp437", "caf\u00e9.txt": "cp437"}, {umlaut: "cp1252", "caf\u00e9.txt": "cp1252"}
    stored = {"names_oem.zip": oem, "names_unicode.zip": oem, "names_ansi.zip": ansi}
    for n, want in expect.items():
        problems += check_archive(os.path.join(arcs, n), want, work, stored.get(n), passwords.get(n, ""))

    def raw(path):
        with zipfile.ZipFile(path) as z:
            return {i.orig_filename: i for i in z.infolist()}

    # Names and flags as bytes, not as decoded text.
    for n, flag in (("names_oem.zip", None), ("names_unicode.zip", None)):
        for i in raw(os.path.join(arcs, n)).values():
            if "\u65e5" in i.filename and not i.flag_bits & 0x800:
                problems.append("%s: %s without bit 11" % (n, i.filename))
    for i in raw(os.path.join(arcs, "names_unicode.zip")).values():
        if 0x554E not in [struct.unpack_from("<H", i.extra, k)[0] for k in range(0, len(i.extra) - 3, 1)]:
            problems.append("names_unicode.zip: %s has no 0x554E block" % i.filename)
    with open(os.path.join(arcs, "zip64always.zip"), "rb") as f:
        data = f.read()
    with zipfile.ZipFile(os.path.join(arcs, "zip64always.zip")) as z:
        for i in z.infolist():
            lh = data[i.header_offset:i.header_offset + 30]
            n, e = struct.unpack("<HH", lh[26:30])
            extra = data[i.header_offset + 30 + n:i.header_offset + 30 + n + e]
            if not i.is_dir() and (lh[18:26] != b"\xff" * 8 or extra[:4] != b"\x01\x00\x10\x00"):
                problems.append("zip64always.zip: %s local header has no zip64 sizes" % i.filename)
    for n in passwords:
        for i in raw(os.path.join(arcs, n)).values():
            if not i.is_dir() and not i.flag_bits & 1:
                problems.append("%s: %s is not encrypted" % (n, i.filename))
    with open(os.path.join(arcs, "many.zip"), "rb") as f:
        if b"PK\x06\x06" not in f.read()[-200:]:
            problems.append("many.zip: no zip64 end record")
    for n, (entries, want, changed) in tool.items():
        after = central_records(os.path.join(arcs, n))
        for name_bytes, rec in before[n].items():
            if name_bytes in changed:
                continue
            if after.get(name_bytes) != rec:
                problems.append("%s: untouched item %r changed" % (n, name_bytes))

    for p in problems:
        print(p)
    print("%d archives, %d problems" % (len(expect), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
