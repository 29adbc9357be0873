#!/usr/bin/env python3
"""Compares the picture class's PNG decoding under Wine with pngtopam
-alphapam natively on a large photograph-like RGBA image and its Adam7 twin.

Usage: bench_png.py WINE_RUN BENCH_EXE WORKDIR [SIZE]   (SIZE 4096 by default)
"""
import os
import subprocess
import sys
import time

wine_run, bench, work = sys.argv[1:4]
size = int(sys.argv[4]) if len(sys.argv) > 4 else 4096
os.makedirs(work, exist_ok=True)


def make(name, interlace):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        subprocess.run(["convert-im6.q16", "-size", "%dx%d" % (size, size), "gradient:navy-orange",
                        "-attenuate", "0.6", "+noise", "Gaussian",
                        "(", "-size", "%dx%d" % (size, size), "gradient:white-gray20", "-rotate", "90", ")",
                        "-alpha", "off", "-compose", "CopyOpacity", "-composite",
                        "-interlace", "PNG" if interlace else "None", "PNG32:" + path], check=True)
    return path


def native(path):
    best = 1e30
    for _ in range(3):
        start = time.perf_counter()
        subprocess.run(["pngtopam", "-alphapam", path], stdout=subprocess.DEVNULL, check=True)
        best = min(best, (time.perf_counter() - start) * 1000)
    return best


files = [make("bench_plain_%d.png" % size, False), make("bench_adam7_%d.png" % size, True)]
out = subprocess.run([wine_run, bench] + ["Z:" + f for f in files], capture_output=True, text=True, check=True).stdout
ours = {}
for line in out.splitlines():
    name, ms = line.rsplit(" ", 1)
    ours[name[2:]] = float(ms)
for f in files:
    theirs = native(f)
    print("%s: TPNGGraphic %.1f ms, pngtopam %.1f ms, ratio %.2f" % (os.path.basename(f), ours[f], theirs, ours[f] / theirs))
