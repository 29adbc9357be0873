#!/usr/bin/env python3
"""Checks, with the real tools, the archives our writer makes from files on
disk, the self-extractors it makes (from its own archives and from the tools'),
and the archives it merges: unzip -t (without a warning about extra bytes),
7zz t, Python's testzip() and bsdtar -t pass, every tool extracts the expected
bytes, and every item taken over from a tool archive keeps its name bytes,
flags, extra field and data.

Usage: tools_sfx_merge_exchange.py WINE_RUN WRITER_EXE WORKDIR
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tools_writer_exchange import central_records, check_archive, make_sources, run, run_writer  # noqa: E402

STUB = b"MZ" + bytes(range(256)) * 12


def main():
    wine_run, writer, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    src, arcs = os.path.join(work, "src"), os.path.join(work, "archives")
    files = make_sources(src)
    os.makedirs(arcs)
    readme, rnd, big, notes = (files[k] for k in ("readme.txt", "random.bin", "big.txt", "notes.txt"))
    with open(os.path.join(src, "stub.bin"), "wb") as f:
        f.write(STUB)
    tree = {"docs/a.txt": b"docs a\n" * 300, "docs/sub/b.txt": b"docs sub b\n" * 100, "docs/c.bin": rnd[:5000],
            "movesrc/m1.txt": b"moved one\n" * 50, "movesrc/deep/m2.txt": b"moved two\n" * 70}
    for rel, data in tree.items():
        os.makedirs(os.path.dirname(os.path.join(src, rel)), exist_ok=True)
        with open(os.path.join(src, rel), "wb") as f:
            f.write(data)

    jobs, expect, must_fail = [], {}, {}
    plain = "readme.txt=readme.txt|data/random.bin=random.bin|empty.txt=|folder/|folder/notes.txt=notes.txt"
    plain_want = {"readme.txt": readme, "data/random.bin": rnd, "empty.txt": b"", "folder/": None,
                  "folder/notes.txt": notes}

    # Files from disk: a mask with a folder and recursion, a move, a refresh.
    jobs.append(("disk.zip", "mode=6,addfiles=docs\\*.txt", ""))
    expect["disk.zip"] = {"docs/a.txt": tree["docs/a.txt"], "docs/sub/b.txt": tree["docs/sub/b.txt"]}
    jobs.append(("moved.zip", "mode=6,move=movesrc\\*.*", ""))
    expect["moved.zip"] = {"movesrc/m1.txt": tree["movesrc/m1.txt"], "movesrc/deep/": None,
                           "movesrc/deep/m2.txt": tree["movesrc/deep/m2.txt"]}

    # Self-extractors from our archives, at creation and afterwards, zip64
    # fields included.
    jobs.append(("made_sfx.exe", "mode=6,stub=stub.bin", plain))
    expect["made_sfx.exe"] = plain_want
    jobs.append(("ours.zip", "mode=6,comment=kept comment", plain))
    jobs.append(("ours.zip", "open,sfx=ours_sfx.exe:stub.bin", ""))
    expect["ours.zip"] = plain_want
    expect["ours_sfx.exe"] = plain_want
    jobs.append(("ours64.zip", "mode=6,zip64=always", plain))
    jobs.append(("ours64.zip", "open,sfx=ours64_sfx.exe:stub.bin", ""))
    expect["ours64_sfx.exe"] = plain_want

    # Tool archives: made by zip (data descriptors through a pipe too), by
    # 7-Zip, and one with a prefix the offsets count (zip -A).
    tool_made = {}
    run(["zip", "-q", os.path.join(arcs, "t_zip.zip"), "readme.txt", "notes.txt", "random.bin"], cwd=src)
    tool_made["t_zip.zip"] = {"readme.txt": readme, "notes.txt": notes, "random.bin": rnd}
    streamed = run(["zip", "-q", "-", "readme.txt", "big.txt"], cwd=src).stdout
    with open(os.path.join(arcs, "t_stream.zip"), "wb") as f:
        f.write(streamed)
    tool_made["t_stream.zip"] = {"readme.txt": readme, "big.txt": big}
    run(["7zz", "a", "-tzip", "-bd", os.path.join(arcs, "t_7z.zip"), "notes.txt", "big.txt"], cwd=src)
    tool_made["t_7z.zip"] = {"notes.txt": notes, "big.txt": big}
    with open(os.path.join(arcs, "t_zipA.zip"), "wb") as f:
        f.write(STUB)
        with open(os.path.join(arcs, "t_zip.zip"), "rb") as g:
            f.write(g.read())
    run(["zip", "-q", "-A", os.path.join(arcs, "t_zipA.zip")])
    with open(os.path.join(arcs, "t_cat.zip"), "wb") as f:
        f.write(STUB)
        with open(os.path.join(arcs, "t_7z.zip"), "rb") as g:
            f.write(g.read())
    before = {n: central_records(os.path.join(arcs, n)) for n in tool_made}

    for n, want in tool_made.items():
        out = n.replace(".zip", "_sfx.exe")
        jobs.append((n, "open,sfx=%s:stub.bin" % out, ""))
        expect[out] = want
    # An archive that already has a stub is refused.
    jobs.append(("t_zipA.zip", "open,sfx=t_zipA_sfx.exe:stub.bin", ""))
    must_fail["t_zipA.zip"] = "already has SFX stub"

    # Merging: tool archives into ours, a self-extractor whose offsets count
    # its stub and one whose offsets do not.
    jobs.append(("merged.zip", "mode=6", "own.txt=notes.txt"))
    jobs.append(("merged.zip", "open,merge=t_zip.zip,merge=t_stream.zip", ""))
    expect["merged.zip"] = {"own.txt": notes, "readme.txt": readme, "notes.txt": notes, "random.bin": rnd,
                            "big.txt": big}
    jobs.append(("merged_sfx.zip", "mode=6", "own.txt=notes.txt"))
    jobs.append(("merged_sfx.zip", "open,merge=t_zipA.zip,merge=t_cat.zip,merge=made_sfx.exe", ""))
    expect["merged_sfx.zip"] = dict(plain_want, **{"own.txt": notes, "readme.txt": readme, "notes.txt": notes,
                                                   "random.bin": rnd, "big.txt": big})

    # Refreshing a tool archive from newer files on disk.
    with open(os.path.join(src, "upd.txt"), "wb") as f:
        f.write(notes)
    run(["zip", "-q", os.path.join(arcs, "t_update.zip"), "readme.txt", "upd.txt"], cwd=src)
    before["t_update.zip"] = central_records(os.path.join(arcs, "t_update.zip"))
    with open(os.path.join(src, "upd.txt"), "ab") as f:
        f.write(b"one more line\r\n")
    later = time.time() + 3600
    os.utime(os.path.join(src, "upd.txt"), (later, later))
    jobs.append(("t_update.zip", "open,update=upd.txt", ""))
    expect["t_update.zip"] = {"readme.txt": readme, "upd.txt": notes + b"one more line\r\n"}

    results = run_writer(wine_run, writer, src, arcs, work, jobs)
    if results is None:
        return 1
    problems = []
    with open(results, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] in must_fail:
                if parts[1] == "OK" or must_fail[parts[0]] not in " ".join(parts[2:]):
                    problems.append("%s: expected to fail with %r, got %s" % (parts[0], must_fail[parts[0]], parts[1:]))
                continue
            if parts[1] != "OK":
                problems.append("%s: writer failed: %s" % (parts[0], parts[2:]))
    if os.path.exists(os.path.join(arcs, "t_zipA_sfx.exe")):
        problems.append("t_zipA_sfx.exe: a refused self-extractor was left behind")
    for rel in ("movesrc/m1.txt", "movesrc/deep/m2.txt", "movesrc/deep"):
        if os.path.exists(os.path.join(src, rel)):
            problems.append("moved.zip: source %s is still there" % rel)
    for n, want in expect.items():
        problems += check_archive(os.path.join(arcs, n), want, work)

    # Every item taken over from a tool archive, into a self-extractor or a
    # merged archive, keeps its records; in the refreshed archive, the item
    # not refreshed does.
    def unchanged(source, target, skip=()):
        after = central_records(os.path.join(arcs, target))
        for name, rec in before[source].items():
            if name not in skip and after.get(name) != rec:
                problems.append("%s: item %r of %s changed" % (target, name, source))

    for n in tool_made:
        unchanged(n, n.replace(".zip", "_sfx.exe"))
    # (readme.txt of t_zip.zip was replaced by the one of t_stream.zip.)
    unchanged("t_zip.zip", "merged.zip", skip=(b"readme.txt",))
    unchanged("t_stream.zip", "merged.zip")
    unchanged("t_update.zip", "t_update.zip", skip=(b"upd.txt",))
    for n in ("ours_sfx.exe", "made_sfx.exe", "t_zip_sfx.exe"):
        with open(os.path.join(arcs, n), "rb") as f:
            if f.read(len(STUB)) != STUB:
                problems.append("%s: does not start with the stub" % n)

    for p in problems:
        print(p)
    print("%d archives, %d problems" % (len(expect), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
