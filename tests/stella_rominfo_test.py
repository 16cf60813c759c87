#!/usr/bin/env python3
"""romforge's MD5 and cartridge type of every image the tests make, held to what
Stella itself says of them: `stella -rominfo IMAGE` prints the image's MD5 and
its bank-switching type, with a * where it read the type from the code.

The MD5s must be the same for every image. The types must be the same wherever
Stella's is one the property file lists, but for the images where Stella is
known to read them otherwise (each case names why). Skipped, exit status 77,
where stella is not installed.

Usage: stella_rominfo_test.py IMAGE_FACTS"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_cases import SIZE_FILES, repeating, rom, with_code  # noqa: E402

E0 = [b"\x8d\xe0\x1f", b"\x8d\xe0\x5f", b"\x8d\xe9\xff", b"\x0c\xe0\x1f", b"\xad\xe0\x1f",
      b"\xad\xe9\xff", b"\xad\xed\xff", b"\xad\xf3\xbf"]
FE = [b"\x20\x00\xd0\xc6\xc5", b"\x20\xc3\xf8\xa5\x82", b"\xd0\xfb\x20\x73\xfe",
      b"\x20\x00\xf0\x84\xd6"]
E7 = [b"\xad\xe2\xff", b"\xad\xe5\xff", b"\xad\xe5\x1f", b"\xad\xe7\x1f", b"\x0c\xe7\x1f",
      b"\x8d\xe7\xff", b"\x8d\xe7\x1f"]
STA_1FF9 = b"\x8d\xf9\x1f"
STA_FFF9 = b"\x8d\xf9\xff"

# Where Stella reads the type otherwise, and the rules of romforge stand.
AT_THE_END = "Stella misses a sequence that ends at the image's last byte"
E7_IN_8K = "Stella calls an 8 KiB image with E7's sequences E7, a type of 16 KiB here"
HALVES = "Stella calls an 8 KiB image of two same halves 4K"
NO_SIZE = "no type has this size, and romforge leaves it to be set by hand"
CARTRIDGE_SIZES = (2048, 4096, 8192, 12288, 16384, 32768)


def placed(image, *pieces):
    """image with each (at, code) of pieces written in."""
    data = bytearray(image)
    for at, code in pieces:
        data[at:at + len(code)] = code
    return bytes(data)


def ram(size):
    return rom(size, True)



def cases():
    """(name, image, why Stella differs or None): the scan's images of the
    end-to-end table, and images that hold each sequence of each type."""
    made = [(f"e2e {name}", image, None if len(image) in CARTRIDGE_SIZES else NO_SIZE)
            for name, image in SIZE_FILES.items()
            if image]  # Stella reads no image of 0 bytes
    made += [(f"{len(image)} bytes", image, NO_SIZE) for image in (rom(65537), rom(4097))]
    made += [(f"E0 {index}", with_code(8192, 1000 + 300 * index, code), None)
             for index, code in enumerate(E0)]
    made += [(f"FE {index}", with_code(8192, 5000 - 300 * index, code), None)
             for index, code in enumerate(FE)]
    made += [(f"E7 {index}", with_code(16384, 9000 + 700 * index, code), None)
             for index, code in enumerate(E7)]
    made += [(f"E7 {index} in 8K", with_code(8192, 3000, code), E7_IN_8K)
             for index, code in enumerate(E7)]
    made += [
        ("FE, one STA $1FF9", placed(rom(8192), (5000, FE[0]), (100, STA_1FF9)), None),
        ("FE, STA $1FF9 and STA $FFF9",
         placed(rom(8192), (5000, FE[0]), (100, STA_1FF9), (200, STA_FFF9)), None),
        ("FE, STA $1FF9 twice",
         placed(rom(8192), (5000, FE[0]), (100, STA_1FF9), (200, STA_1FF9)), None),
        ("FE, STA $FFF9 twice",
         placed(rom(8192), (5000, FE[0]), (100, STA_FFF9), (7000, STA_FFF9)), None),
        ("E0 and FE", placed(rom(8192), (100, E0[0]), (5000, FE[0])), None),
        ("E0 at the start", placed(rom(8192), (0, E0[1])), None),
        ("E0 a byte before the end", placed(rom(8192), (8188, E0[2])), None),
        ("FE a byte before the end", placed(rom(8192), (8186, FE[1])), None),
        ("E7 a byte before the end", placed(rom(16384), (16380, E7[3])), None),
        ("E0 at the end", placed(rom(8192), (8189, E0[0])), AT_THE_END),
        ("FE at the end", placed(rom(8192), (8187, FE[0])), AT_THE_END),
        ("E7 at the end", placed(rom(16384), (16381, E7[0])), AT_THE_END),
        ("E0 with extra RAM", placed(ram(8192), (1000, E0[0])), None),
        ("FE with extra RAM", placed(ram(8192), (1000, FE[0])), None),
        ("E7 with extra RAM", placed(ram(16384), (9000, E7[0])), None),
        # Extra RAM as Stella reads it: each bank's first 128 bytes again.
        ("16K repeating 128 bytes in each bank", repeating(rom(16384)), None),
        ("32K repeating 128 bytes in each bank", repeating(rom(32768)), None),
        ("8K repeating 128 bytes in its first bank only", repeating(rom(8192), 1), None),
        ("16K repeating 128 bytes in all but its last bank", repeating(rom(16384), 3),
         None),
        ("8K repeating 128 bytes but the last", repeating(rom(8192), off=127), None),
        ("8K repeating 128 bytes but the first", repeating(rom(8192), off=0), None),
        ("E0 repeating 128 bytes in each bank", repeating(placed(rom(8192), (1000, E0[0]))),
         None),
        ("8K of two same halves", rom(4096) * 2, HALVES),
        ("8K of two same halves and E0", placed(rom(4096), (100, E0[0])) * 2, HALVES),
    ]
    return made


def stella_says(stella, path, env):
    """Stella's MD5 of the image at path, and its type where it read it from the
    code (else None)."""
    run = subprocess.run([stella, "-rominfo", path], env=env, capture_output=True,
                         timeout=120)
    out = run.stdout.decode("latin-1")
    md5 = re.search(r"Cart MD5:\s+([0-9a-f]{32})", out)
    kind = re.search(r"Bankswitch Type:\s+(\S+)", out)
    if md5 is None or kind is None:
        raise AssertionError(f"stella -rominfo {path} printed no MD5 or type:\n{out}"
                             f"{run.stderr.decode('latin-1')}")
    detected = kind.group(1)
    return md5.group(1), detected[:-1] if detected.endswith("*") else None


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    image_facts = sys.argv[1]
    stella = shutil.which("stella")
    if stella is None:
        print("SKIP: stella is not installed (Debian: apt-get install stella), so "
              "romforge's MD5 and types are not held to its own")
        sys.exit(77)
    listed = subprocess.run([image_facts, "--listed-types"], capture_output=True,
                            check=True, text=True).stdout.split()

    failures = []
    compared = set()
    with tempfile.TemporaryDirectory() as scratch:
        home = os.path.join(scratch, "home")
        os.makedirs(os.path.join(home, ".config"))
        # Headless, and with a settings folder of its own that is thrown away.
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        made = cases()
        paths = []
        for number, (_, image, _) in enumerate(made):
            paths.append(os.path.join(scratch, f"image{number}.bin"))
            with open(paths[-1], "wb") as file:
                file.write(image)
        ours = {}
        facts = subprocess.run([image_facts] + paths, capture_output=True, check=True,
                               text=True).stdout
        for line in facts.splitlines():
            md5, kind, path = line.split(" ", 2)
            ours[path] = md5, kind
        for (name, _, differs), path in zip(made, paths):
            md5, kind = ours[path]
            stella_md5, stella_kind = stella_says(stella, path, env)
            if md5 != stella_md5:
                failures.append(f"{name}: MD5 {md5}, Stella's {stella_md5}")
            if stella_kind is None:
                failures.append(f"{name}: Stella did not read the type from the code")
            elif stella_kind in listed and differs is None:
                compared.add(stella_kind)
                if kind != stella_kind:
                    failures.append(f"{name}: type {kind}, Stella's {stella_kind}")
            print(f"{name}: {md5} {kind}, Stella {stella_kind}"
                  + (f" (not compared: {differs})" if differs else ""))

    # Stella names the 12 KiB type FA, which the property file does not list
    # (it lists FASC); every other listed type must have been compared.
    missed = sorted(set(listed) - compared - {"FASC"})
    if missed:
        failures.append("no image compared the types " + ", ".join(missed))
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(made)} images, {len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
