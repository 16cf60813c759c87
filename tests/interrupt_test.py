#!/usr/bin/env python3
"""Ends large batch runs with signals at random moments, into an empty folder and
over existing files, and checks that every property file is absent, old, or whole
with its new text, and that no temporary file is left.
Usage: interrupt_test.py PATH-TO-ROMFORGE [--runs N] [--records N] [--seed N]"""

import argparse
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SIGNALS = [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
           signal.SIGPIPE, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2,
           signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF]
OLD = b"old contents\r\n"


def database(records):
    lines = ["# made up for the interrupt test"]
    for index in range(records):
        lines.append(f"G{index:06d}.BIN;Game number {index};")
        lines.append(f"{'4K' if index % 2 else 'F8SC'};60;{index % 50};192;0;160;"
                     f"A;B;Color;{index % 4};None;None;None;0;1;{index % 9};")
    return ("\n".join(lines) + "\n").encode()


def no_core_dump():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run_batch(binary, directory, answers):
    with open(answers, "rb") as stdin:
        return subprocess.Popen([binary, "-a"], cwd=directory, stdin=stdin,
                                stdout=subprocess.DEVNULL, preexec_fn=no_core_dump)


def lay(directory, db, names, old):
    os.mkdir(directory)
    with open(os.path.join(directory, "ROMFORGE.CFG"), "wb") as f:
        f.write(db)
    if old:
        for name in names:
            with open(os.path.join(directory, name), "wb") as f:
                f.write(OLD)


def check_directory(directory, whole, old):
    """Returns the faults: files that are neither absent, old nor whole, and any
    file that is not a property file."""
    faults = []
    present = set(os.listdir(directory)) - {"ROMFORGE.CFG"}
    for name in sorted(present - set(whole)):
        faults.append(f"stray file {name}")
    for name, text in whole.items():
        if name not in present:
            if old:
                faults.append(f"{name} lost")
            continue
        with open(os.path.join(directory, name), "rb") as f:
            data = f.read()
        if data != text and not (old and data == OLD):
            faults.append(f"{name} torn: {len(data)} bytes")
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("--runs", type=int, default=8, help="runs of each kind")
    parser.add_argument("--records", type=int, default=20000)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--dir", help="where the scratch folders go (default: "
                        "/dev/shm where there is one, as the folders are many)",
                        default="/dev/shm" if os.access("/dev/shm", os.W_OK) else None)
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    chance = random.Random(seed)
    scratch = tempfile.mkdtemp(prefix="romforge-interrupt-", dir=args.dir)
    try:
        db = database(args.records)
        answers = os.path.join(scratch, "answers")
        with open(answers, "wb") as f:
            f.write(b"Y" * args.records)
        # One whole run gives every file's new text and the run's length.
        reference = os.path.join(scratch, "reference")
        lay(reference, db, [], False)
        start = time.monotonic()
        status = run_batch(binary, reference, answers).wait(timeout=600)
        length = time.monotonic() - start
        if status != 0:
            print(f"FAIL: the reference run ended with {status}")
            return 1
        whole = {}
        for name in os.listdir(reference):
            if name != "ROMFORGE.CFG":
                with open(os.path.join(reference, name), "rb") as f:
                    whole[name] = f.read()
        passed = failed = 0
        interrupted = 0
        for run in range(2 * args.runs):
            old = run % 2 == 1
            directory = os.path.join(scratch, f"run{run}")
            lay(directory, db, whole, old)
            sig = chance.choice(SIGNALS)
            delay = chance.uniform(0, length * (1.6 if old else 1.0))
            process = run_batch(binary, directory, answers)
            time.sleep(delay)
            process.send_signal(sig)
            status = process.wait(timeout=600)
            interrupted += status == -sig
            faults = check_directory(directory, whole, old)
            if status not in (0, -sig):
                faults.append(f"ended with status {status}")
            what = (f"{'over existing files' if old else 'into an empty folder'}, "
                    f"{sig.name} after {delay * 1000:.0f} ms")
            if faults:
                failed += 1
                print(f"FAIL: {what}: " + "; ".join(faults[:5]))
            else:
                passed += 1
            shutil.rmtree(directory)
        print(f"seed {seed}: {args.records} records, a whole run {length * 1000:.0f} ms, "
              f"{interrupted} of {2 * args.runs} runs ended by their signal")
        print(f"{passed} passed, {failed} failed")
        return 1 if failed else 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
