#!/usr/bin/env python3
"""Runs the real romforge binary in scratch directories: first the table of
e2e_cases.py, then the cases a table cannot hold (a terminal, signals, a full
disk, links and file modes), which only a POSIX system has.
Usage: e2e_test.py PATH-TO-ROMFORGE, or e2e_test.py --wine PATH-TO-ROMFORGE.EXE to
run the table against the Windows build under wine, or e2e_test.py --valgrind
PATH-TO-ROMFORGE to run the table under valgrind, where any error or leak it
reports fails the case. With --sanitized before the path, the cases that limit
the memory a process may map are skipped, as a sanitizer maps far more."""

import concurrent.futures
import fcntl
import os
import pty
import random
import re
import resource
import select
import shutil
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import threading
import termios
import time
import traceback

from e2e_cases import (ASK, CASES, DONE, ENDS_IN_SPACE, FIFTY, GAME_DB, GAME_SECOND,
                       GAME_VALUES, HELP, MISSING, NO_DB, NOT_BY_NAME, NOT_FIFTY, OLD, REFUSED,
                       SECOND, THREE, THREE_FILES, TYPED_2K, FROM_LIST, created, db, imported,
                       left_out, md5, mistakes, problem, report, rom, scan_record,
                       stella_record, stella_text, summary, vcs)

WINE = sys.argv[1] == "--wine"
VALGRIND = sys.argv[1] == "--valgrind"
SANITIZED = sys.argv[1] == "--sanitized"
IS_ROOT = os.geteuid() == 0
NOBODY = 65534


# The signals a run must survive or be ended by as a person's would; a runner
# that ignores some of them (nohup ignores SIGHUP) must not pass that on.
TESTED_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT,
                  signal.SIGPIPE, signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2,
                  signal.SIGXCPU, signal.SIGVTALRM, signal.SIGPROF, signal.SIGTSTP,
                  signal.SIGCONT, signal.SIGTTIN, signal.SIGTTOU)


def default_signals():
    for sig in TESTED_SIGNALS:
        signal.signal(sig, signal.SIG_DFL)


class Skipped(Exception):
    """A case that cannot run here; counted apart from the passed ones."""
BINARY = os.path.abspath(sys.argv[-1])
COMMAND = (["wine", BINARY] if WINE else
           ["valgrind", "--quiet", "--error-exitcode=99", "--leak-check=full",
            "--errors-for-leak-kinds=definite,indirect", BINARY] if VALGRIND else
           [BINARY])


def lay(case_files, dirs=(), links=None):
    scratch = tempfile.mkdtemp(prefix="romforge-e2e-")
    for name in dirs:
        os.mkdir(os.path.join(scratch, name))
    for name, data in case_files.items():
        with open(os.path.join(scratch, name), "wb") as f:
            f.write(data)
    for name, target in (links or {}).items():
        os.symlink(target, os.path.join(scratch, name))
    return scratch


def listing(scratch):
    """Every entry of the directory: file bytes, or a marker for others."""
    result = {}
    for name in os.listdir(scratch):
        path = os.path.join(scratch, name)
        if os.path.islink(path):
            result[name] = ("link", os.readlink(path))
        elif os.path.isdir(path):
            result[name] = ("dir",)
        else:
            with open(path, "rb") as f:
                result[name] = f.read()
    return result


def remove(scratch):
    subprocess.run(["rm", "-rf", scratch], check=True)


def check(what, got, want):
    if got != want:
        raise AssertionError(f"{what}:\n  got  {got!r}\n  want {want!r}")


def run_case(case):
    scratch = lay(case.files, case.dirs, case.links)
    try:
        run = subprocess.run([*COMMAND, *case.args], cwd=scratch, input=case.stdin,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=60)
        stdout, stderr = case.stdout, case.stderr
        if WINE and case.native_eol:  # standard output is text where it is data
            stdout = stdout.replace(b"\n", b"\r\n")
        # On a mismatch, the status and standard error tell why.
        check(f"standard output (exit status {run.returncode}, standard error "
              f"{run.stderr!r})", run.stdout, stdout)
        check("exit status", run.returncode, case.status)
        check("standard error", run.stderr, stderr)
        want = dict(case.files, **case.writes)
        want.update({name: ("dir",) for name in case.dirs})
        want.update({name: ("link", target) for name, target in case.links.items()})
        check("files", listing(scratch), want)
    finally:
        remove(scratch)


# --- Cases that need more than a table row ------------------------------------

def start_on_terminal(scratch, args):
    """Starts romforge with a pseudo-terminal as its controlling terminal; also
    returns the terminal's settings from before the start."""
    master, slave = pty.openpty()
    before = termios.tcgetattr(slave)

    def make_controlling():
        default_signals()
        os.setsid()
        fcntl.ioctl(0, termios.TIOCSCTTY, 0)

    process = subprocess.Popen([BINARY, *args], cwd=scratch, stdin=slave,
                               stdout=slave, stderr=slave, preexec_fn=make_controlling)
    return process, master, slave, before


def read_until(master, wanted, seconds=10):
    """Reads until wanted, bytes or a compiled pattern, is in what was read."""
    if isinstance(wanted, re.Pattern):
        found = wanted.search
    else:
        found = lambda seen: wanted in seen
    seen = b""
    deadline = time.monotonic() + seconds
    while not found(seen):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            raise AssertionError(f"waited for {wanted!r}, saw {seen!r}")
        try:
            chunk = os.read(master, 4096)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    if not found(seen):
        raise AssertionError(f"waited for {wanted!r}, saw {seen!r}")
    return seen


def test_terminal_key_without_enter():
    """At a terminal one key answers, without Enter, and the terminal echoes it."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    try:
        process, master, slave, _ = start_on_terminal(scratch, ["GAME"])
        read_until(master, b"Overwrite? (Y-N):")
        os.write(master, b"y")
        seen = read_until(master, b"was created.")
        check("exit status", process.wait(timeout=10), 0)
        check("echoed key", seen[:1], b"y")
        check("files", listing(scratch)["GAME.VCS"], vcs(**GAME_VALUES))
        os.close(master)
        os.close(slave)
    finally:
        remove(scratch)


def test_terminal_that_is_not_the_controlling_one_takes_one_key():
    """A terminal on standard input that is not the run's controlling terminal
    has no foreground or background: one key answers there too."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    master, slave = pty.openpty()
    try:
        before = termios.tcgetattr(slave)
        process = subprocess.Popen([BINARY, "GAME"], cwd=scratch, stdin=slave,
                                   stdout=slave, stderr=slave, start_new_session=True)
        read_until(master, b"Overwrite? (Y-N):")
        wait_until(lambda: termios.tcgetattr(slave)[3] & termios.ICANON == 0,
                   "single-key mode")
        os.write(master, b"y")
        read_until(master, b"was created.")
        check("exit status", process.wait(timeout=10), 0)
        check("terminal settings", termios.tcgetattr(slave), before)
        check("files", listing(scratch)["GAME.VCS"], vcs(**GAME_VALUES))
    finally:
        os.close(master)
        os.close(slave)
        remove(scratch)


def test_a_list_on_standard_input_that_is_a_terminal_is_refused():
    """- names standard input; one that is a terminal pipes no list in, and the
    run says so rather than wait for one to be typed."""
    for args in (["--import=-"], ["--scan=-"], ["--update", "--pro=-"]):
        scratch = lay({"GAME.BIN": b"\0" * 4096})
        try:
            process, master, slave, _ = start_on_terminal(scratch, args)
            seen = read_until(master, b"--import=-\r\n")
            check(f"{args}: exit status", process.wait(timeout=10), 1)
            check(f"{args}: message", seen,
                  b"romforge: - is standard input, here a terminal: pipe the list in, as "
                  b"in stella -listrominfo | romforge --import=-\r\n")
            check(f"{args}: files", listing(scratch), {"GAME.BIN": b"\0" * 4096})
            os.close(master)
            os.close(slave)
        finally:
            remove(scratch)


def interrupted_at_question(send):
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    try:
        process, master, slave, before = start_on_terminal(scratch, ["GAME"])
        read_until(master, b"Overwrite? (Y-N):")
        check("canonical input off at the question",
              termios.tcgetattr(slave)[3] & termios.ICANON, 0)
        send(process, master)
        status = process.wait(timeout=10)
        check("killed by the signal", status < 0, True)
        check("terminal settings", termios.tcgetattr(slave), before)
        check("files", listing(scratch), {"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
        os.close(master)
        os.close(slave)
    finally:
        remove(scratch)


def test_ctrl_c_at_question_restores_terminal():
    interrupted_at_question(lambda process, master: os.write(master, b"\x03"))


def test_every_terminating_signal_at_question_restores_terminal():
    for sig in (signal.SIGTERM, signal.SIGHUP, signal.SIGQUIT, signal.SIGPIPE,
                signal.SIGALRM, signal.SIGUSR1, signal.SIGUSR2, signal.SIGXCPU,
                signal.SIGVTALRM, signal.SIGPROF):
        interrupted_at_question(lambda process, master, sig=sig: process.send_signal(sig))


def pending_input(slave):
    """The bytes typed into the terminal that nobody has read."""
    return struct.unpack("i", fcntl.ioctl(slave, termios.FIONREAD, b"\0" * 4))[0]


def test_key_of_several_bytes_is_one_answer():
    """An arrow key, a function key or a character of several bytes answers no,
    and none of its bytes is left for the shell; a key typed ahead is kept."""
    for keys in (b"\x1b[A", b"\x1bOP", b"\x1b[15~", "\u00e9".encode(),
                 "\u20ac".encode(), b"\x1b"):
        scratch = lay({"ROMFORGE.CFG": THREE, "ONE.VCS": OLD, "two.VCS": OLD})
        try:
            process, master, slave, before = start_on_terminal(scratch, ["-a"])
            read_until(master, b"Overwrite? (Y-N):")
            os.write(master, keys)
            seen = read_until(master, b"not created.")
            check(f"{keys!r}: exit status", process.wait(timeout=10), 1)
            check(f"{keys!r}: one question", seen.count(b"Overwrite?"), 0)
            check(f"{keys!r}: left in the terminal", pending_input(slave), 0)
            check(f"{keys!r}: terminal settings", termios.tcgetattr(slave), before)
            check(f"{keys!r}: files", listing(scratch),
                  {"ROMFORGE.CFG": THREE, "ONE.VCS": OLD, "two.VCS": OLD})
            os.close(master)
            os.close(slave)
        finally:
            remove(scratch)
    scratch = lay({"ROMFORGE.CFG": THREE, "ONE.VCS": OLD, "two.VCS": OLD})
    try:
        process, master, slave, before = start_on_terminal(scratch, ["-a"])
        read_until(master, b"Overwrite? (Y-N):")
        os.write(master, b"y\x1b[B")
        read_until(master, b"not created.")
        check("typed ahead: exit status", process.wait(timeout=10), 1)
        check("typed ahead: left in the terminal", pending_input(slave), 0)
        check("typed ahead: files", listing(scratch),
              {"ROMFORGE.CFG": THREE, "ONE.VCS": THREE_FILES["ONE.VCS"], "two.VCS": OLD})
        os.close(master)
        os.close(slave)
    finally:
        remove(scratch)


class Shell:
    """An interactive bash on a pseudo-terminal, with job control, as a person has
    it; without line editing, so that the terminal's settings at its prompt are
    the user's own, unless editing is asked for: then its line editor holds the
    terminal in a mode of its own at every prompt, as a person's shell does."""
    PROMPT = b"PROMPT$ "

    def __init__(self, scratch, editing=False):
        self.master, self.slave = pty.openpty()

        def make_controlling():
            default_signals()
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        env = dict(os.environ, PS1=self.PROMPT.decode(), TERM="dumb")
        self.process = subprocess.Popen(
            ["bash", "--norc", "--noprofile", *([] if editing else ["--noediting"]),
             "-i"], cwd=scratch,
            stdin=self.slave, stdout=self.slave, stderr=self.slave,
            preexec_fn=make_controlling, env=env)
        read_until(self.master, self.PROMPT)
        self.settings = termios.tcgetattr(self.slave)

    def type(self, keys, until):
        os.write(self.master, keys)
        return read_until(self.master, until)

    def status(self):
        seen = self.type(b"echo \"status=[$?]\"\n", self.PROMPT)
        return int(re.search(rb"status=\[(\d+)\]", seen).group(1))

    def settings_for_commands(self):
        """The terminal's settings as a command run from the prompt has them."""
        shown = re.compile(rb"stty=\[([^]$]+)\]\r\n.*" + re.escape(self.PROMPT), re.S)
        seen = self.type(b"echo \"stty=[$(stty -g)]\"\n", shown)
        return shown.search(seen).group(1)

    def close(self):
        os.write(self.master, b"exit\nexit\n")
        try:
            self.process.wait(timeout=10)
        finally:
            os.close(self.master)
            os.close(self.slave)


def at_question_in_shell(scratch):
    shell = Shell(scratch)
    shell.type(BINARY.encode() + b" GAME\n", b"Overwrite? (Y-N):")
    return shell


def test_ctrl_z_and_fg_at_question():
    """After Ctrl-Z and fg the key answers again without Enter, and the shell has
    its terminal as it was while the run is stopped and after it."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    try:
        shell = at_question_in_shell(scratch)
        try:
            shell.type(b"\x1a", Shell.PROMPT)
            check("terminal while stopped", termios.tcgetattr(shell.slave),
                  shell.settings)
            shell.type(b"fg\n", b"GAME\r\n")
            wait_until(lambda: termios.tcgetattr(shell.slave)[3] & termios.ICANON == 0,
                       "single-key mode after fg")
            shell.type(b"y", Shell.PROMPT)
            check("exit status", shell.status(), 0)
            check("terminal after the run", termios.tcgetattr(shell.slave),
                  shell.settings)
            check("files", listing(scratch)["GAME.VCS"], vcs(**GAME_VALUES))
        finally:
            shell.close()
    finally:
        remove(scratch)


def test_question_from_the_background_leaves_the_terminal_to_the_shell():
    """romforge GAME & over an existing GAME.VCS, at the prompt of a shell whose
    line editor holds the terminal in its own mode: killed at any moment, or
    brought to the foreground and answered, again and again, the run leaves the
    terminal exactly as the shell had it; it asks once in the foreground, and
    its key is echoed."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    path = os.path.join(scratch, "GAME.VCS")
    try:
        shell = Shell(scratch, editing=True)
        try:
            before = shell.settings_for_commands()
            start = BINARY.encode() + b" GAME &\n"
            for attempt in range(24):
                shell.type(start, Shell.PROMPT)
                time.sleep(attempt % 8 * 0.004)  # before, at and after the question
                shell.type(b"kill %1\n", Shell.PROMPT)
                shell.type(b"wait\n", Shell.PROMPT)
                check(f"killed, attempt {attempt}: terminal",
                      shell.settings_for_commands(), before)
                check(f"killed, attempt {attempt}: file", listing(scratch)["GAME.VCS"],
                      OLD)
            for attempt in range(8):
                shell.type(start, Shell.PROMPT)
                time.sleep(attempt * 0.004)
                # Asked in the foreground only. A stop that the system had begun
                # for the background as fg continued it may still take the run
                # (the shell says Stopped): the terminal is the shell's then,
                # and fg again continues it.
                asked = re.compile(re.escape(ASK) + b"|Stopped.*" + re.escape(Shell.PROMPT),
                                   re.S)
                for _ in range(3):
                    if ASK in shell.type(b"fg\n", asked):
                        break
                    check(f"stopped again, attempt {attempt}: terminal",
                          shell.settings_for_commands(), before)
                wait_until(
                    lambda: termios.tcgetattr(shell.slave)[3] & termios.ICANON == 0,
                    "single-key mode in the foreground")
                seen = shell.type(b"y", Shell.PROMPT)
                check(f"in the foreground, attempt {attempt}: echoed key", seen[:1],
                      b"y")
                check(f"in the foreground, attempt {attempt}: terminal",
                      shell.settings_for_commands(), before)
                check(f"in the foreground, attempt {attempt}: file",
                      listing(scratch)["GAME.VCS"], vcs(**GAME_VALUES))
                with open(path, "wb") as f:
                    f.write(OLD)
        finally:
            shell.close()
    finally:
        remove(scratch)


def wait_until(condition, what, seconds=20):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {seconds} s for {what}")
        time.sleep(0.01)


def process_state(pid):
    """The state letter of a process (R, S, T for stopped, Z for ended), or None
    once it is gone."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError):
        return None


def test_terminating_signal_while_stopped_at_question():
    """Stopped at the question by Ctrl-Z or by SIGSTOP (which cannot be caught, so
    the terminal is still in single-key mode), then killed from the shell: the run
    ends in the background, without being stopped again to restore the terminal."""
    for stop in (lambda shell, pid: shell.type(b"\x1a", Shell.PROMPT),
                 lambda shell, pid: os.kill(pid, signal.SIGSTOP)):
        scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
        try:
            shell = at_question_in_shell(scratch)
            try:
                pid = os.tcgetpgrp(shell.master)  # the job's leader is romforge
                stop(shell, pid)
                wait_until(lambda: process_state(pid) == "T", "the run stopped")
                shell.type(b"kill %1\n", Shell.PROMPT)  # bash continues it too
                wait_until(lambda: process_state(pid) in ("Z", None), "the run ended")
                check("terminal", termios.tcgetattr(shell.slave), shell.settings)
                check("files", listing(scratch), {"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
            finally:
                shell.close()
        finally:
            remove(scratch)


def limited_run(scratch, args, stdin=b"", limit=1000):
    def limit_file_size():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

    return subprocess.run([BINARY, *args], cwd=scratch, input=stdin,
                          stdout=subprocess.PIPE, preexec_fn=limit_file_size,
                          timeout=30)


def test_write_failure_new_file():
    """A full disk: reported, exit 1, and no partial file left behind."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB})
    try:
        run = limited_run(scratch, ["GAME"])
        check("standard output", run.stdout, b"Could not write file 'GAME.VCS'.")
        check("exit status", run.returncode, 1)
        check("files", listing(scratch), {"ROMFORGE.CFG": GAME_DB})
    finally:
        remove(scratch)


def test_write_failure_keeps_old_file():
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    try:
        run = limited_run(scratch, ["GAME"], stdin=b"Y")
        check("standard output", run.stdout, ASK + b"Could not write file 'GAME.VCS'.")
        check("exit status", run.returncode, 1)
        check("files", listing(scratch), {"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    finally:
        remove(scratch)


def test_write_failure_in_batch_keeps_earlier_files():
    second = b"TWO.BIN;" + b"N" * 70 + b";\n" + GAME_DB.splitlines()[-1] + b"\n"
    scratch = lay({"ROMFORGE.CFG": GAME_DB + second})
    try:
        size = len(vcs(**GAME_VALUES))
        run = limited_run(scratch, ["-a"], limit=size + 10)
        check("standard output", run.stdout,
              created("GAME.VCS") + b"Could not write file 'TWO.VCS'.")
        check("exit status", run.returncode, 1)
        check("files", listing(scratch),
              {"ROMFORGE.CFG": GAME_DB + second, "GAME.VCS": vcs(**GAME_VALUES)})
    finally:
        remove(scratch)


def append_only(scratch):
    """Makes scratch a folder where files can be made but not removed, or skips
    where the file system or the user cannot."""
    try:
        run = subprocess.run(["chattr", "+a", scratch], stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    except FileNotFoundError:
        raise Skipped("needs chattr")
    if run.returncode != 0:
        raise Skipped("chattr +a fails here: " + run.stderr.decode().strip())


def test_what_an_append_only_folder_keeps_is_named():
    """Where the folder lets the run make files but not remove them, the file it
    could not remove is named on standard error after the message: a new file
    and the temporary file of a replacement, each cut by a size limit, and the
    whole temporary file of a replacement that cannot take the old name (there a
    name cannot be replaced). The old file is kept. With standard error on
    standard output, the name stands on a line of its own."""
    text = vcs(**GAME_VALUES)
    for what, old, limit, one_stream in [("a new file", None, 1000, False),
                                         ("a new file, one stream", None, 1000, True),
                                         ("a replacement", OLD, 1000, False),
                                         ("a replacement, no limit", OLD, None, False)]:
        files = dict({"ROMFORGE.CFG": GAME_DB}, **({"GAME.VCS": old} if old else {}))
        scratch = lay(files)
        try:
            append_only(scratch)

            def limit_file_size():
                signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                if limit:
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

            process = subprocess.Popen(
                [BINARY, "GAME"], cwd=scratch, stdin=subprocess.PIPE,
                stdout=subprocess.PIPE,
                stderr=subprocess.STDOUT if one_stream else subprocess.PIPE,
                preexec_fn=limit_file_size)
            out, err = process.communicate(b"Y" if old else b"", timeout=30)
            left = "GAME.VCS" if old is None else f".romforge-{process.pid}.tmp"
            message = (ASK if old else b"") + b"Could not write file 'GAME.VCS'."
            note = (b"romforge: '" + left.encode() + b"' is left behind incomplete: "
                    b"the folder does not let romforge remove it\n")
            if one_stream:
                check(f"{what}: standard output", out, message + b"\n" + note)
            else:
                check(f"{what}: standard output", out, message)
                check(f"{what}: standard error", err, note)
            check(f"{what}: exit status", process.returncode, 1)
            check(f"{what}: files", listing(scratch),
                  dict(files, **{left: text[:limit] if limit else text}))
        finally:
            subprocess.run(["chattr", "-a", scratch], stderr=subprocess.DEVNULL)
            remove(scratch)


def test_replaced_file_keeps_its_access_control_list_and_attributes():
    """A file whose access control list lets a named user write and its group
    only read, with an extended attribute: replaced under any umask, it keeps
    the list, the attribute and its mode."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    path = os.path.join(scratch, "GAME.VCS")
    try:
        os.chmod(path, 0o640)
        try:
            acl = subprocess.run(["setfacl", "-m", "u:nobody:rw", path],
                                 stderr=subprocess.PIPE)
            os.setxattr(path, "user.romforge", b"kept")
        except FileNotFoundError:
            raise Skipped("needs setfacl")
        except OSError as error:
            raise Skipped(f"no extended attributes here: {error}")
        if acl.returncode != 0:
            raise Skipped("no access control lists here: " + acl.stderr.decode().strip())
        attributes = {name: os.getxattr(path, name) for name in os.listxattr(path)}
        check("attributes laid", sorted(attributes),
              ["system.posix_acl_access", "user.romforge"])
        mode = stat.S_IMODE(os.stat(path).st_mode)
        for umask in (0o022, 0o077):
            run = subprocess.run([BINARY, "GAME"], cwd=scratch, input=b"Y",
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 timeout=30, preexec_fn=lambda u=umask: os.umask(u))
            check(f"umask {umask:o}: standard output", run.stdout,
                  ASK + created("GAME.VCS") + b"\n")
            check(f"umask {umask:o}: standard error", run.stderr, b"")
            check(f"umask {umask:o}: attributes",
                  {name: os.getxattr(path, name) for name in os.listxattr(path)},
                  attributes)
            check(f"umask {umask:o}: mode", stat.S_IMODE(os.stat(path).st_mode), mode)
            check(f"umask {umask:o}: files", listing(scratch),
                  {"ROMFORGE.CFG": GAME_DB, "GAME.VCS": vcs(**GAME_VALUES)})
    finally:
        remove(scratch)


def test_replacement_keeps_the_old_files_access_control_list_not_the_folders():
    """In a folder whose default access control list would give each new file a
    list that lets nobody write: a file without a list of its own stays without
    one and keeps its mode, and a file with one keeps its own."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "BARE.VCS": OLD, "OWN.VCS": OLD})
    try:
        for command in (["setfacl", "-d", "-m", "u:nobody:rw", scratch],
                        ["setfacl", "-m", "u:daemon:r",
                         os.path.join(scratch, "OWN.VCS")]):
            try:
                run = subprocess.run(command, stderr=subprocess.PIPE)
            except FileNotFoundError:
                raise Skipped("needs setfacl")
            if run.returncode != 0:
                raise Skipped("no access control lists here: " +
                              run.stderr.decode().strip())
        database = db("BARE.BIN;Bare;", SECOND, "OWN.BIN;Own;", SECOND)
        with open(os.path.join(scratch, "ROMFORGE.CFG"), "wb") as f:
            f.write(database)
        os.chmod(os.path.join(scratch, "BARE.VCS"), 0o640)

        def attributes(name):
            path = os.path.join(scratch, name)
            return ({key: os.getxattr(path, key) for key in os.listxattr(path)},
                    stat.S_IMODE(os.stat(path).st_mode))

        before = {name: attributes(name) for name in ("BARE.VCS", "OWN.VCS")}
        check("laid", (before["BARE.VCS"][0], "system.posix_acl_access" in
                       before["OWN.VCS"][0]), ({}, True))
        run = subprocess.run([BINARY, "-a"], cwd=scratch, input=b"YY",
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        check("standard output", run.stdout,
              ASK + created("BARE.VCS") + ASK + created("OWN.VCS") + DONE)
        check("standard error", run.stderr, b"romforge: BARE.VCS exists\n"
                                            b"romforge: OWN.VCS exists\n")
        for name in ("BARE.VCS", "OWN.VCS"):
            check(f"{name}: attributes and mode", attributes(name), before[name])
    finally:
        remove(scratch)


def test_attribute_that_cannot_be_copied_keeps_the_old_file():
    """Replacing a file of its own with an attribute only the superuser may set
    (security.*), a user's run cannot give the new file all the old one has: the
    old file is kept, no temporary file stays, and standard error says why. A
    name with an escape sequence is quoted wherever it is told, and with
    standard error on standard output the reason stands right after the
    message of its file, before a rerun's summary."""
    if not IS_ROOT:
        raise Skipped("needs the superuser to give the file such an attribute")
    red, shown = "\x1b[31mRED", b'"\\x1B[31mRED.VCS"'

    def why(name):
        return (b"romforge: the extended attribute security.romforge of '" + name +
                b"' could not be copied (Operation not permitted), so it is kept as it was\n")

    for name, args, out, err in (
            ("GAME", ["GAME"], ASK + b"Could not write file 'GAME.VCS'.", why(b"GAME.VCS")),
            (red, ["-a"], b"romforge: " + shown + b" exists\n" + ASK +
             b"Could not write file '" + shown + b"'.\n" + why(shown), None),
            (red, ["--update"], b"\nVCS file '" + shown + b"' could not be written: it "
             b"could not be written whole.\nROMFORGE.CFG:1: error: the property file " +
             shown + b" could not be written: it could not be written whole\n" + why(shown) +
             b"\nVCS files: 0 created, 0 replaced, 0 unchanged, 1 could not be written.\n",
             None)):
        files = {"ROMFORGE.CFG": GAME_DB if name == "GAME" else db(red + ".BIN;Red;", SECOND),
                 name + ".BIN": b"", name + ".VCS": OLD}
        scratch = lay(files)
        path = os.path.join(scratch, name + ".VCS")
        binary, become = as_nobody()
        try:
            os.chmod(scratch, 0o777)
            os.chown(path, NOBODY, NOBODY)
            try:
                os.setxattr(path, "security.romforge", b"kept")
            except OSError as error:
                raise Skipped(f"no security attributes here: {error}")
            run = subprocess.run([binary, *args], cwd=scratch, input=b"Y",
                                 stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE if err else subprocess.STDOUT,
                                 preexec_fn=become, timeout=30)
            check(f"{args}: standard output", run.stdout, out)
            if err:
                check(f"{args}: standard error", run.stderr, err)
            check(f"{args}: exit status", run.returncode, 1)
            check(f"{args}: files", listing(scratch), files)
            check(f"{args}: the attribute", os.getxattr(path, "security.romforge"), b"kept")
        finally:
            remove(scratch)
            remove(os.path.dirname(binary))


def test_link_is_replaced_not_its_target():
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "target.txt": OLD})
    try:
        os.symlink("target.txt", os.path.join(scratch, "GAME.VCS"))
        run = subprocess.run([BINARY, "GAME"], cwd=scratch, input=b"Y",
                             stdout=subprocess.PIPE, timeout=30)
        check("standard output", run.stdout, ASK + created("GAME.VCS") + b"\n")
        check("files", listing(scratch), {"ROMFORGE.CFG": GAME_DB, "target.txt": OLD,
                                          "GAME.VCS": vcs(**GAME_VALUES)})
    finally:
        remove(scratch)


def test_dangling_link_is_asked_about():
    scratch = lay({"ROMFORGE.CFG": GAME_DB})
    try:
        os.symlink("nowhere", os.path.join(scratch, "GAME.VCS"))
        run = subprocess.run([BINARY, "GAME"], cwd=scratch, input=b"n",
                             stdout=subprocess.PIPE, timeout=30)
        check("standard output", run.stdout, ASK + REFUSED)
        check("exit status", run.returncode, 1)
        check("files", listing(scratch),
              {"ROMFORGE.CFG": GAME_DB, "GAME.VCS": ("link", "nowhere")})
    finally:
        remove(scratch)


def test_file_modes():
    """A replaced file keeps its bits; a new one gets 0666 less the umask."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    try:
        path = os.path.join(scratch, "GAME.VCS")
        os.chmod(path, 0o664)
        for umask, want in ((0o022, 0o664), (0o077, 0o664)):
            subprocess.run([BINARY, "GAME"], cwd=scratch, input=b"Y",
                           stdout=subprocess.DEVNULL, timeout=30,
                           preexec_fn=lambda u=umask: os.umask(u))
            check(f"replaced mode, umask {umask:o}", stat.S_IMODE(os.stat(path).st_mode),
                  want)
        for umask, want in ((0o022, 0o644), (0o002, 0o664), (0o077, 0o600)):
            os.unlink(path)
            subprocess.run([BINARY, "GAME"], cwd=scratch, stdout=subprocess.DEVNULL,
                           timeout=30, preexec_fn=lambda u=umask: os.umask(u))
            check(f"new mode, umask {umask:o}", stat.S_IMODE(os.stat(path).st_mode), want)
    finally:
        remove(scratch)


def test_closed_standard_input_refuses():
    """With no standard input at all, the question is refused; it never reads its
    answer from the database."""
    scratch = lay({"ROMFORGE.CFG": b"Y.BIN;y;\n" + GAME_DB.splitlines()[-1], "Y.VCS": OLD})
    try:
        run = subprocess.run([BINARY, "-a"], cwd=scratch, stdout=subprocess.PIPE,
                             timeout=30, preexec_fn=lambda: os.close(0))
        check("standard output", run.stdout, ASK + REFUSED)
        check("exit status", run.returncode, 1)
    finally:
        remove(scratch)


def test_closed_standard_output_fails_and_writes_no_message_into_a_file():
    scratch = lay({"ROMFORGE.CFG": GAME_DB})
    try:
        run = subprocess.run([BINARY, "GAME"], cwd=scratch, stderr=subprocess.PIPE,
                             timeout=30, preexec_fn=lambda: os.close(1))
        check("exit status", run.returncode, 1)
        check("a word on standard error", run.stderr != b"", True)
        check("files", listing(scratch),
              {"ROMFORGE.CFG": GAME_DB, "GAME.VCS": vcs(**GAME_VALUES)})
    finally:
        remove(scratch)


def test_unwritable_standard_output_fails():
    with open("/dev/full", "wb") as full:
        run = subprocess.run([BINARY, "-h"], stdout=full, stderr=subprocess.PIPE,
                             timeout=30)
    check("exit status", run.returncode, 1)
    check("a word on standard error", run.stderr != b"", True)
    run = subprocess.run([BINARY, "-h"], stdout=subprocess.PIPE, timeout=30)
    check("help still whole on a pipe", run.stdout, HELP)


def memory_limited_run(scratch, args, limit=200 * 1024 * 1024, stdout=subprocess.PIPE):
    if SANITIZED:
        raise Skipped("a sanitizer cannot run under a memory limit")

    def limit_memory():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

    return subprocess.run([BINARY, *args], cwd=scratch, stdout=stdout,
                          stderr=subprocess.PIPE, preexec_fn=limit_memory, timeout=60)


def fed_by_pipe(fifo, chunks, run):
    """Returns what run() returns, called while a thread writes the bytes of
    chunks into fifo, a named pipe made here; the thread stops however the run
    ends."""
    os.mkfifo(fifo)
    done = threading.Event()

    def feed():
        try:
            with open(fifo, "wb") as pipe:
                for chunk in chunks:
                    if done.is_set():
                        break
                    pipe.write(chunk)
        except BrokenPipeError:
            pass

    feeder = threading.Thread(target=feed)
    feeder.start()
    try:
        return run()
    finally:
        # The feeder may still wait for a reader, or write into a pipe nobody
        # reads: be that reader, without ever blocking, until it has stopped.
        done.set()
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            while feeder.is_alive():
                try:
                    os.read(reader, 1 << 20)
                except BlockingIOError:
                    pass
                feeder.join(0.01)
        finally:
            os.close(reader)


def test_endless_zeros_end_at_the_first_line():
    scratch = lay({})
    try:
        os.symlink("/dev/zero", os.path.join(scratch, "ROMFORGE.CFG"))
        nul = b"a NUL byte: romforge stops here, and the rest is not checked"
        for args, out, err in ((["GAME"], b"Error: Line 1 of ROMFORGE.CFG holds a NUL byte!",
                                b"ROMFORGE.CFG:1: error: " + nul + b"\n"),
                               (["-a"], b"Error: Line 1 of ROMFORGE.CFG holds a NUL byte!",
                                b"ROMFORGE.CFG:1: error: " + nul + b"\n"),
                               (["--check"], b"ROMFORGE.CFG:1: error: " + nul + b"\n" +
                                summary(0, 1, 0, ["1 NUL byte"]), b"")):
            run = memory_limited_run(scratch, args)
            check(f"{args}: standard output", run.stdout, out)
            check(f"{args}: exit status", run.returncode, 1)
            check(f"{args}: standard error", run.stderr, err)
    finally:
        remove(scratch)


def test_sparse_terabyte_of_zeros_is_checked_at_once():
    """The check of a sparse file stops at its first NUL byte, without reading on
    or keeping what it has read."""
    scratch = lay({})
    try:
        with open(os.path.join(scratch, "ROMFORGE.CFG"), "wb") as f:
            f.truncate(1 << 40)
        run = memory_limited_run(scratch, ["--check"])
        check("standard output", run.stdout,
              b"ROMFORGE.CFG:1: error: a NUL byte: romforge stops here, and the rest is "
              b"not checked\nROMFORGE.CFG: 0 records, 1 error, 0 warnings (1 NUL byte)\n")
        check("exit status", run.returncode, 1)
        check("standard error", run.stderr, b"")
    finally:
        remove(scratch)


def test_line_longer_than_memory_is_a_read_error():
    """A line of 1 GB, under a limit of 200 MB, from a pipe, in the batch run and
    in the check."""
    for args in (["-a"], ["--check"]):
        line_longer_than_memory(args)


def line_longer_than_memory(args):
    scratch = lay({})
    try:
        size = 1024 * 1024
        chunks = (b"# " + b"A" * (size - 2) if index == 0 else b"A" * size
                  for index in range(1024))
        run = fed_by_pipe(os.path.join(scratch, "ROMFORGE.CFG"), chunks,
                          lambda: memory_limited_run(scratch, args))
        check(f"{args}: standard output", run.stdout, b"Error: Could not read ROMFORGE.CFG!")
        check(f"{args}: exit status", run.returncode, 1)
        check(f"{args}: standard error", run.stderr,
              b"romforge: line 1 of ROMFORGE.CFG is too long for the memory available\n")
    finally:
        remove(scratch)


def test_check_out_of_memory_ends_with_the_read_error():
    """A large database under a limit too small for the check's table of property
    files: the read error and why, never a crash."""
    database = db(*(line for index in range(300000)
                     for line in ("R%06d.BIN;Name;" % index, SECOND)))
    scratch = lay({"ROMFORGE.CFG": database})
    try:
        run = memory_limited_run(scratch, ["--check"], limit=8 * 1024 * 1024)
        check("standard output", run.stdout, b"Error: Could not read ROMFORGE.CFG!")
        check("standard error", re.fullmatch(
            rb"romforge: not enough memory to check line \d+ of ROMFORGE.CFG\n",
            run.stderr) is not None, True)
        check("exit status", run.returncode, 1)
    finally:
        remove(scratch)


def test_every_rerun_under_a_memory_limit_ends_with_the_read_error():
    """A rerun over a large collection under limits from too small to enough:
    the read error and where it was, after every file already written or
    forecast is told whole, or the whole run; never a crash."""
    count = 60000
    scratch = lay({"ROMFORGE.CFG": db(*(line for index in range(count)
                                        for line in ("R%06d.BIN;Name;" % index, SECOND)))})
    try:
        for index in range(count):
            open(os.path.join(scratch, "R%06d.BIN" % index), "wb").close()
        told = re.compile(rb"romforge: not enough memory( at line \d+ of ROMFORGE.CFG)?"
                          rb"(, at \"R\d{6}.VCS\")?\n")
        for mode in ("--dry-run", "--new", "--update"):
            ran_out = False
            for limit in (6, 8, 10, 12, 16, 24):
                run = memory_limited_run(scratch, [mode], limit=limit * 1024 * 1024)
                lines = run.stdout.split(b"\n")
                if run.returncode == 0:
                    check(f"{mode} in {limit} MiB: summary", lines[-2].startswith(b"VCS files:"),
                          True)
                    continue
                ran_out = True
                check(f"{mode} in {limit} MiB: exit status", run.returncode, 1)
                check(f"{mode} in {limit} MiB: the last line", lines[-1],
                      b"Error: Could not read ROMFORGE.CFG!")
                check(f"{mode} in {limit} MiB: every line before it whole", all(
                    line == b"" or line.endswith(b".") for line in lines[:-1]), True)
                check(f"{mode} in {limit} MiB: standard error",
                      told.fullmatch(run.stderr) is not None, True)
            check(f"{mode}: ran out of memory under one limit at least", ran_out, True)
            for name in os.listdir(scratch):
                if name.endswith(".VCS"):
                    os.unlink(os.path.join(scratch, name))
    finally:
        remove(scratch)


def test_scan_and_import_out_of_memory_end_with_the_read_error():
    """--scan over a large database, --scan=FILE and --import over a large list,
    under a limit too small for them: what each was at and the read error, on
    standard error, never a crash; --import has printed whole records only."""
    database = db(*(line for index in range(300000)
                     for line in ("R%06d.BIN;Name;" % index, SECOND)))
    listed = "".join('"Cart.MD5" "%032x"\n"Cart.Name" "Game %d"\n""\n' % (index, index)
                     for index in range(300000)).encode()
    scratch = lay({"ROMFORGE.CFG": database, "big.pro": listed, "GAME.bin": rom(4096)})
    try:
        for args, said in (
                # Under the least limit the scan may not reach a first line.
                (["--scan"], rb"romforge: not enough memory to scan (line \d+ of )?ROMFORGE.CFG\n"
                 rb"Error: Could not read ROMFORGE.CFG!\n"),
                (["--scan=big.pro"], rb"romforge: not enough memory to read big.pro\n"
                 rb"Error: Could not read big.pro!\n"),
                (["--import=big.pro"], rb"romforge: not enough memory to import line \d+ of "
                 rb"big.pro\nError: Could not read big.pro!\n")):
            # The memory a build needs varies with its compiler and library: of
            # limits from too small to enough, one at least is too small, and
            # each ends whole or with the read error.
            ran_out = False
            whole = memory_limited_run(scratch, args, limit=1 << 30)
            for limit in (4, 6, 8, 12, 16, 24):
                run = memory_limited_run(scratch, args, limit=limit * 1024 * 1024)
                lines = run.stdout.splitlines(keepends=True)
                check(f"{args} in {limit} MiB: whole records", len(lines) % 3 == 0 and
                      all(line.endswith(b"\n") for line in lines), True)
                if (run.returncode, run.stdout, run.stderr) == (
                        whole.returncode, whole.stdout, whole.stderr):
                    continue
                ran_out = True
                check(f"{args} in {limit} MiB: standard error {run.stderr!r}",
                      re.fullmatch(said, run.stderr) is not None, True)
                check(f"{args} in {limit} MiB: exit status", run.returncode, 1)
                if not args[0].startswith("--import"):
                    check(f"{args} in {limit} MiB: no record before memory ran out",
                          lines, [])
            check(f"{args}: ran out of memory under one limit at least", ran_out, True)
    finally:
        remove(scratch)


def test_every_mode_under_every_memory_limit_ends_whole_or_says_so():
    """Every mode under address-space limits a few KiB apart, from the least
    that starts the program to enough: the run ends whole, as without a limit,
    or with what it had told so far, the lack of memory (never at a line 0) and
    its read error, status 1; never a signal, never a torn file."""
    if SANITIZED:
        raise Skipped("a sanitizer cannot run under a memory limit")
    files = {"R%04d.BIN" % index: rom(2048 + index % 8 * 512) for index in range(0, 400, 16)}
    files["NEW.bin"] = rom(4096)
    files["ROMFORGE.CFG"] = db("GAME.BIN;Game;", GAME_SECOND, *(
        line for index in range(600) for line in ("R%04d.BIN;Name;" % index, SECOND)))
    # Of more lines than the database reads at a time, so that lines run past a
    # read: none is too long for memory that the rest of the run finds.
    files["big.cfg"] = db(*(line for index in range(3000) for line in (
        "G%05d.BIN;Name;" % index, SECOND)))
    files["list.pro"] = stella_text(*(
        ['"Cart.MD5" "%s"' % (md5(files["NEW.bin"]) if index == 7 else "%032x" % index),
         '"Cart.Name" "Game %d"' % index] for index in range(400)))[0]
    # Each mode, the files its read error may name (none where it reads none),
    # and whether what ends it goes to standard error.
    database = ("ROMFORGE.CFG",)
    modes = [(["GAME"], database, False), (["NEW"], database, False),
             (["-a"], database, False), (["--check"], database, False),
             (["--check=big.cfg"], ("big.cfg",), False), (["--new"], database, False),
             (["--update"], database, False), (["--dry-run"], database, False),
             (["--update", "--pro"], database, False),
             (["--pro=list.pro", "--new"], database + ("list.pro",), False),
             (["--scan"], database, True), (["--scan=list.pro"], database + ("list.pro",), True),
             (["--import=list.pro"], ("list.pro",), True), (["--help"], (), False),
             (["--version"], (), False), (["-h"], (), False), ([], (), False),
             (["--bogus"], (), False)]
    told = re.compile(rb"romforge: not enough memory[^\n]*\n")

    def run(args, limit=None):
        scratch = lay(files)
        try:
            # The shell sets the limit: a process started without a function to
            # run in the child starts many times faster from a test of threads.
            limited = ["sh", "-c", 'ulimit -v %d && exec "$0" "$@"' % (limit // 1024)
                       ] if limit else []
            done = subprocess.run([*limited, BINARY, *args], cwd=scratch,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            return done.returncode, done.stdout, done.stderr, listing(scratch)
        finally:
            shutil.rmtree(scratch)  # as the run made it: without the cost of a process

    def judge(args, reads, to_error, limit, got, whole):
        what = f"{args} in {limit // 1024} KiB"
        status, out, err, after = got
        check(f"{what}: ended by the run itself ({err!r})",
              status >= 0 and b"terminate called" not in err, True)
        if status == 127 and out == b"":
            return "not started"  # the system's loader could not map the program
        if got == whole:
            return "whole"
        check(f"{what}: exit status ({err!r})", status, 1)
        said = told.search(err)
        check(f"{what}: the lack of memory told in {err!r}", said is not None, True)
        check(f"{what}: no line 0 in {said.group()!r}", b" line 0 " in said.group(), False)
        endings = [b"Error: Could not read %s!" % name.encode() for name in reads] or [b""]
        if to_error:
            check(f"{what}: the read error after it", err[said.end():] in
                  [ending + b"\n" if ending else b"" for ending in endings], True)
            told_out = out
        else:
            check(f"{what}: nothing after it", err[said.end():], b"")
            ending = [ending for ending in endings if out.endswith(ending)]
            check(f"{what}: the read error in {out[-60:]!r}", ending != [], True)
            told_out = out[:len(out) - len(ending[0])]
        check(f"{what}: {told_out[-60:]!r} was told as the whole run tells it",
              whole[1].startswith(told_out), True)
        check(f"{what}: {err[:said.start()][-60:]!r} was told as the whole run tells it",
              whole[2].startswith(err[:said.start()]), True)
        for name, data in after.items():
            check(f"{what}: {name} is whole", data in (files.get(name), whole[3].get(name)),
                  True)
        return "out of memory"

    low, high = 256 * 1024, 64 * 1024 * 1024  # the least that starts the program
    while high - low > 4096:
        middle = (low + high) // 2
        low, high = (middle, high) if run(["--version"], middle)[0] == 127 else (low, middle)

    def sweep(mode):
        args, reads, to_error = mode
        whole = run(args)
        seen, limit, whole_in_a_row = set(), low, 0
        while whole_in_a_row < 4:
            check(f"{args}: whole under some limit", limit < 64 * 1024 * 1024, True)
            outcome = judge(args, reads, to_error, limit, run(args, limit), whole)
            seen.add(outcome)
            whole_in_a_row = whole_in_a_row + 1 if outcome == "whole" else 0
            limit += 8 * 1024
        return seen

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for (args, reads, _), seen in zip(modes, pool.map(sweep, modes)):
            # A mode that reads a file needs memory beyond what starts the program.
            check(f"{args}: ran out of memory under one limit at least",
                  "out of memory" in seen, bool(reads))


def test_lists_of_nul_bytes_and_without_line_ends_are_read_in_little_memory():
    """Under an address-space limit that a list kept whole would break many times
    over, --import and --scan=FILE pass over the bytes outside strings without
    keeping them: two records with 256 MiB of NUL bytes and no line end between
    them (a sparse file), 256 MiB of NUL bytes alone (/dev/zero cut at a size),
    and a record after 64 MiB without a line end."""
    image = rom(4096)
    first = b'"Cart.MD5" "a1"\n"Cart.Name" "One"\n""\n'
    second = b'"Cart.MD5" "%s"\n"Cart.Name" "Two"\n""\n' % md5(image).encode()
    after = b'"Cart.MD5" "%s" "Cart.Name" "Two" ""' % md5(image).encode()
    scratch = lay({"Two.bin": image,
                   "long.pro": b"no line end " * ((64 << 20) // 12) + after})
    try:
        with open(os.path.join(scratch, "gap.pro"), "wb") as f:
            f.write(first)
            f.seek(256 << 20, os.SEEK_CUR)
            f.write(second)
        with open(os.path.join(scratch, "zeros.pro"), "wb") as f:
            f.truncate(256 << 20)
        detects = "; Stella detects the type; with no image to read it from, 2K stands"
        two = stella_record(FROM_LIST + md5(image) + detects, "Two.bin", "Two", SECOND)
        found = stella_record(FROM_LIST + md5(image) + "; Stella detects the type: 4096 "
                              "bytes: type 4K", "Two.bin", "Two", SECOND.replace("2K", "4K"))
        for args, out, status, err in (
                (["--import=gap.pro"],
                 stella_record(FROM_LIST + "a1" + detects, "One.bin", "One", SECOND) + two,
                 0, imported(f"2 records printed; 2 {TYPED_2K}")),
                (["--scan=gap.pro"], found, 0,
                 b"romforge: 1 image found in gap.pro, 0 read from their size\n"),
                (["--import=zeros.pro"], b"", 1, b"romforge: no Stella record in zeros.pro\n"),
                (["--scan=zeros.pro"], scan_record("Two.bin", 4096, ": type 4K", "4K"), 0,
                 b"romforge: 0 images found in zeros.pro, 1 read from its size\n"),
                (["--import=long.pro"], two, 0, imported(f"1 record printed; 1 {TYPED_2K}")),
                (["--scan=long.pro"], found, 0,
                 b"romforge: 1 image found in long.pro, 0 read from their size\n")):
            run = memory_limited_run(scratch, args, limit=16 * 1024 * 1024)
            check(f"{args}: standard output", run.stdout, out)
            check(f"{args}: exit status", run.returncode, status)
            check(f"{args}: standard error", run.stderr, err)
    finally:
        remove(scratch)


def test_a_list_of_a_million_records_is_read_in_little_memory():
    """A list of 1,000,000 records (100 MB) under an address-space limit of 200 MB,
    so 200 bytes a record at most, which a list kept whole breaks: --import prints
    every record; --scan=FILE finds an image by the later of its two records, the
    list's last, reading it again where it stands, and from a pipe, which cannot
    be read again, keeps of each record only the values it reads."""
    image = rom(4096)
    count = 1000000
    names = ["Game %d" % index for index in range(count)]
    listed = "".join('"Cart.MD5" "%032x"\n"Cart.Name" "%s"\n""\n' % (index, name)
                     for index, name in enumerate(names)).encode()
    listed += b'"Cart.MD5" "%s" "Cart.Name" "First" ""\n' % md5(image).encode()
    listed += b'"Cart.MD5" "%s" "Cart.Name" "Later" ""\n' % md5(image).upper().encode()
    detects = "; Stella detects the type; with no image to read it from, 2K stands"
    found = stella_record(FROM_LIST + md5(image).upper() + "; Stella detects the type: "
                          "4096 bytes: type 4K", "Last.bin", "Later", SECOND.replace("2K", "4K"))
    scratch = lay({"Last.bin": image, "big.pro": listed})
    try:
        out = os.path.join(scratch, "out")
        with open(out, "wb") as printed:
            run = memory_limited_run(scratch, ["--import=big.pro"], stdout=printed)
        check("--import: exit status", run.returncode, 0)
        check("--import: standard error", run.stderr,
              imported(f"{count + 2} records printed; {count + 2} {TYPED_2K}"))
        with open(out, "rb") as printed:
            check("--import: standard output", printed.read(), b"".join(
                stella_record(FROM_LIST + "%032x" % index + detects, name + ".bin", name,
                              SECOND) for index, name in enumerate(names)) +
                b"".join(stella_record(FROM_LIST + digest + detects, name + ".bin", name,
                                       SECOND) for digest, name in
                         ((md5(image), "First"), (md5(image).upper(), "Later"))))
        os.unlink(out)
        run = memory_limited_run(scratch, ["--scan=big.pro"])
        check("--scan=FILE: standard output", run.stdout, found)
        check("--scan=FILE: exit status", run.returncode, 0)
        check("--scan=FILE: standard error", run.stderr,
              b"romforge: 1 image found in big.pro, 0 read from their size\n")
        piece = 1 << 20
        run = fed_by_pipe(os.path.join(scratch, "pipe.pro"),
                          (listed[at:at + piece] for at in range(0, len(listed), piece)),
                          lambda: memory_limited_run(scratch, ["--scan=pipe.pro"]))
        check("--scan=FILE from a pipe: standard output", run.stdout, found)
        check("--scan=FILE from a pipe: exit status", run.returncode, 0)
        check("--scan=FILE from a pipe: standard error", run.stderr,
              b"romforge: 1 image found in pipe.pro, 0 read from their size\n")
    finally:
        remove(scratch)


def large_database():
    """Blocks of records with problems of every sort, each with the report lines
    it must give wherever it stands, so that the report of the whole is known:
    a record in each block writes the property file of one in the block
    before, and now and then a comment is longer than the pieces the check
    takes at a time. Returns the database and its report."""
    lines, out = [], []
    earlier = None  # the line of the record in the block before that others repeat
    for block in range(2500):
        at = len(lines)  # lines before the block
        eol = "\r" if block % 2 else ""  # CR LF in every other block
        block_lines = [
            "# block %d" % block,
            "G%d.BIN;Game %d;" % (block, block), SECOND,
            "g%d.bin;Again;" % block, SECOND,
            "\tT%d.BIN;Tab;" % block, "2K;50;38;250;0;160;B;B;Color;None;None;None;None;0;1;0;",
            "S%d.bin ;Space ;" % block, SECOND + " extra;",
            "P%d.ROM;A26;" % block, SECOND,
            "sub/X%d.BIN;Path;" % block, SECOND,
            "N%d.BIN;Short" % block, SECOND,
            "C%d.BIN;Cr\rInside;" % block, SECOND,
            ("G%d.BIN;Earlier;" % (block - 1)) if block else "FIRST.BIN;First;", SECOND,
            "# " + "c" * (block * 37 % 500),
            ""]
        if block % 400 == 399:
            block_lines.append("# " + "long " * 50000)
        lines += [line + eol for line in block_lines]
        found = [
            (4, "warning", 'the record at line %d writes the same property file "g%d.VCS"'
             % (at + 2, block), 1),
            (6, "warning", "a tab in a data line: only spaces are dropped before a field, "
             "and a tab is kept in the value", 1),
            (7, "warning", 'Display.FrameRate "50" is not one of 10, 15, 20, 30, 60', 4),
            (7, "warning", 'Display.Height "250" is not a whole number of at most 200', 10),
            (8, "warning", 'Cartridge.Image "S%d.bin " %s' % (block, ENDS_IN_SPACE), 1),
            (8, "warning", 'Cartridge.Name "Space " ' + ENDS_IN_SPACE,
             len("S%d.bin ;" % block) + 1),
            (9, "warning", 'the text after Timer.Adjustment is ignored: " extra;"',
             len(SECOND) + 2),
            (10, "warning", 'Cartridge.Image "P%d.ROM" %s' % (block, NOT_BY_NAME), 1),
            (12, "error", 'Cartridge.Image "sub/X%d.BIN" holds a path' % block, 1),
            (14, "error", "Cartridge.Name " + MISSING, len("N%d.BIN;Short" % block) + 1)]
        if block:
            found.append((18, "warning", 'the record at line %d writes the same property '
                          'file "G%d.VCS"' % (earlier, block - 1), 1))
        out += [problem(at + line, kind, text, column)
                for line, kind, text, column in found]
        earlier = at + 2
    return db(*lines), report(2500 * 9, *out)


def test_large_database_is_checked_alike_on_one_processor_and_on_many():
    """The report of a large database, however many processors the check may
    use, is exactly what each record calls for."""
    database, report = large_database()
    scratch = lay({"ROMFORGE.CFG": database})
    allowed = sorted(os.sched_getaffinity(0))
    try:
        for cpus in ([], *(["taskset", "--cpu-list", ",".join(map(str, allowed[:count]))]
                           for count in (1, 3) if count <= len(allowed))):
            run = subprocess.run([*cpus, *COMMAND, "--check"], cwd=scratch,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 timeout=120)
            what = " ".join(cpus) or "every processor"
            check(f"{what}: standard output", run.stdout, report)
            check(f"{what}: exit status", run.returncode, 1)
            check(f"{what}: standard error", run.stderr, b"")
        check("files", listing(scratch), {"ROMFORGE.CFG": database})
    finally:
        remove(scratch)


def modes_of_the_table():
    """The spellings of every mode as the program's own table of modes lists
    them, each with its aliases: "-a, /a"."""
    source = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src",
                               "romforge.cpp"), encoding="utf-8").read()
    table = source[source.index("constexpr Mode Modes[] = {"):]
    table = table[:table.index("\n};")]
    spellings = []
    for row in re.split(r"\n    \{", table)[1:]:
        words = re.findall(r'"((?:[^"\\]|\\.)*)"', row)
        aliases = re.search(r'\{("[^{}]*")\}\}?,?\s*$', row)
        spelling = words[0]
        if aliases:
            spelling += "".join(", " + alias for alias in re.findall(r'"([^"]*)"',
                                                                     aliases.group(1)))
        spellings.append(spelling)
    return spellings


def test_modern_help_names_every_mode():
    run = subprocess.run([BINARY, "--help"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                         timeout=30)
    check("exit status", run.returncode, 0)
    check("standard error", run.stderr, b"")
    lines = run.stdout.decode().splitlines()
    modes = modes_of_the_table()
    check("the table holds the modes", len(modes) > 10 and "-a, /a" in modes, True)
    for word in modes:
        check(f"a line for {word}", any(line.split("  ")[1:2] == [word]
                                         or line.strip().startswith(word + " ")
                                         for line in lines), True)
    for where in ("ROMFORGE.CFG", "man romforge", "ROMFORGE.TXT"):
        check(f"{where} named", where in run.stdout.decode(), True)
    check("no line wider than 79 columns", max(map(len, lines)) <= 79, True)


def test_reruns_touch_only_what_they_must():
    """--new, --update and --dry-run over a folder with a missing file, one that
    is the same, one that differs and one no record writes: a file that is not
    written keeps its inode and its time stamp."""
    for mode, rewritten in (("--new", set()), ("--update", {"two.VCS"}),
                            ("--dry-run", set())):
        scratch = lay({"ROMFORGE.CFG": THREE, "ONE.VCS": THREE_FILES["ONE.VCS"],
                       "two.VCS": OLD, "OTHER.VCS": OLD, "ONE.BIN": b"", "two.a26": b"",
                       "THREE": b""})
        try:
            long_ago = 1_000_000_000
            before = {}
            for name in ("ONE.VCS", "two.VCS", "OTHER.VCS"):
                path = os.path.join(scratch, name)
                os.utime(path, (long_ago, long_ago))
                before[name] = os.stat(path)
            run = subprocess.run([BINARY, mode], cwd=scratch, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                 timeout=30)
            check(f"{mode}: exit status", run.returncode, 0)
            for name, old in before.items():
                now = os.stat(os.path.join(scratch, name))
                same = (now.st_ino, now.st_mtime_ns) == (old.st_ino, old.st_mtime_ns)
                check(f"{mode}: {name} untouched", same, name not in rewritten)
            check(f"{mode}: THREE.VCS written",
                  os.path.exists(os.path.join(scratch, "THREE.VCS")), mode != "--dry-run")
        finally:
            remove(scratch)


# A folder of images named as collections name them, and a database that knows
# some of them.
COLLECTION = {
    "Mr. Do! (1983) (CBS Electronics).bin": "Mr. Do!",
    "E.T. - The Extra-Terrestrial (1982) (Atari).bin": "E.T.",
    "Qb (V2.09) (PAL).bin": "Qb",
    "Tom & Jerry's Chase (1982).BIN": "Tom & Jerry",
    "Combat (1977) (Atari).a26": "Combat",  # found by its name as typed
    "Space Game.bin": None,  # no record: the defaults
}


def collection_folder():
    records = [line for image, name in COLLECTION.items() if name
               for line in (image + ";" + name + ";", SECOND)]
    files = {"ROMFORGE.CFG": db(*records)}
    files.update({image: b"\0" * 4096 for image in COLLECTION})
    want = {}
    for image, name in COLLECTION.items():
        base = image.rsplit(".", 1)[0]
        want[base + ".VCS"] = (vcs(name=name, image=image) if name else
                               vcs(name=base + ".BIN", image=base + ".BIN"))
    return files, want


def test_the_readme_loop_over_a_real_looking_collection():
    """The README's loop, one run per image: each image gets its own file."""
    files, want = collection_folder()
    scratch = lay(files)
    try:
        run = subprocess.run(
            ["bash", "-c", 'for rom in *.[bB][iI][nN] *.[aA]26; do [ -e "$rom" ] && '
             '"$0" "$rom" </dev/null; done; true', BINARY], cwd=scratch, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, timeout=60)
        check("exit status", run.returncode, 0)
        check("files", listing(scratch), dict(files, **want))
        # The image without a record is in the folder: its type is told.
        check("standard error", run.stderr, b'romforge: no record of ROMFORGE.CFG has the '
              b'image "Space Game.bin"\nromforge: the image "Space Game.bin" is 4096 bytes: '
              b'type 4K; the property file has the default type 2K\n')
    finally:
        remove(scratch)


def test_thousands_of_records_with_one_of_each_mistake():
    """A database of 3,000 good records of varied valid values (comments, blank
    lines, a header comment of sixteen names inside records, CR LF in parts),
    with one mistake of each kind placed among them and a record after each
    whose frame rate of 50 is told: each mistake is named once, with its line and
    column, every record after it is checked as meant, and nothing else is said."""
    rng = random.Random(17)
    types = ["2K", "4K", "E0", "E7", "F6", "F8", "FE", "F4SC", "F6SC", "F8SC", "FASC"]
    header = "# type;rate;ystart;height;xstart;width;left;right;tv;p0;p1;p2;p3;j0;j1;timer;"
    placed = {index * 170 + 40: mistake for index, mistake in enumerate(mistakes())}
    lines, out, records = ["# a keeper's database"], [], 0
    for index in range(3000):
        if index in placed:
            _, mistake_lines, meant, found = mistakes(len(lines), "M%d" % index)[
                list(placed).index(index)]
            lines += mistake_lines
            out += found
            records += meant
            out.append(problem(len(lines) + 2, "warning", NOT_FIFTY, 4))
            lines += ["LATE%d.BIN;Late;" % index, FIFTY]
            records += 1
        values = [rng.choice(types), rng.choice(["10", "15", "20", "30", "60"]),
                  str(rng.randint(0, 60)), str(rng.randint(150, 200)),
                  str(rng.randint(0, 9)), rng.choice(["160", "152"]), rng.choice("AB"),
                  rng.choice("AB"), rng.choice(["Color", "Mono"]),
                  *(rng.choice(["None", "0", "1", "2", "3"]) for _ in range(4)),
                  rng.choice(["None", "0", "1"]), rng.choice(["None", "0", "1"]),
                  str(rng.randint(-63, 63))]
        eol = "\r" if index // 500 % 2 else ""
        between = [header] if index % 7 == 0 else ["# note"] if index % 5 == 0 else []
        lines += [("G%05d.BIN;Game %d;" % (index, index)) + eol, *between,
                  ";".join(values) + ";" + eol]
        lines += [""] if index % 3 == 0 else []
        records += 1
    database = db(*lines)
    scratch = lay({"ROMFORGE.CFG": database})
    try:
        run = subprocess.run([*COMMAND, "--check"], cwd=scratch, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=120)
        check("standard output", run.stdout, report(records, *out))
        check("exit status", run.returncode, 1)
        check("standard error", run.stderr, b"")
    finally:
        remove(scratch)


def wine_test_the_cmd_loop_over_a_real_looking_collection():
    """The guide's loop in cmd.exe, one run per image, under wine."""
    files, want = collection_folder()
    scratch = lay(files)
    batch = tempfile.mkdtemp(prefix="romforge-cmd-")
    try:
        windows_path = lambda path: subprocess.run(
            ["winepath", "-w", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            check=True, timeout=60).stdout.decode().strip()
        # In a batch file, as cmd.exe takes its quotes from there unchanged.
        with open(os.path.join(batch, "loop.cmd"), "w") as f:
            f.write('@for %%%%f in (*.bin *.a26) do "%s" "%%%%f" <NUL\r\n'
                    % windows_path(BINARY))
        subprocess.run(["wine", "cmd", "/c", windows_path(os.path.join(batch, "loop.cmd"))],
                       cwd=scratch, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=120)
        check("files", listing(scratch), dict(files, **want))
    finally:
        remove(scratch)
        remove(batch)


def test_dangling_link_as_database_is_missing():
    scratch = lay({})
    try:
        os.symlink("nowhere", os.path.join(scratch, "ROMFORGE.CFG"))
        run = subprocess.run([BINARY, "-a"], cwd=scratch, stdout=subprocess.PIPE,
                             timeout=30)
        check("standard output", run.stdout, NO_DB)
        check("exit status", run.returncode, 1)
    finally:
        remove(scratch)


def as_nobody():
    """Runs the program as a user other than the superuser: ourselves where we are
    one, else the user nobody, with a copy of the program it can reach."""
    if not IS_ROOT:
        return BINARY, None
    place = tempfile.mkdtemp(prefix="romforge-nobody-")
    os.chmod(place, 0o755)
    copy = os.path.join(place, "romforge")
    shutil.copy(BINARY, copy)

    def become_nobody():
        os.setgroups([])
        os.setgid(NOBODY)
        os.setuid(NOBODY)

    return copy, become_nobody


def test_unreadable_database():
    scratch = lay({"ROMFORGE.CFG": GAME_DB})
    binary, become = as_nobody()
    try:
        os.chmod(scratch, 0o777)
        os.chmod(os.path.join(scratch, "ROMFORGE.CFG"), 0)
        for args in (["GAME"], ["-a"]):
            run = subprocess.run([binary, *args], cwd=scratch, stdout=subprocess.PIPE,
                                 preexec_fn=become, timeout=30)
            check(f"{args}: standard output", run.stdout,
                  b"Error: Could not read ROMFORGE.CFG!")
            check(f"{args}: exit status", run.returncode, 1)
        check("files", sorted(os.listdir(scratch)), ["ROMFORGE.CFG"])
    finally:
        remove(scratch)
        if become is not None:
            remove(os.path.dirname(binary))


def test_reruns_read_only_regular_files_and_keep_their_word():
    """A property file that is a FIFO is never opened to compare; one the user may
    not read is replaced with the reason said; a folder in its place cannot be
    written, and the records after it are still reached. The dry run forecasts
    each of these as the update then does it."""
    database = db("FIFO.BIN;Fifo;", SECOND, "HIDDEN.BIN;Hidden;", SECOND,
                  "DIR.BIN;Dir;", SECOND, "LAST.BIN;Last;", SECOND)
    images = {name + ".BIN": b"" for name in ("FIFO", "HIDDEN", "DIR", "LAST")}
    scratch = lay({"ROMFORGE.CFG": database, "HIDDEN.VCS": OLD, **images}, dirs=("DIR.VCS",))
    binary, become = as_nobody()
    not_read = b"it is not a regular file, so it is not read to compare"
    unreadable = b"it could not be read to compare"
    folder_err = (b'ROMFORGE.CFG:5: error: the property file "DIR.VCS" could not be '
                  b'written: it is a folder\n')
    try:
        os.chmod(scratch, 0o777)
        os.mkfifo(os.path.join(scratch, "FIFO.VCS"))
        hidden = os.path.join(scratch, "HIDDEN.VCS")
        if IS_ROOT:
            os.chown(hidden, NOBODY, NOBODY)  # its owner may write it, not read it
        os.chmod(hidden, 0o200)
        for mode, done, summary in (
                ("--dry-run", b"would be", b"1 to create, 2 to replace, 0 unchanged, 1 could "
                 b"not be written; nothing was written.\n"),
                ("--update", b"was", b"1 created, 2 replaced, 0 unchanged, 1 could not be "
                 b"written.\n")):
            run = subprocess.run([binary, mode], cwd=scratch, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                 preexec_fn=become, timeout=30)
            check(f"{mode}: standard output", run.stdout,
                  b"\nVCS file 'FIFO.VCS' %s replaced: %s.\n" % (done, not_read) +
                  b"\nVCS file 'HIDDEN.VCS' %s replaced: %s.\n" % (done, unreadable) +
                  b"\nVCS file 'DIR.VCS' could not be written: it is a folder.\n" +
                  b"\nVCS file 'LAST.VCS' %s created.\n" % done +
                  b"\nVCS files: " + summary)
            check(f"{mode}: standard error", run.stderr, folder_err)
            check(f"{mode}: exit status", run.returncode, 1)
        for name in ("FIFO.VCS", "HIDDEN.VCS", "LAST.VCS"):
            with open(os.path.join(scratch, name), "rb") as written:
                check(f"{name} after the update", written.read()[:8], b"Stella96")
        check("the folder stays", os.path.isdir(os.path.join(scratch, "DIR.VCS")), True)
    finally:
        remove(scratch)
        if become is not None:
            remove(os.path.dirname(binary))


def test_new_keeps_what_is_there_in_a_folder_it_may_not_write():
    """--new keeps each entry that is there, a file the user may write or a link to
    a folder, though the folder may not be written: only the file it would create
    is told as not written."""
    database = db("OWN.BIN;Own;", SECOND, "LINK.BIN;Link;", SECOND, "NEW.BIN;New;", SECOND)
    scratch = lay({"ROMFORGE.CFG": database, "OWN.VCS": OLD,
                   **{name + ".BIN": b"" for name in ("OWN", "LINK", "NEW")}},
                  dirs=("FOLDER",))
    binary, become = as_nobody()
    why = b"the folder may not be written"
    try:
        os.symlink("FOLDER", os.path.join(scratch, "LINK.VCS"))
        if IS_ROOT:
            os.chown(os.path.join(scratch, "OWN.VCS"), NOBODY, NOBODY)
        before = listing(scratch)
        os.chmod(scratch, 0o555)
        run = subprocess.run([binary, "--new"], cwd=scratch, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                             preexec_fn=become, timeout=30)
        check("standard output", run.stdout,
              b"\nVCS file 'NEW.VCS' could not be written: %s.\n" % why +
              b"\nVCS files: 0 created, 2 kept, 1 could not be written.\n")
        check("standard error", run.stderr,
              b'ROMFORGE.CFG:5: error: the property file "NEW.VCS" could not be '
              b"written: %s\n" % why)
        check("exit status", run.returncode, 1)
        check("files", listing(scratch), before)
    finally:
        os.chmod(scratch, 0o755)
        remove(scratch)
        if become is not None:
            remove(os.path.dirname(binary))


def test_link_to_a_folder_is_replaced_by_the_reruns():
    """A property file that is a link to a folder is a link, replaced as -a
    replaces it: the dry run forecasts it, the update does it, and the folder it
    pointed to stays as it was."""
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.BIN": b""}, dirs=("FOLDER",))
    why = b"it is not a regular file, so it is not read to compare"
    try:
        os.symlink("FOLDER", os.path.join(scratch, "GAME.VCS"))
        for mode, done, summary in (
                ("--dry-run", b"would be", b"0 to create, 1 to replace, 0 unchanged; "
                 b"nothing was written.\n"),
                ("--update", b"was", b"0 created, 1 replaced, 0 unchanged.\n")):
            run = subprocess.run([BINARY, mode], cwd=scratch, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                 timeout=30)
            check(f"{mode}: standard output", run.stdout,
                  b"\nVCS file 'GAME.VCS' %s replaced: %s.\n" % (done, why) +
                  b"\nVCS files: " + summary)
            check(f"{mode}: standard error", run.stderr, b"")
            check(f"{mode}: exit status", run.returncode, 0)
        check("files", listing(scratch),
              {"ROMFORGE.CFG": GAME_DB, "GAME.BIN": b"", "FOLDER": ("dir",),
               "GAME.VCS": vcs(**GAME_VALUES)})
        check("the folder", os.listdir(os.path.join(scratch, "FOLDER")), [])
    finally:
        remove(scratch)


def test_dry_run_forecasts_what_the_permissions_stop():
    """A file the user may not write, and a folder where no file may be made: the
    dry run says "could not be written" for each, as the update then says."""
    binary, become = as_nobody()
    folder_of = {"locked": ("NEW.BIN;New;", b"the folder may not be written"),
                 "open": ("OLD.BIN;Old;", b"it may not be written")}
    scratches = []
    try:
        for kind, (first, why) in folder_of.items():
            name = first.split(".")[0]
            files = {"ROMFORGE.CFG": db(first, SECOND), name + ".BIN": b""}
            if kind == "open":
                files[name + ".VCS"] = OLD
            scratch = lay(files)
            scratches.append(scratch)
            os.chmod(scratch, 0o555 if kind == "locked" else 0o777)
            if kind == "open":
                target = os.path.join(scratch, name + ".VCS")
                if IS_ROOT:
                    os.chown(target, NOBODY, NOBODY)
                os.chmod(target, 0o444)
            for mode, summary in (("--dry-run", b"0 to create, 0 to replace, 0 unchanged, 1 "
                                   b"could not be written; nothing was written.\n"),
                                  ("--update", b"0 created, 0 replaced, 0 unchanged, 1 could "
                                   b"not be written.\n")):
                run = subprocess.run([binary, mode], cwd=scratch, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                     preexec_fn=become, timeout=30)
                check(f"{kind}, {mode}: standard output", run.stdout,
                      b"\nVCS file '%s.VCS' could not be written: %s.\n" % (name.encode(), why)
                      + b"\nVCS files: " + summary)
                check(f"{kind}, {mode}: standard error", run.stderr,
                      b'ROMFORGE.CFG:1: error: the property file "%s.VCS" could not be '
                      b"written: %s\n" % (name.encode(), why))
                check(f"{kind}, {mode}: exit status", run.returncode, 1)
            os.chmod(scratch, 0o755)
    finally:
        for scratch in scratches:
            remove(scratch)
        if become is not None:
            remove(os.path.dirname(binary))


def test_dry_run_forecasts_the_sticky_bit():
    """In a folder with the sticky bit only the owner of the file or of the folder
    may put another file in the file's place: for anyone else the dry run says
    "could not be written" as the update then does, and the file stays."""
    if not IS_ROOT:
        raise Skipped("laying a file of another user needs the superuser")
    binary, become = as_nobody()
    old = vcs(**dict(GAME_VALUES, timer="6"))
    new = vcs(**GAME_VALUES)
    replaced = b"\nVCS file 'GAME.VCS' %s replaced.\n  Timer.Adjustment: 6 -> 7\n"
    why = b"it is another user's, and the folder's sticky bit lets only them replace it"
    scratches = []
    try:
        # The owners of the folder and of the file, and whether the file is replaced.
        for folder_owner, file_owner, replaces in ((0, 0, False), (0, NOBODY, True),
                                                   (NOBODY, 0, True)):
            scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.BIN": b"", "GAME.VCS": old})
            scratches.append(scratch)
            path = os.path.join(scratch, "GAME.VCS")
            os.chown(path, file_owner, file_owner)
            os.chmod(path, 0o666)  # writable by all: only the sticky bit stops its replacement
            os.chown(scratch, folder_owner, folder_owner)
            os.chmod(scratch, 0o1777)
            case = f"folder of {folder_owner}, file of {file_owner}"
            for mode, done, counts, end in (
                    ("--dry-run", b"would be", b"0 to create, %d to replace, 0 unchanged",
                     b"; nothing was written.\n"),
                    ("--update", b"was", b"0 created, %d replaced, 0 unchanged", b".\n")):
                run = subprocess.run([binary, mode], cwd=scratch, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                                     preexec_fn=become, timeout=30)
                if replaces:
                    want = (replaced % done + b"\nVCS files: " + counts % 1 + end, b"", 0)
                else:
                    want = (b"\nVCS file 'GAME.VCS' could not be written: %s.\n" % why +
                            b"\nVCS files: " + counts % 0 + b", 1 could not be written" +
                            end,
                            b'ROMFORGE.CFG:3: error: the property file "GAME.VCS" could '
                            b"not be written: %s\n" % why, 1)
                check(f"{case}, {mode}", (run.stdout, run.stderr, run.returncode), want)
            check(f"{case}: files", listing(scratch),
                  {"ROMFORGE.CFG": GAME_DB, "GAME.BIN": b"",
                   "GAME.VCS": new if replaces else old})
    finally:
        for scratch in scratches:
            remove(scratch)
        remove(os.path.dirname(binary))


def test_replaced_file_keeps_owner_drops_special_bits_and_leaves_hard_links():
    scratch = lay({"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
    try:
        path = os.path.join(scratch, "GAME.VCS")
        os.link(path, os.path.join(scratch, "LINK.VCS"))
        os.chmod(path, 0o7754)
        if IS_ROOT:
            os.chown(path, NOBODY, NOBODY)
        run = subprocess.run([BINARY, "GAME"], cwd=scratch, input=b"Y",
                             stdout=subprocess.PIPE, timeout=30)
        check("standard output", run.stdout, ASK + created("GAME.VCS") + b"\n")
        status = os.lstat(path)
        check("mode", stat.S_IMODE(status.st_mode), 0o754)
        if IS_ROOT:
            check("owner and group", (status.st_uid, status.st_gid), (NOBODY, NOBODY))
        check("files", listing(scratch), {"ROMFORGE.CFG": GAME_DB, "LINK.VCS": OLD,
                                          "GAME.VCS": vcs(**GAME_VALUES)})
    finally:
        remove(scratch)


def test_closed_descriptor_that_cannot_be_held_ends_the_run():
    """With standard input closed and /dev/null out of reach, nothing is read or
    written: a private mount of an unreadable file over /dev/null, as nobody."""
    if not IS_ROOT or shutil.which("unshare") is None:
        raise Skipped("needs the superuser and unshare")
    if subprocess.run(["unshare", "-m", "true"], stderr=subprocess.DEVNULL).returncode:
        raise Skipped("no mount namespace here")
    scratch = lay({"ROMFORGE.CFG": GAME_DB})
    binary, _ = as_nobody()
    try:
        os.chmod(scratch, 0o777)
        barrier = os.path.join(os.path.dirname(binary), "no-null")
        with open(barrier, "wb"):
            pass
        os.chmod(barrier, 0)
        script = ('mount --bind "$1" /dev/null && exec setpriv --reuid=65534 '
                  '--regid=65534 --clear-groups "$2" -a <&-')
        run = subprocess.run(["unshare", "-m", "sh", "-c", script, "sh", barrier, binary],
                             cwd=scratch, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             timeout=30)
        check("standard output", run.stdout, b"")
        check("exit status", run.returncode, 1)
        check("files", sorted(os.listdir(scratch)), ["ROMFORGE.CFG"])
    finally:
        remove(scratch)
        remove(os.path.dirname(binary))


def test_closed_pipe_ends_the_run_as_a_filter():
    """romforge -a | head -n 2 ends by SIGPIPE, and every file it wrote is whole;
    where SIGPIPE is ignored, the failed write is exit status 1."""
    records = 5000
    lines = []
    for index in range(records):
        lines += [f"G{index}.BIN;Game;", SECOND]
    database = db(*lines)
    for ignore, want in ((False, 141), (True, 1)):
        scratch = lay({"ROMFORGE.CFG": database})
        try:
            script = ("trap '' PIPE; " if ignore else "") + \
                '"$1" -a | head -n 2 >/dev/null; echo "${PIPESTATUS[0]}"'
            run = subprocess.run(["bash", "-c", script, "bash", BINARY], cwd=scratch,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 timeout=60)
            check(f"ignored {ignore}: exit status", int(run.stdout), want)
            check(f"ignored {ignore}: a word on standard error", run.stderr != b"",
                  ignore)
            files = listing(scratch)
            del files["ROMFORGE.CFG"]
            if not ignore:  # else the failed writes are only found at the end
                check("the run ended early", len(files) < records, True)
            for name, data in files.items():
                check(f"ignored {ignore}: {name}", data,
                      vcs(name="Game", image=name[:-4] + ".BIN"))
        finally:
            remove(scratch)


def test_scan_round_trip():
    """romforge --scan >> ROMFORGE.CFG, onto a database with CR LF line ends whose
    last line has none: then --check finds no error, -a writes a property file
    for every image with the type found, and a second scan adds nothing."""
    images = {"Mr. Do! (1983) (CBS Electronics).bin": (rom(8192, True), "F8SC"),
              "E.T. - The Extra-Terrestrial.A26": (rom(4096), "4K"),
              "Space Game.Bin": (rom(16384), "F6"), "lower.a26": (rom(2048), "2K"),
              "odd.BIN": (rom(5000), "2K"), "BIG.bin": (rom(32768, True), "F4SC"),
              "FA.bin": (rom(12288), "FASC")}
    database = db("# mine", "GAME.BIN;Game;", GAME_SECOND, eol="\r\n") + b"# no line end"
    scratch = lay(dict({name: data for name, (data, _) in images.items()},
                       **{"ROMFORGE.CFG": database, "se;mi.bin": rom(4096),
                          "game.bin": rom(4096)}))
    try:
        def run(*args, script=None):
            argv = ["bash", "-c", script, "bash", *COMMAND] if script else [*COMMAND, *args]
            return subprocess.run(argv, cwd=scratch, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        scan = run(script='"$@" --scan >> ROMFORGE.CFG')
        check("scan: exit status", scan.returncode, 0)
        err = left_out("se;mi.bin", "holds a semicolon, which would end the record's image "
                       "field")
        check("scan: standard error", scan.stderr, err)
        checked = run("--check")
        check("check: errors", [line for line in checked.stdout.splitlines()
                                if b": error: " in line], [])
        check("check: exit status", checked.returncode, 0)
        batch = run("-a")
        check("batch: exit status", batch.returncode, 0)
        files = [data for name, data in listing(scratch).items() if name.endswith(".VCS")]
        check("batch: files", len(files), len(images) + 1)
        check("batch: the database's own record", listing(scratch)["GAME.VCS"],
              vcs(**GAME_VALUES))
        for name, (_, type) in images.items():
            image = b"Cartridge.Image = %s\r\n" % name.encode()
            texts = [text for text in files if image in text]
            check(f"{name}: its property file", len(texts), 1)
            check(f"{name}: its type", b"Cartridge.Type = %s\r\n" % type.encode() in texts[0],
                  True)
        again = run("--scan")
        check("second scan: standard output", again.stdout, b"")
        check("second scan: exit status", again.returncode, 0)
    finally:
        remove(scratch)


def test_scan_into_the_database_it_reads():
    """romforge --scan > ROMFORGE.CFG: the shell has emptied the database before
    romforge starts, which standard error says before anything else; the scan
    goes on over the empty database. Appended to it, or written to another file,
    nothing is said."""
    emptied = (b"romforge: standard output is ROMFORGE.CFG: if it held records, the shell "
               b"emptied it before romforge started; >> appends\n")
    game = scan_record("game.bin", 4096, ": type 4K", "4K")
    new = scan_record("NEW.bin", 2048, ": type 2K", "2K")
    summary_line = b"romforge: 0 images found in s.pro, 2 read from their size\n"
    if WINE:
        game, new = (record.replace(b"\n", b"\r\n") for record in (game, new))
    for script, err, files in (
            ('"$@" --scan > ROMFORGE.CFG', emptied, {"ROMFORGE.CFG": game + new}),
            ('"$@" --scan=s.pro > ROMFORGE.CFG', emptied + summary_line,
             {"ROMFORGE.CFG": game + new}),
            ('"$@" --scan >> ROMFORGE.CFG', b"", {"ROMFORGE.CFG": GAME_DB + new}),
            ('"$@" --scan > other.cfg', b"", {"ROMFORGE.CFG": GAME_DB, "other.cfg": new})):
        scratch = lay({"ROMFORGE.CFG": GAME_DB, "game.bin": rom(4096), "NEW.bin": rom(2048),
                       "s.pro": b""})
        try:
            run = subprocess.run(["bash", "-c", script, "bash", *COMMAND], cwd=scratch,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE, timeout=120)
            check(f"{script}: standard error", run.stderr, err)
            check(f"{script}: exit status", run.returncode, 0)
            check(f"{script}: files", listing(scratch),
                  {"game.bin": rom(4096), "NEW.bin": rom(2048), "s.pro": b"", **files})
        finally:
            remove(scratch)


def test_scan_of_an_unreadable_image():
    """An image that cannot be read is named, the others still get their records,
    and the exit status is 1."""
    scratch = lay({"A.bin": rom(2048), "BAD.bin": rom(4096), "C.bin": rom(4096)})
    binary, become = as_nobody()
    try:
        os.chmod(scratch, 0o777)
        os.chmod(os.path.join(scratch, "BAD.bin"), 0)
        run = subprocess.run([binary, "--scan"], cwd=scratch, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, preexec_fn=become, timeout=30)
        check("standard output", run.stdout, scan_record("A.bin", 2048, ": type 2K", "2K") +
              scan_record("C.bin", 4096, ": type 4K", "4K"))
        check("standard error", run.stderr,
              left_out("BAD.bin", "cannot be read (Permission denied)"))
        check("exit status", run.returncode, 1)
    finally:
        remove(scratch)
        if become is not None:
            remove(os.path.dirname(binary))


def test_scan_of_names_only_a_posix_system_has():
    """Bytes in a name that no line of the database can hold or that the check
    warns about, each named, and shown as escapes; a backslash, which romforge
    takes for a path. A link to an image is an image; links to nothing and to a
    folder and a FIFO are no images, passed over in silence, but for the count
    of subfolders: the folder's own, not the link named as an image."""
    odd = {"CR\r.bin": "holds a CR, which no line of the database can hold",
           "LF\n.bin": "holds an LF, which no line of the database can hold",
           "EOF\x1a.bin": "holds the control byte 0x1A, which no line of the database "
                          "can hold",
           "back\\slash.bin": "holds a backslash, which romforge takes for a path",
           "\tlead.bin": "holds a tab, which romforge --check warns about in a data line",
           "tab\there.bin": "holds a tab, which romforge --check warns about in a data line",
           "\x1b[2J\x1b[31mRED.bin": "holds the control byte 0x1B, which has no place in "
                                     "a line of the database",
           "del\x7f.a26": "holds the control byte 0x7F, which has no place in a line of the "
                          "database"}
    scratch = lay({name: rom(4096) for name in [*odd, "target"]}, dirs=("dir",))
    try:
        for link, target in (("link.bin", "target"), ("dangling.bin", "nowhere"),
                             ("folder.a26", "dir")):
            os.symlink(target, os.path.join(scratch, link))
        os.mkfifo(os.path.join(scratch, "fifo.bin"))
        run = subprocess.run([BINARY, "--scan"], cwd=scratch, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE, timeout=30)
        check("standard output", run.stdout, scan_record("link.bin", 4096, ": type 4K", "4K"))
        check("standard error", run.stderr, b"".join(
            left_out(name, odd[name]) for name in sorted(odd, key=str.upper)) +
            b"romforge: not read: subfolders: 1\n")
        check("exit status", run.returncode, 0)
    finally:
        remove(scratch)


def start_wine(exe=BINARY):
    """Gives wine a fresh prefix of its own and lets it set that up before the
    first case, so that nothing of it shows in a case's output."""
    os.environ["WINEDEBUG"] = "-all"
    os.environ["WINEPREFIX"] = tempfile.mkdtemp(prefix="romforge-wine-")
    subprocess.run(["wineserver", "--persistent"], check=True, timeout=60)  # one for all cases
    subprocess.run(["wineboot", "--init"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=300)
    subprocess.run(["wine", exe, "--version"], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=300)


def main():
    if WINE:
        start_wine()
    system = "windows" if WINE else "posix"
    table = [(case.name, lambda case=case: run_case(case)) for case in CASES
             if case.system in ("", system)]
    others = []
    if WINE:
        others = [(name[10:].replace("_", " "), function)
                  for name, function in sorted(globals().items())
                  if name.startswith("wine_test_")]
        others.append(("scan round trip", test_scan_round_trip))
        others.append(("scan into the database it reads", test_scan_into_the_database_it_reads))
    elif not VALGRIND:
        others = [(name[5:].replace("_", " "), function)
                  for name, function in sorted(globals().items())
                  if name.startswith("test_")]

    def attempt(test):
        try:
            test[1]()
            return None
        except Skipped as reason:
            return Skipped(reason)
        except Exception:  # one failing case must not hide the others
            return traceback.format_exc(limit=1)

    # The table's cases each have a directory of their own, so they run side by
    # side; the others use the terminal and signals, and run one at a time.
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        outcomes = list(pool.map(attempt, table))
    outcomes += [attempt(test) for test in others]
    passed = failed = skipped = 0
    for (name, _), outcome in zip(table + others, outcomes):
        if outcome is None:
            passed += 1
        elif isinstance(outcome, Skipped):
            skipped += 1
            print(f"SKIP: {name}: {outcome}")
        else:
            failed += 1
            print(f"FAIL: {name}\n{outcome}")
    print(f"{passed} passed, {failed} failed" + (f", {skipped} skipped" if skipped else ""))
    if WINE:
        subprocess.run(["wineserver", "--kill"])
        remove(os.environ["WINEPREFIX"])
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
