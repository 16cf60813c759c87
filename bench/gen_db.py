#!/usr/bin/env python3
"""Writes a synthetic ROMFORGE.CFG of N made-up records: unique image names,
varied values, comments and blank lines between records, CR LF line ends.
Usage: gen_db.py N OUTPUT [KIND]. Prints the image name of the last record.
KIND "prefix" names every image with the same four letters (a collection named
by a common prefix); "f-lead" gives every record an F8 or F6 cartridge and
images led by F, so that most lines start with the last key's first letter."""

import random
import sys

WORDS = ["Comet", "Frog", "Laser", "Maze", "Pixel", "Rocket", "Castle", "Jungle",
         "Robot", "Turbo", "Mole", "Star", "Lava", "Crystal", "Ghost", "Harbor"]
TYPES = ["2K", "4K", "E0", "E7", "F6", "F8", "FE", "F4SC", "F6SC", "F8SC", "FASC"]


def record(index, rng, last, kind):
    word = {"prefix": "HARB", "f-lead": "FROG"}.get(kind) or rng.choice(WORDS)[:4].upper()
    stem = f"{word}{index:06d}"
    image = stem + (".BIN" if last else rng.choice([".BIN", ".BIN", ".bin", ".A26"]))
    name = f"{rng.choice(WORDS)} {rng.choice(WORDS)} {index}"
    paddle = rng.choice(["None", "None", "0", "1"])
    second = [rng.choice(["F8", "F6"] if kind == "f-lead" else TYPES), rng.choice(["60", "60", "30", "50"]),
              str(rng.randint(30, 45)), str(rng.randint(180, 210)),
              str(rng.randint(0, 8)), rng.choice(["160", "152"]),
              rng.choice("AB"), rng.choice("AB"), rng.choice(["Color", "Mono"]),
              paddle, rng.choice([paddle, "None"]), "None", "None",
              rng.choice(["0", "None"]), rng.choice(["1", "0", "None"]),
              str(rng.randint(0, 63))]
    lines = []
    if index % 3 == 0:
        lines.append(f"# {name}: checked on real hardware")
    lines += [f"{image};{name};", ";".join(second) + ";"]
    if index % 2 == 0:
        lines.append("")
    return image, lines


def main():
    count, output = int(sys.argv[1]), sys.argv[2]
    kind = sys.argv[3] if len(sys.argv) > 3 else "plain"
    rng = random.Random(2600)
    lines = ["# ROMFORGE.CFG - synthetic benchmark database", ""]
    image = ""
    for index in range(count):
        image, more = record(index, rng, index == count - 1, kind)
        lines += more
    with open(output, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())
    print(image)


if __name__ == "__main__":
    main()
