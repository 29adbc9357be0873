#!/usr/bin/env python3
"""Split sets both ways with the real tools. Ours: split sets of 64 KiB volumes
(numbered extensions and numbered names) must pass 7zz t, and zip -s 0 must
join them into an archive that unzip -t passes and whose items equal the
sources. Theirs: a zip -s 64k set must open in ours (its first volume starts
with the split marker) and every item extract equal to its source; without its
middle volume, exactly the items that need it fail with native error 45.
Both sets, opened by ours and changed in one update (an item deleted, one
renamed, one added), are written again as sets that pass 7zz t and zip -s 0
with unzip -t and hold the changed items.

Usage: tools_volumes_exchange.py WINE_RUN VOLUMES_EXE WORKDIR
"""
import glob
import os
import random
import re
import shutil
import struct
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tools_writer_exchange import run, winpath  # noqa: E402

OPEN_ABORTED = "45"
SET_DAMAGED = "44"


def make_sources(src):
    rnd = random.Random(5)
    files = {
        "random1.bin": bytes(rnd.getrandbits(8) for _ in range(90_000)),
        "text.txt": b"".join(b"line %06d of a text that deflates\n" % i for i in range(6000)),
        "random2.bin": bytes(rnd.getrandbits(8) for _ in range(70_000)),
        "small.txt": b"small\n",
        "empty.txt": b"",
        "random3.bin": bytes(rnd.getrandbits(8) for _ in range(40_000)),
    }
    os.makedirs(src)
    for name, data in files.items():
        with open(os.path.join(src, name), "wb") as f:
            f.write(data)
    return files


def link_lower_case(folder, base, advanced):
    """Linux tools look for base.z01, base.z02 ...: link our volume names."""
    if advanced:
        volumes = sorted(glob.glob(os.path.join(folder, base + "_[0-9][0-9][0-9].zip")))
    else:
        volumes = sorted(glob.glob(os.path.join(folder, base + ".Z[0-9][0-9]")))
    for i, v in enumerate(volumes, 1):
        os.symlink(os.path.basename(v), os.path.join(folder, "%s.z%02d" % (base, i)))
    return volumes


def main():
    wine_run, exe, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    src = os.path.join(work, "src")
    files = make_sources(src)
    problems = []

    # Theirs: a set of 64 KiB volumes, and a copy without its second volume.
    theirs = os.path.join(work, "theirs")
    os.makedirs(theirs)
    r = run(["zip", "-q", "-s", "64k", os.path.join(theirs, "theirs.zip")] + sorted(files), cwd=src)
    if r.returncode:
        print(r.stdout.decode(errors="replace"))
        return 1
    with open(os.path.join(theirs, "theirs.z01"), "rb") as f:
        head = f.read(8)
    if head[:4] != b"PK\x07\x08" or head[4:8] != b"PK\x03\x04":
        problems.append("zip -s: the first volume does not start with the split marker and a local header")
    missing = os.path.join(work, "missing")
    shutil.copytree(theirs, missing)
    os.remove(os.path.join(missing, "theirs.z02"))
    nolast = os.path.join(work, "nolast")
    shutil.copytree(theirs, nolast)
    os.remove(os.path.join(nolast, "theirs.zip"))

    ours = os.path.join(work, "ours")
    os.makedirs(ours)
    jobs = [
        "split\tours.zip\tplain",
        "split\tadv.zip\tadvanced",
        "read\ttheirs\\theirs.zip\tout_theirs",
        "read\ttheirs\\theirs.z01\tout_first",
        "read\ttheirs\\theirs.z02\tout_middle",
        "read\tnolast\\theirs.z01\tout_nolast_first",
        "read\tnolast\\theirs.z02\tout_nolast_middle",
        "each\tmissing\\theirs.zip\t-",
        "update\tupd_ours\\ours.zip\t-",
        "update\tupd_theirs\\theirs.zip\t-",
    ]
    jobs_file = os.path.join(work, "jobs.txt")
    results_file = os.path.join(work, "results.txt")
    # The split jobs take their files from src, the read jobs their sets
    # from the work folder: two runs.
    with open(jobs_file, "w") as f:
        f.write("\n".join(j for j in jobs if j.startswith("split")) + "\n")
    r = run([wine_run, exe, winpath(src), winpath(ours), winpath(jobs_file), winpath(results_file)])
    if r.returncode:
        print(r.stdout.decode(errors="replace"))
        return 1
    # Copies of both sets for the update jobs, taken before any link is made.
    shutil.copytree(ours, os.path.join(work, "upd_ours"))
    shutil.copytree(theirs, os.path.join(work, "upd_theirs"))
    with open(jobs_file, "w") as f:
        f.write("\n".join(j for j in jobs if not j.startswith("split")) + "\n")
    reads_file = os.path.join(work, "reads.txt")
    r = run([wine_run, exe, winpath(work), winpath(work), winpath(jobs_file), winpath(reads_file)])
    if r.returncode:
        print(r.stdout.decode(errors="replace"))
        return 1
    results = open(results_file, encoding="utf-8").read().splitlines()
    results += open(reads_file, encoding="utf-8").read().splitlines()
    refused = [l for l in results if l.startswith("nolast")]
    for line in results:
        if "\tFAIL\t" in line and line not in refused:
            problems.append("ours: " + line)
    # Without the last volume no volume passes for the whole set.
    if len(refused) != 2 or any(l.split("\t")[1:2] != ["FAIL"] or not l.split("\t")[2].startswith(SET_DAMAGED + " ")
                                for l in refused):
        problems.append("without the last volume: %s, expected both refused with 44" % refused)
    for folder in ("out_nolast_first", "out_nolast_middle"):
        path = os.path.join(work, folder)
        if os.path.isdir(path) and os.listdir(path):
            problems.append("without the last volume: %s extracted" % sorted(os.listdir(path)))

    # Ours, checked by the tools.
    for base, advanced in (("ours", False), ("adv", True)):
        problems += check_set(ours, base, files, advanced, min_volumes=2)

    # Both sets changed by ours, checked by the tools.
    changed = dict(files)
    del changed["random2.bin"]
    changed["renamed.txt"] = changed.pop("small.txt")
    changed["added.txt"] = b"added to an opened set\n"
    for folder, base in (("upd_ours", "ours"), ("upd_theirs", "theirs")):
        problems += check_set(os.path.join(work, folder), base, changed)

    # Theirs, read by ours.
    for folder in ("out_theirs", "out_first", "out_middle"):
        out = os.path.join(work, folder)
        for name, data in files.items():
            path = os.path.join(out, name)
            if not os.path.exists(path) or open(path, "rb").read() != data:
                problems.append("theirs, %s: %s extracted wrong" % (folder, name))
    each = [l.split("\t") for l in results if l.startswith("missing")]
    failed = {e[1] for e in each if len(e) == 3 and e[2] != "0"}
    codes = {e[2] for e in each if len(e) == 3 and e[2] != "0"}
    # Which items need the second volume, from the set's own directory.
    need = items_on_volume(os.path.join(theirs, "theirs"), 1)
    if not failed or codes != {OPEN_ABORTED} or failed != need:
        problems.append("missing volume: failed %s with %s, expected %s with 45" % (sorted(failed), codes, sorted(need)))

    for p in problems:
        print("PROBLEM:", p)
    print("volume exchange: %d problems" % len(problems))
    return 1 if problems else 0


def check_set(folder, base, want, advanced=False, min_volumes=0):
    """A set of ours passes 7zz t, and zip -s 0 joins it into an archive that
    unzip -t passes and that holds want."""
    problems = []
    # Ours names its volumes .Z01 ...: a lower-case one is an old volume left.
    for name in os.listdir(folder):
        if name.upper().startswith("FC") or re.fullmatch(re.escape(base) + r"\.z[0-9][0-9]", name):
            problems.append("%s: %s left in the set's folder" % (folder, name))
    volumes = link_lower_case(folder, base, advanced)
    if len(volumes) < min_volumes:
        problems.append("%s: %d volumes before the last" % (base, len(volumes)))
    archive = os.path.join(folder, base + ".zip")
    for v in volumes + [archive]:
        if os.path.getsize(v) > 65536:
            problems.append("%s: %s is larger than the volume size" % (folder, os.path.basename(v)))
    r = run(["7zz", "t", "-bd", archive])
    if r.returncode:
        problems.append("%s: 7zz t failed:\n%s" % (folder, r.stdout.decode(errors="replace")))
    joined = os.path.join(folder, base + "_joined.zip")
    r = run(["zip", "-q", "-s", "0", archive, "--out", joined])
    if r.returncode:
        return problems + ["%s: zip -s 0 failed:\n%s" % (folder, r.stdout.decode(errors="replace"))]
    r = run(["unzip", "-tqq", joined])
    if r.returncode:
        problems.append("%s: unzip -t of the joined archive failed:\n%s" % (folder, r.stdout.decode(errors="replace")))
    with zipfile.ZipFile(joined) as z:
        got = {i.filename: z.read(i) for i in z.infolist()}
    if got != want:
        problems.append("%s: holds %s" % (folder, sorted(got)))
    return problems


def items_on_volume(base, volume):
    """Names of the items whose bytes lie at least partly on volume (0-based)."""
    paths = sorted(glob.glob(base + ".z[0-9][0-9]")) + [base + ".zip"]
    sizes = [os.path.getsize(p) for p in paths]
    starts = [sum(sizes[:i]) for i in range(len(sizes))]
    blob = b"".join(open(p, "rb").read() for p in paths)
    end = blob.rfind(b"PK\x05\x06")
    disk_entries, entries_total, dir_size, dir_offset = struct.unpack("<HHII", blob[end + 8:end + 20])
    dir_disk = struct.unpack("<H", blob[end + 6:end + 8])[0]
    pos = starts[dir_disk] + dir_offset
    names = set()
    for _ in range(entries_total):
        (csize,) = struct.unpack("<I", blob[pos + 20:pos + 24])
        n, e, c, disk = struct.unpack("<HHHH", blob[pos + 28:pos + 36])
        (offset,) = struct.unpack("<I", blob[pos + 42:pos + 46])
        name = blob[pos + 46:pos + 46 + n].decode()
        begin = starts[disk] + offset
        lh_n, lh_e = struct.unpack("<HH", blob[begin + 26:begin + 30])
        last = begin + 30 + lh_n + lh_e + csize - 1
        if csize == 0:
            last = begin + 30 + lh_n + lh_e - 1
        first_vol = max(i for i in range(len(starts)) if starts[i] <= begin)
        last_vol = max(i for i in range(len(starts)) if starts[i] <= last)
        if first_vol <= volume <= last_vol:
            names.add(name)
        pos += 46 + n + e + c
    return names


if __name__ == "__main__":
    sys.exit(main())
