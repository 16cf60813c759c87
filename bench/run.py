#!/usr/bin/env python3
"""Measures romforge against the floors of its work, side by side in one run, and
writes the table to bench-results.md beside the program (bench/results.md holds
the published one: pass --output to write there).

  batch into an empty folder (20,000 records)  vs  floor_create (open, write, close)
  update of those 20,000 files, none changed   vs  cat of the files
  batch over existing files (5,000, all Y)     vs  floor_replace (temp, write, close, rename)
  lookup of the last of 200,000 records        vs  wc -l of the database, also where
                                                   every image shares the key's first
                                                   letters, and where most lines start
                                                   with the key's first letter
  check of the 200,000 records, one processor  vs  grep -i -m1 -F for the last one's line
  start-up, one file from a 3-record database  vs  floor_create of that one file
  peak memory of the lookup, 200,000 records   vs  the same on 3 records
  scan of 20,000 images of 4 KiB, no database  vs  cat of the same images
  scan of 20,000 images, each looked up in a   vs  md5sum of the same images,
  list of Stella's of 3,600 records                both on one processor
  import of that list of 3,600 records         vs  wc -l of it, both on one processor
  update of 20,000 images' right .pro files    vs  md5sum of the images, then cat of
                                                   the .pro files, on one processor
  the same with a -listrominfo table of 3,637  vs  the same
  import of that table from standard input     vs  wc -l of it, on one processor
  check and scan of 20,000 pairs of names that vs  ten times the same over a tenth of it
  differ only in case
  import of one Stella record of 160,000 keys  vs  ten imports of one of 16,000 keys,
                                                   both on one processor

Each time is the median of several runs; the contenders take turns, so a noisy
moment of the machine hits both alike.
Usage: run.py [--romforge PATH] [--quick] [--output FILE]"""

import argparse
import datetime
import hashlib
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def spawn(argv, cwd, stdin_path=None):
    """Runs argv in cwd with standard output to /dev/null; returns (seconds,
    exit status)."""
    stdin = os.open(stdin_path or os.devnull, os.O_RDONLY)
    null = os.open(os.devnull, os.O_WRONLY)
    old = os.getcwd()
    os.chdir(cwd)
    try:
        start = time.perf_counter()
        pid = os.posix_spawn(argv[0], argv, os.environ,
                             file_actions=[(os.POSIX_SPAWN_DUP2, stdin, 0),
                                           (os.POSIX_SPAWN_DUP2, null, 1)])
        _, status = os.waitpid(pid, 0)
        seconds = time.perf_counter() - start
    finally:
        os.chdir(old)
        os.close(stdin)
        os.close(null)
    return seconds, os.waitstatus_to_exitcode(status)


def images_of(database):
    """The image of every record of a database gen_db.py wrote: the first field
    of every other data line."""
    with open(database, "rb") as f:
        data = [line for line in f.read().decode().splitlines()
                if line.strip() and not line.lstrip().startswith("#")]
    return [line.split(";")[0] for line in data[0::2]]


def write_pack(path, directory, names):
    with open(path, "wb") as pack:
        for name in names:
            with open(os.path.join(directory, name), "rb") as f:
                data = f.read()
            pack.write(name.encode() + b"\0" + str(len(data)).encode() + b"\n" + data)


def created_names(romforge, directory):
    """Runs romforge -a once in directory; the files it reports, in order."""
    out = subprocess.run([romforge, "-a"], cwd=directory, stdout=subprocess.PIPE,
                         stdin=subprocess.DEVNULL, check=True).stdout.decode()
    return re.findall(r"VCS file '([^']*)' was created", out)


def same_tree(left, right):
    names = sorted(os.listdir(left))
    if names != sorted(os.listdir(right)):
        return False
    for name in names:
        with open(os.path.join(left, name), "rb") as a, open(os.path.join(right, name), "rb") as b:
            if a.read() != b.read():
                return False
    return True


def write_stella_list(path, md5s, rng):
    """A properties file of later Stella releases, in the earlier spelling of the
    keys, one record for each MD5, made up but shaped as Stella's own: a name,
    a maker and a model number each, and now and then a note, a type, a display
    format, paddles and the picture's start and height."""
    makers = ["Atari", "Activision", "Parker Brothers", "Imagic", "CBS Electronics",
              "Coleco", "Mattel", "US Games", "Spectravideo", "Homebrew"]
    words = ["Space", "River", "Castle", "Laser", "Frog", "Jungle", "Star", "Maze"]
    lines = ["; Stella properties, made up for the benchmark", ""]
    for index, md5 in enumerate(md5s):
        lines += [f'"Cartridge.MD5" "{md5}"',
                  f'"Cartridge.Manufacturer" "{rng.choice(makers)}"',
                  f'"Cartridge.ModelNo" "CX{rng.randint(2600, 2699)}"',
                  f'"Cartridge.Name" "{rng.choice(words)} {rng.choice(words)} {index} '
                  f'({rng.randint(1977, 1989)}) ({rng.choice(makers)})"']
        for chance, line in ((0.3, '"Cartridge.Note" "Uses the paddle controllers"'),
                             (0.15, f'"Cartridge.Type" "{rng.choice(["F8", "F6", "E0", "AR"])}"'),
                             (0.05, '"Controller.Left" "PADDLES"'),
                             (0.2, '"Display.Format" "PAL"'),
                             (0.4, f'"Display.YStart" "{rng.randint(20, 50)}"'),
                             (0.4, f'"Display.Height" "{rng.randint(180, 230)}"')):
            if rng.random() < chance:
                lines.append(line)
        lines += ['""', ""]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


LISTROMINFO_KEYS = [
    "Cart_MD5", "Cart_Name", "Cart_Manufacturer", "Cart_ModelNo", "Cart_Note",
    "Cart_Rarity", "Cart_Sound", "Cart_StartBank", "Cart_Type", "Cart_Highscore",
    "Cart_Url", "Console_LeftDiff", "Console_RightDiff", "Console_TVType",
    "Console_SwapPorts", "Controller_Left", "Controller_Left1", "Controller_Left2",
    "Controller_Right", "Controller_Right1", "Controller_Right2",
    "Controller_SwapPaddles", "Controller_PaddlesXCenter", "Controller_PaddlesYCenter",
    "Controller_MouseAxis", "Display_Format", "Display_VCenter", "Display_Phosphor",
    "Display_PPBlend"]


def write_listrominfo(path, md5s, rng):
    """A table shaped as `stella -listrominfo` prints one, made up: its header,
    then one line of every key's value for each MD5, defaults spelt out."""
    makers = ["Atari", "Activision", "Parker Brothers", "Imagic", "CBS Electronics",
              "Coleco", "Mattel", "US Games", "Spectravideo", "Homebrew"]
    words = ["Space", "River", "Castle", "Laser", "Frog", "Jungle", "Star", "Maze"]
    lines = ["|".join(LISTROMINFO_KEYS)]
    for index, md5 in enumerate(md5s):
        maker = rng.choice(makers)
        row = dict(Cart_MD5=md5, Cart_Manufacturer=maker,
                   Cart_Name=f"{rng.choice(words)} {rng.choice(words)} {index} "
                             f"({rng.randint(1977, 1989)}) ({maker})",
                   Cart_ModelNo=f"CX{rng.randint(2600, 2699)}",
                   Cart_Note="Uses the paddle controllers" if rng.random() < 0.1 else "",
                   Cart_Rarity=rng.choice(["", "Common", "Rare", "Hack"]),
                   Cart_Sound="MONO", Cart_StartBank="AUTO",
                   Cart_Type=rng.choice(["F8", "F6", "E0"]) if rng.random() < 0.01 else "AUTO",
                   Console_LeftDiff="B", Console_RightDiff="B", Console_TVType="COLOR",
                   Console_SwapPorts="NO",
                   Controller_Left="PADDLES" if rng.random() < 0.05 else "AUTO",
                   Controller_Right="AUTO", Controller_SwapPaddles="NO",
                   Controller_PaddlesXCenter="12", Controller_PaddlesYCenter="12",
                   Controller_MouseAxis="AUTO",
                   Display_Format="PAL" if rng.random() < 0.2 else "AUTO",
                   Display_VCenter="0", Display_Phosphor="NO", Display_PPBlend="0")
        lines.append("|".join(row.get(key, "") for key in LISTROMINFO_KEYS))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def compare(runs, contenders):
    """contenders: (prepare(), argv, cwd, stdin) for romforge and for its floor,
    argv a list of commands run one after the other where it is a tuple;
    returns the median seconds of each."""
    times = ([], [])
    for _ in range(runs):
        for index, (prepare, argv, cwd, stdin) in enumerate(contenders):
            prepare()
            seconds = 0
            for command in argv if isinstance(argv, tuple) else (argv,):
                spent, status = spawn(command, cwd, stdin)
                if status != 0:
                    sys.exit(f"{command[0]} failed with status {status}")
                seconds += spent
            times[index].append(seconds)
    return statistics.median(times[0]), statistics.median(times[1])


def fresh(directory, files=()):
    def prepare():
        shutil.rmtree(directory, ignore_errors=True)
        os.mkdir(directory)
        for source in files:
            shutil.copy(source, directory)
    return prepare


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--romforge", default=os.path.join(HERE, "..", "build", "romforge"))
    parser.add_argument("--quick", action="store_true", help="tiny sizes, one run")
    parser.add_argument("--output", help="where the table goes (default: "
                        "bench-results.md beside the program)")
    args = parser.parse_args()
    romforge = os.path.abspath(args.romforge)
    if args.output is None:
        args.output = os.path.join(os.path.dirname(romforge), "bench-results.md")
    sizes = (200, 50, 2000) if args.quick else (20000, 5000, 200000)
    runs = (1, 1, 1) if args.quick else (7, 11, 31)

    work = tempfile.mkdtemp(prefix="romforge-bench-")
    try:
        for floor in ("floor_create", "floor_replace", "peak_rss"):
            subprocess.run(["cc", "-O2", "-o", os.path.join(work, floor),
                            os.path.join(HERE, floor + ".c")], check=True)
        create, replace = os.path.join(work, "floor_create"), os.path.join(work, "floor_replace")
        peak_rss = os.path.join(work, "peak_rss")

        def peak_kib(argv, cwd):
            run = subprocess.run([peak_rss, *argv], cwd=cwd, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
            return int(run.stderr.decode().split()[-1])
        rows = []

        def database(count, name, kind="plain"):
            directory = os.path.join(work, name)
            os.mkdir(directory)
            path = os.path.join(directory, "ROMFORGE.CFG")
            last = subprocess.run([sys.executable, os.path.join(HERE, "gen_db.py"),
                                   str(count), path, kind], check=True,
                                  stdout=subprocess.PIPE)
            return path, last.stdout.decode().strip()

        # Batch into an empty folder.
        db, _ = database(sizes[0], "db-batch")
        reference = os.path.dirname(db)
        names = created_names(romforge, reference)
        write_pack(os.path.join(work, "batch.pack"), reference, names)
        ours, theirs = os.path.join(work, "ours"), os.path.join(work, "theirs")
        fresh(ours, [db])(), spawn([romforge, "-a"], ours)
        fresh(theirs, [db])(), spawn([create, os.path.join(work, "batch.pack")], theirs)
        if not same_tree(ours, theirs):
            sys.exit("floor_create did not write the same files as romforge")
        a, b = compare(runs[0], [(fresh(ours, [db]), [romforge, "-a"], ours, None),
                                 (fresh(theirs, [db]), [create, os.path.join(work, "batch.pack")],
                                  theirs, None)])
        rows.append((f"batch into an empty folder, {sizes[0]:,} records", a, b, 1.10))

        # An update where nothing changed reads every file and writes none: a
        # rerun is about the images in the folder, so each record's is there.
        for image in images_of(db):
            open(os.path.join(reference, image), "wb").close()
        a, b = compare(runs[0], [(lambda: None, [romforge, "--update"], reference, None),
                                 (lambda: None, [shutil.which("cat"), *names], reference,
                                  None)])
        rows.append((f"update of {sizes[0]:,} unchanged files (cat)", a, b, 1.5))

        # Batch over existing files, every question answered Y.
        db, _ = database(sizes[1], "db-replace")
        reference = os.path.dirname(db)
        names = created_names(romforge, reference)
        write_pack(os.path.join(work, "replace.pack"), reference, names)
        answers = os.path.join(work, "answers")
        with open(answers, "wb") as f:
            f.write(b"Y" * len(names))
        old = [os.path.join(reference, name) for name in names]
        a, b = compare(runs[0], [(fresh(ours, [db, *old]), [romforge, "-a"], ours, answers),
                                 (fresh(theirs, [db, *old]),
                                  [replace, os.path.join(work, "replace.pack")], theirs, None)])
        rows.append((f"batch over existing files, {sizes[1]:,} records", a, b, 1.10))

        # Lookup of the last record, and start-up on a tiny database.
        big, last = database(sizes[2], "db-lookup")
        stem = last.split(".")[0]
        grep = shutil.which("grep")
        lookup_dir = os.path.dirname(big)
        output = os.path.join(lookup_dir, stem + ".VCS")
        remove_output = lambda: os.path.exists(output) and os.unlink(output)
        a, b = compare(runs[1], [(remove_output, [romforge, stem], lookup_dir, None),
                                 (lambda: None, [shutil.which("wc"), "-l", big],
                                  lookup_dir, None)])
        rows.append((f"lookup, last of {sizes[2]:,} records (wc -l)", a, b, 2.0))
        for kind, what in (("prefix", "every image led by the key's letters"),
                           ("f-lead", "most lines led by the key's first letter")):
            other, other_last = database(sizes[2], "db-" + kind, kind)
            other_stem = other_last.split(".")[0]
            other_dir = os.path.dirname(other)
            other_output = os.path.join(other_dir, other_stem + ".VCS")
            a, b = compare(runs[1], [
                (lambda o=other_output: os.path.exists(o) and os.unlink(o),
                 [romforge, other_stem], other_dir, None),
                (lambda: None, [shutil.which("wc"), "-l", other], other_dir, None)])
            rows.append((f"lookup, {what} (wc -l)", a, b, 2.0))
        # The check reads and judges every record, on one processor as grep; it
        # exits 0 as the generated records hold warnings only.
        one = [shutil.which("taskset"), "-c", str(min(os.sched_getaffinity(0)))]
        a, b = compare(runs[1], [(lambda: None, [*one, romforge, "--check"], lookup_dir, None),
                                 (lambda: None, [*one, grep, "-i", "-m1", "-F", last + ";", big],
                                  lookup_dir, None)])
        rows.append((f"check of {sizes[2]:,} records, one processor (grep)", a, b, 5.0))

        small, _ = database(3, "db-small")
        small_dir = os.path.dirname(small)
        with open(small, "rb") as f:
            first = re.search(rb"\n([A-Z]+\d+)\.[A-Za-z0-9]+;", f.read()).group(1).decode()
        single = os.path.join(small_dir, first + ".VCS")
        remove_single = lambda: os.path.exists(single) and os.unlink(single)
        spawn([romforge, first], small_dir)
        write_pack(os.path.join(work, "single.pack"), small_dir, [first + ".VCS"])
        a, b = compare(runs[2], [(remove_single, [romforge, first], small_dir, None),
                                 (remove_single, [create, os.path.join(work, "single.pack")],
                                  small_dir, None)])
        rows.append(("start-up, one file from 3 records", a, b, 1.10))

        # Peak memory: the lookup streams the database, so its size must not show.
        remove_output()
        big_kb = peak_kib([romforge, stem], lookup_dir)
        remove_single()
        small_kb = peak_kib([romforge, first], small_dir)
        # It may grow by 256 KiB at most.
        rows.append((f"peak memory of the lookup, {sizes[2]:,} vs 3 records",
                     big_kb, small_kb, (small_kb + 256) / small_kb))

        # The scan of a folder of images that no database knows: each is read.
        images = os.path.join(work, "images")
        os.mkdir(images)
        image = os.urandom(4096)
        image_names = [f"R{index:05d}.bin" for index in range(sizes[0])]
        for name in image_names:
            with open(os.path.join(images, name), "wb") as f:
                f.write(image)
        a, b = compare(runs[0], [(lambda: None, [romforge, "--scan"], images, None),
                                 (lambda: None, [shutil.which("cat"), *image_names],
                                  images, None)])
        rows.append((f"scan of {sizes[0]:,} images of 4 KiB (cat)", a, b, 1.5))

        # Stella's list: a scan that looks each image up by its MD5, every other
        # record of the list naming an image of the folder, against md5sum of the
        # images; the import of the whole list against wc -l of it. Both on one
        # processor, taking turns.
        rng = random.Random(2600)
        distinct = os.path.join(work, "distinct")
        os.mkdir(distinct)
        md5s = []
        for name in image_names:
            data = rng.randbytes(4096)
            with open(os.path.join(distinct, name), "wb") as f:
                f.write(data)
            md5s.append(hashlib.md5(data).hexdigest())
        records = max(sizes[0] * 18 // 100, 2)
        stella_list = os.path.join(work, "stella.pro")
        write_stella_list(stella_list, [md5s[index * 2] if index % 2 == 0 else
                                        hashlib.md5(str(index).encode()).hexdigest()
                                        for index in range(records)], rng)
        a, b = compare(runs[0], [(lambda: None, [*one, romforge, "--scan=" + stella_list],
                                  distinct, None),
                                 (lambda: None, [*one, shutil.which("md5sum"), *image_names],
                                  distinct, None)])
        rows.append((f"scan of {sizes[0]:,} images, each looked up in {records:,} records of "
                     "Stella's list (md5sum)", a, b, 1.5))
        a, b = compare(runs[1], [(lambda: None, [*one, romforge, "--import=" + stella_list],
                                  work, None),
                                 (lambda: None, [*one, shutil.which("wc"), "-l", stella_list],
                                  work, None)])
        rows.append((f"import of {records:,} records of Stella's list (wc -l)", a, b, 2.0))

        # Stella's per-ROM files: an update where every .pro file is right reads
        # each image and each .pro and writes nothing, against md5sum of the
        # images and then cat of the .pro files; the same with Stella's table of
        # 3,637 cartridges, every fifth of them an image of the folder, read
        # first; the import of that table from standard input against wc -l.
        # All on one processor, taking turns.
        db, _ = database(sizes[0], "db-pro")
        pro_dir = os.path.dirname(db)
        pro_images = images_of(db)
        pro_md5s = []
        for name in pro_images:
            data = rng.randbytes(4096)
            with open(os.path.join(pro_dir, name), "wb") as f:
                f.write(data)
            pro_md5s.append(hashlib.md5(data).hexdigest())
        # Notes of types that do not fit the made-up images go to standard error.
        subprocess.run([romforge, "--new", "--pro"], cwd=pro_dir, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        pro_names = sorted(name for name in os.listdir(pro_dir) if name.endswith(".pro"))
        if len(pro_names) != len(pro_images):
            sys.exit(f"{len(pro_names)} .pro files for {len(pro_images)} images")
        floor = ([*one, shutil.which("md5sum"), *pro_images],
                 [*one, shutil.which("cat"), *pro_names])
        a, b = compare(runs[0], [(lambda: None, [*one, romforge, "--update", "--pro"],
                                  pro_dir, None),
                                 (lambda: None, floor, pro_dir, None)])
        rows.append((f"update of {sizes[0]:,} right .pro files (md5sum, cat)", a, b, 1.2))
        table_rows = 3637 if not args.quick else 40
        listrominfo = os.path.join(work, "listrominfo.txt")
        write_listrominfo(listrominfo, [pro_md5s[index * 5] if index * 5 < len(pro_md5s) else
                                  hashlib.md5(b"%d" % index).hexdigest()
                                  for index in range(table_rows)], rng)
        a, b = compare(runs[0], [(lambda: None, [*one, romforge, "--update", "--pro=" + listrominfo],
                                  pro_dir, None),
                                 (lambda: None, floor, pro_dir, None)])
        rows.append((f"update of {sizes[0]:,} .pro files with a table of {table_rows:,} "
                     "(md5sum, cat)", a, b, 1.3))
        a, b = compare(runs[1], [(lambda: None, [*one, romforge, "--import=-"], work,
                                  listrominfo),
                                 (lambda: None, [*one, shutil.which("wc"), "-l", listrominfo],
                                  work, None)])
        rows.append((f"import of a table of {table_rows:,} from standard input (wc -l)", a, b,
                     2.0))

        # Names that differ only in case, as a folder copied from a system that
        # tells case apart holds them: the check and the scan look each up by its
        # key, so a folder ten times larger takes about ten times as long.
        def case_pairs(pairs, name):
            directory = os.path.join(work, name)
            os.mkdir(directory)
            lines = []
            for index in range(pairs):
                for image in (f"g{index:05d}.bin", f"G{index:05d}.BIN"):
                    open(os.path.join(directory, image), "wb").close()
                lines.append(f"g{index:05d}.bin;Game {index};\n"
                             "2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;\n")
            with open(os.path.join(directory, "ROMFORGE.CFG"), "w") as f:
                f.write("".join(lines))
            return directory
        large = case_pairs(sizes[0], "pairs-large")
        tenth = case_pairs(max(sizes[0] // 10, 1), "pairs-tenth")
        for mode in ("--check", "--scan"):
            a, b = compare(runs[0], [(lambda: None, [*one, romforge, mode], large, None),
                                     (lambda: None, [*one, romforge, mode], tenth, None)])
            rows.append((f"{mode} over {sizes[0]:,} case pairs (ten times a tenth of it)",
                         a, b * sizes[0] / max(sizes[0] // 10, 1), 2.0))
        # One record of many keys: finding each among those before it must not
        # take longer as they grow, so ten times the keys take no more than
        # twice ten times the time.
        keys = sizes[2] * 8 // 10
        many = []
        for count in (keys, keys // 10):
            path = os.path.join(work, f"keys-{count}.pro")
            with open(path, "w") as f:
                f.write('"Cart.MD5" "0123456789abcdef0123456789abcdef"\n"Cart.Name" "Many Keys"\n')
                f.write("".join(f'"Key.{index}" "v{index}"\n' for index in range(count)))
                f.write('""\n')
            many.append(path)
        ten = ["/bin/sh", "-c", 'for i in 1 2 3 4 5 6 7 8 9 10; do "$0" "$1" || exit 1; done',
               romforge, "--import=" + many[1]]
        a, b = compare(runs[1], [(lambda: None, [*one, romforge, "--import=" + many[0]],
                                  work, None),
                                 (lambda: None, [*one, *ten], work, None)])
        rows.append((f"import of one Stella record of {keys:,} keys (ten of {keys // 10:,})",
                     a, b, 2.0))
    finally:
        shutil.rmtree(work, ignore_errors=True)

    lines = ["| figure | romforge | floor | ratio | goal |", "| --- | ---: | ---: | ---: | ---: |"]
    for name, a, b, goal in rows:
        unit = (lambda v: f"{v:,} KiB") if "memory" in name else (lambda v: f"{v * 1000:.1f} ms")
        lines.append(f"| {name} | {unit(a)} | {unit(b)} | {a / b:.2f} | {goal:.2f} |")
    when = datetime.date.today().isoformat()
    header = f"Measured {when} on {os.cpu_count()} cores with `bench/run.py`" + (
        " --quick" if args.quick else "") + "."
    table = "\n".join(lines)
    print(table)
    with open(args.output, "w") as f:
        f.write(f"# romforge against its floors\n\n{header}\n\n{table}\n")


if __name__ == "__main__":
    main()
