#!/usr/bin/env python3
"""Our AES items checked by 7-Zip, in two phases.

Phase 1 runs the Wine test program's AesToolsExchange case, which writes AES
archives around our transform. Phase 2 has 7zz test them with the right and a
wrong password and extract every item, compared with the sources.

Usage: aes_tools_check.py WINE_RUN TEST_EXE FIXTURES WORKDIR
"""
import os
import shutil
import subprocess
import sys


def winpath(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\")


def main():
    wine_run, exe, fixtures, work = sys.argv[1:5]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    env = dict(os.environ, VX_ZIP_CRYPTO_OUT=winpath(work), VX_ZIP_CRYPTO_FIXTURES=winpath(fixtures))
    proc = subprocess.run([wine_run, exe, "--gtest_filter=AesToolsExchange.*"], env=env, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT)
    if proc.returncode != 0:
        print(proc.stdout.decode(errors="replace"))
        return 1
    with open(os.path.join(work, "written.txt"), encoding="utf-8") as f:
        written = [line.rstrip("\n").split("|") for line in f if line.strip()]
    if len(written) != 3:
        print("expected three archives, got", written)
        return 1
    tool_env = dict(os.environ, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    failures = []
    for name, password in written:
        path = os.path.join(work, name)
        ok = subprocess.run(["7zz", "t", "-p" + password, path], env=tool_env, capture_output=True)
        if ok.returncode != 0:
            failures.append("%s: 7zz t failed:\n%s" % (name, ok.stdout.decode(errors="replace")))
        bad = subprocess.run(["7zz", "t", "-p" + password + "x", path], env=tool_env, capture_output=True)
        if bad.returncode == 0:
            failures.append("%s: 7zz t passed with a wrong password" % name)
        for item in ("text.txt", "random.bin", "tiny.txt", "empty.txt"):
            got = subprocess.run(["7zz", "e", "-so", "-p" + password, path, item], env=tool_env,
                                 capture_output=True)
            with open(os.path.join(fixtures, "src", item), "rb") as f:
                want = f.read()
            if got.returncode != 0 or got.stdout != want:
                failures.append("%s/%s: 7zz extracted other bytes (rc %d)" % (name, item, got.returncode))
    for f in failures:
        print(f)
    print("%d archives checked, %d failures" % (len(written), len(failures)))
    return 1 if failures else 0


sys.exit(main())
