#!/usr/bin/env python3
"""Exchanges archives between real zip tools and our archiver, in two phases.

Phase 1 runs the Wine program, which extracts every fixture (made by zip,
Python and 7-Zip) into its own folder and writes what failed. Phase 2 extracts
the same archives with unzip or 7zz and compares names and bytes.

Usage: tools_exchange.py WINE_RUN READER_EXE FIXTURES WORKDIR
"""
import json
import os
import shutil
import subprocess
import sys


def winpath(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\")


def tree(root, encoding="utf-8"):
    """Relative file paths (as text, "/" separated) to their bytes."""
    files = {}
    rootb = os.fsencode(root)
    for dirpath, _, names in os.walk(rootb):
        for n in names:
            full = os.path.join(dirpath, n)
            rel = os.path.relpath(full, rootb).replace(b"\\", b"/")
            with open(full, "rb") as f:
                files[rel.decode(encoding, "replace")] = f.read()
    return files


def main():
    wine_run, reader, fixtures, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    ours, ref = os.path.join(work, "ours"), os.path.join(work, "ref")
    os.makedirs(ours)
    os.makedirs(ref)
    with open(os.path.join(fixtures, "manifest.json"), encoding="utf-8") as f:
        manifest = json.load(f)

    jobs = os.path.join(work, "jobs.txt")
    with open(jobs, "w", encoding="utf-8") as f:
        for m in manifest:
            f.write("%s\t%s\t%s\n" % (m["archive"], m["password"], "|".join(m["only"])))
    results = os.path.join(work, "results.txt")
    proc = subprocess.run([wine_run, reader, winpath(fixtures), winpath(ours), winpath(jobs), winpath(results)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if proc.returncode != 0:
        print(proc.stdout.decode(errors="replace"))
        print("reader failed with exit code", proc.returncode)
        return 1

    failures, counts, opened = {}, {}, set()
    with open(results, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[1] == "FAIL":
                failures.setdefault(parts[0], {})[parts[2]] = int(parts[3])
            elif parts[1] == "COUNT":
                counts[parts[0]] = int(parts[2])
            elif parts[1] == "OPEN":
                opened.add(parts[0])

    problems = []
    for m in manifest:
        name = m["archive"]
        archive = os.path.join(fixtures, name)
        target = os.path.join(ours, name)
        if name not in opened:
            problems.append("%s: not opened" % name)
            continue
        got = tree(target)
        fails = failures.get(name, {})
        if m["count"] is not None and counts.get(name) != m["count"]:
            problems.append("%s: %s items found, %s expected" % (name, counts.get(name), m["count"]))
        expected_codes = {k: v for k, v in m["expect"].items() if not k.startswith("=")}
        for item, code in expected_codes.items():
            if fails.get(item.replace("/", "\\")) != code:
                problems.append("%s: %s reported %s, expected code %s" % (name, item, fails.get(item), code))
            if item.split("/")[-1] in got:
                problems.append("%s: failed item %s left a file" % (name, item))
        unexpected = {k: v for k, v in fails.items() if k.replace("\\", "/") not in expected_codes}
        if unexpected:
            problems.append("%s: unexpected failures %s" % (name, unexpected))
        for k, v in m["expect"].items():
            if k.startswith("=") and got.get(k[1:]) != v.encode():
                problems.append("%s: %s holds %r" % (name, k[1:], got.get(k[1:])))

        if not m["ref"]:
            continue
        refdir = os.path.join(ref, name)
        os.makedirs(refdir)
        if m["ref"] == "unzip":
            cmd = ["unzip", "-qq", "-o"] + (["-P", m["password"]] if m["password"] else []) + [archive]
            cmd += m["only"] + ["-d", refdir]
        else:
            cmd = ["7zz", "x", "-y", "-bd", "-o" + refdir] + (["-p" + m["password"]] if m["password"] else [])
            cmd += [archive] + m["only"]
        subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        want = tree(refdir, m["ref_encoding"])
        for item in expected_codes:
            want.pop(item, None)
        renamed = {m["names"].get(k, k): v for k, v in got.items()}
        if set(renamed) != set(want):
            problems.append("%s: names differ: ours only %s, tool only %s" % (
                name, sorted(set(renamed) - set(want))[:5], sorted(set(want) - set(renamed))[:5]))
        for k in set(renamed) & set(want):
            if renamed[k] != want[k]:
                problems.append("%s: %s differs (%d bytes, tool %d)" % (name, k, len(renamed[k]), len(want[k])))

    # Nothing may have been written outside the extraction folders.
    for stray in ("/abs.txt", "/up.txt", "/dotdot.txt", os.path.join(work, "up.txt"), os.path.join(ours, "up.txt"),
                  os.path.join(ours, "dotdot.txt"), os.path.join(fixtures, "up.txt")):
        if os.path.exists(stray):
            problems.append("hostile name escaped to %s" % stray)
    prefix = os.environ.get("WINEPREFIX", "")
    if prefix and os.path.exists(os.path.join(prefix, "drive_c", "drive.txt")):
        problems.append("hostile name escaped to C:\\drive.txt")

    for p in problems:
        print(p)
    print("%d archives, %d problems" % (len(manifest), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
