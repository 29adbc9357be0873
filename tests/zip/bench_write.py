#!/usr/bin/env python3
"""Writing benchmark: the corpus of the extraction benchmark (about 100 MB:
four large log files and 2000 small files in a folder) compressed into a new
archive by zip -r natively and by our archiver's AddFiles under Wine
(zip_write_bench.exe) at modes 1, 6 and 9, with the time and size ratios
(targets: time 1.3x, size 1.01x); the same with AES-256 against 7zz; and one
file of 1 KiB added to the finished archive, with the bytes the archive grew
by (only the item and a new directory should be written). Every archive is
tested by 7zz.

Usage: bench_write.py [BUILD_DIR]   (default: build/x86_64 of this tree)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_extract import ROOT, WINE_RUN, best, make_data  # noqa: E402

BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "x86_64")
BENCH = os.path.join(BUILD, "tests", "zip", "zip_write_bench.exe")


def win(p):
    return "Z:" + p.replace("/", "\\")


def timed(args, cwd=None):
    t = time.perf_counter()
    r = subprocess.run(args, cwd=cwd, check=True, stdout=subprocess.PIPE)
    return time.perf_counter() - t, r.stdout.decode()


def ours(args):
    """Wall time, the program's own time and the bytes written."""
    wall, out = timed([WINE_RUN, BENCH] + args)
    inner, grown = out.split()[-2:]
    return wall, float(inner), int(grown)


def tested(archive, password=None):
    args = ["7zz", "t", "-bd", archive] + (["-p" + password] if password else [])
    return subprocess.run(args, stdout=subprocess.DEVNULL).returncode == 0


def main():
    work = tempfile.mkdtemp(prefix="zipwbench")
    try:
        data = os.path.join(work, "data")
        os.makedirs(data)
        make_data(data)
        files = [os.path.join(root, f) for root, _, names in os.walk(data) for f in names]
        total = sum(os.path.getsize(f) for f in files)
        print("data %.1f MB in %d files" % (total / 1e6, len(files)))
        for mode in (1, 6, 9):
            theirs = os.path.join(work, "zip%d.zip" % mode)
            mine = os.path.join(work, "ours%d.zip" % mode)

            def run_zip():
                if os.path.exists(theirs):
                    os.remove(theirs)
                return timed(["zip", "-q", "-r", "-X", "-%d" % mode, theirs, "."], cwd=data)[0]

            results = []

            def run_ours():
                if os.path.exists(mine):
                    os.remove(mine)
                r = ours(["create", win(data), win(mine), str(mode)])
                results.append(r)
                return r[0]

            t_zip, t_ours = best(run_zip), best(run_ours)
            inner = min(r[1] for r in results)
            print("mode %d: zip -r %.2f s (%.2f MB); ours %.2f s wall, %.2f s inside (%.2f MB); "
                  "time ratio %.2f (wall %.2f), size ratio %.4f%s" % (
                      mode, t_zip, os.path.getsize(theirs) / 1e6, t_ours, inner, os.path.getsize(mine) / 1e6,
                      inner / t_zip, t_ours / t_zip, os.path.getsize(mine) / os.path.getsize(theirs),
                      "" if tested(mine) else "  7zz t FAILED"))

        theirs, mine = os.path.join(work, "7z_aes.zip"), os.path.join(work, "ours_aes.zip")

        def run_7z():
            if os.path.exists(theirs):
                os.remove(theirs)
            return timed(["7zz", "a", "-tzip", "-bd", "-r", "-mx=5", "-mmt=1", "-mem=AES256", "-pbench", theirs, "."],
                         cwd=data)[0]

        results = []

        def run_ours_aes():
            if os.path.exists(mine):
                os.remove(mine)
            r = ours(["create", win(data), win(mine), "6", "bench"])
            results.append(r)
            return r[0]

        t_7z, t_ours = best(run_7z), best(run_ours_aes)
        inner = min(r[1] for r in results)
        print("AES-256: 7zz (one thread) %.2f s; ours %.2f s wall, %.2f s inside; ratio %.2f%s" % (
            t_7z, t_ours, inner, inner / t_7z, "" if tested(mine, "bench") else "  7zz t FAILED"))

        small = os.path.join(work, "small.txt")
        with open(small, "wb") as f:
            f.write(b"k" * 1024)
        base = os.path.join(work, "ours6.zip")
        wall, inner, grown = ours(["append", win(small), win(base)])
        print("1 KiB added to a %.1f MB archive: %.3f s wall, %.3f s inside, archive grew by %d bytes%s" % (
            os.path.getsize(base) / 1e6, wall, inner, grown, "" if tested(base) else "  7zz t FAILED"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
