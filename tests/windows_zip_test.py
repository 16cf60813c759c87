#!/usr/bin/env python3
"""Builds the Windows zip with CPack from a cross build, checks what it holds, and
runs the program from an unpacked copy under wine, as a Windows user would.
Usage: windows_zip_test.py BUILD-WINDOWS-DIR"""

import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

from e2e_test import check, remove, start_wine

BUILD = os.path.abspath(sys.argv[1])
TEXTS = ("ROMFORGE.TXT", "LICENSE.txt", "SAMPLE.CFG")


def main():
    subprocess.run(["cpack", "-G", "ZIP"], cwd=BUILD, check=True, stdout=subprocess.DEVNULL)
    archive = os.path.join(BUILD, "romforge-0.2a-windows.zip")
    with zipfile.ZipFile(archive) as package:
        check("the zip holds", sorted(package.namelist()), sorted(("romforge.exe",) + TEXTS))
        for name in TEXTS:
            text = package.read(name)
            check(f"{name}: every line ends in CR LF",
                  text.count(b"\n") == text.count(b"\r\n") > 0, True)
        guide = package.read(TEXTS[0]).decode("ascii")
        check("the guide tells of the check", "CHECKING A DATABASE" in guide, True)
        check("the guide's loop is cmd.exe's",
              'for %f in (*.bin *.a26) do romforge "%f" <NUL' in guide, True)
        check("the guide fits 79 columns",
              max(len(line) for line in guide.split("\r\n")) <= 79, True)
        for posix in ("Ctrl-Z", "fg", "SIG", "superuser", "/usr", "man romforge",
                      "$ ", "/dev/null"):
            check(f"nothing of POSIX in the guide: {posix}", posix in guide, False)
        check("the license", package.read("LICENSE.txt").startswith(b"MIT License\r\n"),
              True)
        folder = tempfile.mkdtemp(prefix="romforge-zip-")
        package.extractall(folder)
    start_wine(os.path.join(folder, "romforge.exe"))
    try:
        shutil.copy(os.path.join(folder, "SAMPLE.CFG"), os.path.join(folder, "ROMFORGE.CFG"))
        run = subprocess.run(["wine", "romforge.exe", "-a"], cwd=folder,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=120)
        check("exit status of -a", run.returncode, 0)
        check("the sample's files", sorted(n for n in os.listdir(folder) if n.endswith(".VCS")),
              ["COMETRUN.VCS", "MOLEMINE.VCS", "PADDLEPO.VCS", "starfarm.VCS"])
        run = subprocess.run(["wine", "romforge.exe", "--check"], cwd=folder,
                             stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=120)
        check("the check of the sample", run.stdout.splitlines()[-1],
              b"ROMFORGE.CFG: 4 records, 0 errors, 1 warning (1 invalid value)")
    finally:
        subprocess.run(["wineserver", "--kill"])
        remove(os.environ["WINEPREFIX"])
        remove(folder)
    print("1 passed, 0 failed")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except AssertionError as failure:
        print(f"FAIL: {failure}\n0 passed, 1 failed")
        sys.exit(1)
