#!/usr/bin/env python3
"""The .pro files of the real program, judged by Debian's stella: romforge
--new --pro writes one beside each image of a folder whose database has records
of every controller rule, type and difficulty; `stella -rominfo IMAGE` must then
report each record's name, its type where the record's type stands, and both
controllers. The way back: romforge --import of each .pro must give back the
record's name, type, difficulties, television type and controllers. Skipped,
exit status 77, where stella is not installed.

Usage: stella_pro_test.py ROMFORGE"""

import os
import re
import shutil
import subprocess
import sys
import tempfile


def image(size, seed):
    """An image of size bytes of its own."""
    data = bytearray(size)
    for index in range(size):
        seed = (seed * 1103515245 + 12345) & 0xFFFFFFFF
        data[index] = (seed >> 16) & 0xFF
    return bytes(data)


# Each record: its image's name and size, its fields (the database's order, from
# the type on), the type Stella is to report (None where the record's type does
# not stand), and the controllers of the left and the right port as Stella
# reports them.
FIELDS = ("type", "rate", "ystart", "height", "xstart", "width", "left", "right", "tv",
          "p0", "p1", "p2", "p3", "j0", "j1", "timer")
DEFAULTS = dict(type="2K", rate="60", ystart="38", height="200", xstart="0", width="160",
                left="B", right="B", tv="Color", p0="None", p1="None", p2="None",
                p3="None", j0="0", j1="1", timer="0")
RECORDS = [
    ("Tom.bin", 4096, 'Tom "&" Jerry (1982) (Mattel)',
     dict(type="4K", p0="0", p1="1", j0="None"), "4K", "Paddles", "Joystick"),
    ("warlords.a26", 8192, "Warlords (1981) (Atari)",
     dict(type="F8", p0="1", p1="0", p2="3", p3="2", j0="None", j1="None"), "F8",
     "Paddles", "Paddles"),
    ("Right.BIN", 8192, "Right Paddles",
     dict(type="E0", p2="3", p3="2", j1="None"), "E0", "Joystick", "Paddles"),
    ("Switches.bin", 2048, "Switches and Black and White",
     dict(left="A", right="A", tv="Mono"), "2K", "Joystick", "Joystick"),
    ("Swapped.bin", 16384, "Joysticks Swapped", dict(type="F6", j0="1", j1="0"), "F6",
     "Joystick", "Joystick"),
    ("Right Only.bin", 32768, "Right Difficulty A",
     dict(type="F4SC", right="A"), "F4SC", "Joystick", "Joystick"),
    ("Default Type.bin", 4096, "Default Type on 4 KiB", dict(), None, "Joystick",
     "Joystick"),
    ("Tiger.bin", 8192, "Tigervision", dict(type="3F"), "3F", "Joystick", "Joystick"),
    ("CBS.bin", 12288, "CBS RAM Plus", dict(type="FASC"), "FA", "Joystick", "Joystick"),
    ("Window.bin", 4096, "A Window Stella Has No Key For",
     dict(type="4K", rate="50", height="190", timer="3"), "4K", "Joystick", "Joystick"),
]


def database():
    lines = ["# records of every controller rule, type and difficulty"]
    for name, _, title, fields, _, _, _ in RECORDS:
        values = dict(DEFAULTS, **fields)
        lines += [f"{name};{title};", "".join(values[key] + ";" for key in FIELDS)]
    return "".join(line + "\n" for line in lines).encode("latin-1")


def said(output, label):
    found = re.search(re.escape(label) + r"\s*(.*)", output)
    return found.group(1).strip() if found else "(nothing)"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    romforge = os.path.abspath(sys.argv[1])
    stella = shutil.which("stella")
    if stella is None:
        print("SKIP: stella is not installed (Debian: apt-get install stella), so the "
              ".pro files romforge writes are not held to what it reads of them")
        sys.exit(77)
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        home = os.path.join(scratch, "home")
        os.makedirs(os.path.join(home, ".config"))
        # Headless, and with a settings folder of its own that is thrown away.
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        folder = os.path.join(scratch, "roms")
        os.mkdir(folder)
        with open(os.path.join(folder, "ROMFORGE.CFG"), "wb") as f:
            f.write(database())
        for number, (name, size, *_) in enumerate(RECORDS):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(image(size, number + 1))
        run = subprocess.run([romforge, "--new", "--pro"], cwd=folder, capture_output=True)
        if run.returncode != 0:
            failures.append(f"romforge --new --pro: exit status {run.returncode}: "
                            f"{run.stdout!r} {run.stderr!r}")
        for name, _, title, fields, kind, left, right in RECORDS:
            pro = name.rsplit(".", 1)[0] + ".pro"
            wrong = []
            out = subprocess.run([stella, "-rominfo", os.path.join(folder, name)], env=env,
                                 capture_output=True, timeout=120).stdout.decode("latin-1")
            for what, got, want in (
                    ("name", said(out, "Cart Name:"), title),
                    ("type", said(out, "Bankswitch Type:").split(" ")[0], kind),
                    ("left", said(out, "Controller 0:"), left + " in left port"),
                    ("right", said(out, "Controller 1:"), right + " in right port")):
                if want is not None and got != want:
                    wrong.append(f"stella: {what} {got!r}, not {want!r}")

            # The way back: the record of the .pro, as --import gives it.
            back = subprocess.run([romforge, "--import=" + pro], cwd=folder,
                                  capture_output=True)
            lines = back.stdout.decode("latin-1").splitlines()
            values = dict(DEFAULTS, **fields)
            if kind is None:
                values["type"] = DEFAULTS["type"]
            if len(lines) != 3:
                wrong.append(f"--import gave {back.stdout!r} {back.stderr!r}")
            else:
                got = dict(zip(FIELDS, lines[2].split(";")))
                got["name"] = lines[1].split(";")[1]
                for key in ("name", "type", "left", "right", "tv", "p0", "p1", "p2", "p3",
                            "j0", "j1"):
                    want = title if key == "name" else values[key]
                    if got[key] != want:
                        wrong.append(f"--import: {key} {got[key]!r}, not {want!r}")
            print(f"{name}: " + ("as the record says" if not wrong else "FAIL"))
            for line in wrong:
                print("  " + line)
            if wrong:
                with open(os.path.join(folder, pro), "rb") as f:
                    print(f"  {pro}:\n{f.read().decode('latin-1')}  stella said:\n{out}")
                failures.append(name)
    print(f"{len(RECORDS)} images, {len(failures)} failures")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
