#!/usr/bin/env python3
"""Runs the Windows build under wine on a real console, as a person at a terminal
has it: wine inside tmux, keys typed with send-keys, the screen read back with
capture-pane. Also the device names, which only Windows has.
Usage: wine_console_test.py PATH-TO-ROMFORGE.EXE"""

import os
import shlex
import subprocess
import sys
import tempfile
import time
import traceback

from e2e_cases import ASK, GAME_DB, GAME_VALUES, OLD, PATH, SECOND, db, vcs
from e2e_test import check, lay, listing, remove, start_wine

EXE = os.path.abspath(sys.argv[-1])
SOCKET = f"romforge-wine-{os.getpid()}"


def tmux(*args):
    return subprocess.run(["tmux", "-L", SOCKET, *args], check=True,
                          stdout=subprocess.PIPE, timeout=30).stdout.decode()


def screen():
    return tmux("capture-pane", "-p", "-J", "-t", "romforge")


def wait_for(text, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        shown = screen()
        if text in shown:
            return shown
        time.sleep(0.1)
    raise AssertionError(f"waited for {text!r}, the screen shows:\n{screen()}")


class Console:
    """romforge.exe under wine in a tmux window; once it ends, the window's shell
    shows its exit status, then reads one line of what was typed after it."""

    def __init__(self, scratch, *args):
        command = " ".join(shlex.quote(word) for word in ["wine", EXE, *args])
        script = (f'{command}; echo "status=[$?]"; read -r rest; echo "left=[$rest]";'
                  " sleep 600")
        tmux("new-session", "-d", "-s", "romforge", "-x", "160", "-y", "50", "-c",
             scratch, "bash", "--norc", "--noprofile", "-c", script)

    def keys(self, *keys):
        tmux("send-keys", "-t", "romforge", *keys)

    def status(self):
        shown = wait_for("status=[")
        return int(shown.split("status=[")[1].split("]")[0])

    def left_over(self):
        """What the run left unread in the terminal, seen by the next reader."""
        self.keys("-l", "Z")
        self.keys("Enter")
        shown = wait_for("left=[")
        return shown.split("left=[")[1].split("]")[0][:-1]

    def close(self):
        subprocess.run(["tmux", "-L", SOCKET, "kill-server"], stderr=subprocess.DEVNULL)


def at_question(*keys):
    """Answers the question with keys; returns the exit status, the screen, what
    was left in the terminal, and the files afterwards."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    console = Console(scratch, "GAME")
    try:
        wait_for(ASK.decode().strip())
        console.keys(*keys)
        status = console.status()
        return status, screen(), console.left_over(), listing(scratch)
    finally:
        console.close()
        remove(scratch)


def test_one_key_without_enter_is_echoed():
    status, shown, left, files = at_question("-l", "y")
    check("exit status", status, 0)
    check("echoed key", "Overwrite? (Y-N):y" in shown, True)
    check("report", "VCS file 'GAME.VCS' was created." in shown, True)
    check("left over", left, "")
    check("files", files["GAME.VCS"], vcs(**GAME_VALUES))


def test_arrow_key_is_one_answer():
    status, shown, left, files = at_question("Up")
    check("exit status", status, 1)
    check("refused", "VCS file not created." in shown, True)
    check("left over", left, "")
    check("files", files["GAME.VCS"], OLD)


def test_ctrl_c_at_question():
    status, shown, _, files = at_question("C-c")
    check("exit status is not 0", status != 0, True)
    check("no report", "was created" in shown or "not created" in shown, False)
    check("files", files, {"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})


def test_ctrl_c_during_a_large_batch():
    records = 20000
    lines = []
    for index in range(records):
        lines += [f"G{index}.BIN;Game;", SECOND]
    database = db(*lines)
    scratch = lay({"ROMFORGE.CFG": database})
    console = Console(scratch, "-a")
    try:
        deadline = time.monotonic() + 60
        while len(os.listdir(scratch)) < 200 and time.monotonic() < deadline:
            time.sleep(0.01)
        console.keys("C-c")
        status = console.status()
        check("exit status is not 0", status != 0, True)
        files = listing(scratch)
        del files["ROMFORGE.CFG"]
        check("the run ended early", 0 < len(files) < records, True)
        for name, data in files.items():
            check(name, data, vcs(name="Game", image=name[:-4] + ".BIN"))
    finally:
        console.close()
        remove(scratch)


def test_device_names_are_not_files():
    for args, database, want in [
        (["-a"], db("GAME.BIN;Game;", SECOND, "nul.bin;Nothing;", SECOND),
         b"\nVCS file 'GAME.VCS' was created.\nCould not open file 'nul.VCS'."),
        (["CON"], b"", None), (["Aux.BIN"], b"", None), (["com9"], b"", None),
        (["LPT1.x"], b"", None), (["PRN"], b"", None), (["CONIN$"], b"", None),
        (["conout$.bin"], b"", None)]:
        scratch = lay({"ROMFORGE.CFG": database})
        try:
            run = subprocess.run(["wine", EXE, *args], cwd=scratch,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, timeout=120)
            base = args[0].split(".")[0]
            if want is None:
                want = (b"\nWarning: No data found in ROMFORGE.CFG, so default VCS file "
                        b"will be generated.\n         Please verify that cartridge "
                        b"Name, Image and Type are correct.\nCould not open file '" +
                        base.encode() + b".VCS'.")
            check(f"{args}: standard output", run.stdout, want)
            check(f"{args}: exit status", run.returncode, 1)
            expected = {"ROMFORGE.CFG": database}
            if args == ["-a"]:
                expected["GAME.VCS"] = vcs(name="Game", image="GAME.BIN")
            check(f"{args}: files", listing(scratch), expected)
        finally:
            remove(scratch)


def test_colon_names_stay_in_the_folder():
    """A drive prefix would write to the current folder of drive C, outside the
    folder, and replace a file there after asking about it: refused as a path, in
    the argument and in an image field, and drive C is left as it was."""
    outside = os.path.join(os.environ["WINEPREFIX"], "drive_c", "OUTSIDE.VCS")
    for present in (False, True):
        if present:
            with open(outside, "wb") as f:
                f.write(OLD)
        for args, database, want in [
                (["C:OUTSIDE"], GAME_DB, PATH),
                (["-a"], GAME_DB + db("C:OUTSIDE.BIN;Outside;", SECOND),
                 b"\nVCS file 'GAME.VCS' was created.\n" + PATH)]:
            scratch = lay({"ROMFORGE.CFG": database})
            try:
                run = subprocess.run(["wine", EXE, *args], cwd=scratch, input=b"Y",
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     timeout=120)
                what = f"{args}, {'a file' if present else 'no file'} on drive C"
                check(f"{what}: standard output", run.stdout, want)
                check(f"{what}: exit status", run.returncode, 1)
                expected = {"ROMFORGE.CFG": database}
                if args == ["-a"]:
                    expected["GAME.VCS"] = vcs(**GAME_VALUES)
                check(f"{what}: files", listing(scratch), expected)
                if present:
                    with open(outside, "rb") as f:
                        check(f"{what}: the file on drive C", f.read(), OLD)
                else:
                    check(f"{what}: a file on drive C", os.path.exists(outside), False)
            finally:
                remove(scratch)
    os.remove(outside)


def main():
    start_wine(EXE)
    tests = [(name[5:].replace("_", " "), function)
             for name, function in sorted(globals().items()) if name.startswith("test_")]
    passed = failed = 0
    for name, function in tests:
        try:
            function()
            passed += 1
        except Exception:
            failed += 1
            print(f"FAIL: {name}\n{traceback.format_exc(limit=1)}")
    print(f"{passed} passed, {failed} failed")
    subprocess.run(["wineserver", "--kill"])
    remove(os.environ["WINEPREFIX"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
