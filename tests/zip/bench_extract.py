#!/usr/bin/env python3
"""Extraction benchmark: about 100 MB (a few large compressible files and many
small ones) zipped by Info-ZIP zip, extracted by unzip natively and by our
archiver under Wine (zip_bench.exe); prints the best of five runs of each and
their ratio.

It also times the Wine floor: the same files written from a zero buffer with
plain file calls under Wine (zip_bench.exe --floor). Wine looks a new file's
name up case-insensitively, reading the whole folder each time, so creating
many files in one folder costs far more under Wine than natively; the ratio to
the floor shows what the archiver itself adds.

Usage: bench_extract.py [BUILD_DIR]   (default: build/x86_64 of this tree)
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUILD = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build", "x86_64")
BENCH = os.path.join(BUILD, "tests", "zip", "zip_bench.exe")
WINE_RUN = os.path.join(ROOT, "scripts", "wine-run")


def make_data(src):
    rnd = random.Random(1)
    words = [b"alpha", b"beta", b"gamma", b"delta", b"connection", b"blocked", b"allowed", b"rule", b"port"]
    for i in range(4):
        with open(os.path.join(src, "large%d.log" % i), "wb") as f:
            size = 0
            while size < 20_000_000:
                line = b"%08d %s %s %d.%d.%d.%d:%d\n" % (rnd.randrange(10**8), rnd.choice(words), rnd.choice(words),
                                                         rnd.randrange(256), rnd.randrange(256), rnd.randrange(256),
                                                         rnd.randrange(256), rnd.randrange(65536))
                f.write(line)
                size += len(line)
    small = os.path.join(src, "small")
    os.makedirs(small)
    for i in range(2000):
        with open(os.path.join(small, "f%04d.dat" % i), "wb") as f:
            f.write(bytes(rnd.getrandbits(8) for _ in range(2000)) + b"text " * rnd.randrange(200, 2000))


ROUNDS = 5


def measure(work, archive):
    """Best-of-five times: unzip natively, our archiver under Wine (wall and
    inside), and the Wine floor (inside). The archiver and the floor take
    turns, round after round, so that a machine whose load changes weighs
    on both alike."""
    u_out, o_out, f_out = os.path.join(work, "u"), os.path.join(work, "o"), os.path.join(work, "f")

    def run_unzip():
        shutil.rmtree(u_out, ignore_errors=True)
        t = time.perf_counter()
        subprocess.run(["unzip", "-qq", "-o", archive, "-d", u_out], check=True)
        return time.perf_counter() - t

    def run_bench(out, *extra):
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        t = time.perf_counter()
        r = subprocess.run([WINE_RUN, BENCH, "Z:" + archive.replace("/", "\\"), "Z:" + out.replace("/", "\\")]
                           + list(extra), check=True, stdout=subprocess.PIPE)
        return time.perf_counter() - t, float(r.stdout.decode().split()[-1])

    unzip, wall, inside, floor = [], [], [], []
    for _ in range(ROUNDS):
        unzip.append(run_unzip())
        w, i = run_bench(o_out)
        wall.append(w)
        inside.append(i)
        floor.append(run_bench(f_out, "--floor")[1])
    shutil.rmtree(f_out, ignore_errors=True)
    same = subprocess.run(["diff", "-r", "-q", u_out, o_out]).returncode == 0
    return min(unzip), min(wall), min(inside), min(floor), same


def main():
    work = tempfile.mkdtemp(prefix="zipbench")
    try:
        src = os.path.join(work, "src")
        os.makedirs(src)
        make_data(src)
        archives = {}
        for label, members in (("all", ["."]), ("large files only", [f for f in os.listdir(src) if f.startswith("large")]),
                               ("small files only", ["small"])):
            archive = os.path.join(work, "bench%d.zip" % len(archives))
            subprocess.run(["zip", "-q", "-r", archive] + members, cwd=src, check=True)
            archives[label] = archive
        total = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(src) for f in fs)
        print("data %.1f MB in %d files, archive %.1f MB" % (
            total / 1e6, sum(len(fs) for _, _, fs in os.walk(src)), os.path.getsize(archives["all"]) / 1e6))
        for label, archive in archives.items():
            t_unzip, t_ours, t_inner, t_floor, same = measure(work, archive)
            print("%-17s unzip %.3f s; archiver under Wine %.3f s wall, %.3f s inside; ratio %.2f wall, %.2f inside%s" % (
                label + ":", t_unzip, t_ours, t_inner, t_ours / t_unzip, t_inner / t_unzip,
                "" if same else "  OUTPUTS DIFFER"))
            print("%-17s Wine floor (same files, plain writes) %.3f s; archiver inside / floor %.2f" % (
                "", t_floor, t_inner / t_floor))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
