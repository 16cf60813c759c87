#!/usr/bin/env python3
"""The manual renders as it is meant to. A macro that alternates two fonts (.BR,
.IR, .BI ...) sets its arguments one against the next with no space between, so
one word given after another in it comes out as the two run together (".BR .bin ;
a tab" renders ".bin;atab"); groff sees nothing wrong there, so that is looked
for here first. Then groff renders the manual, and any warning fails the test.
Last, it is rendered as the build renders ROMFORGE.TXT and as man shows it, at
several widths, and every command line must come out as a shell takes it, its
quotes kept, and every file name whole, broken at no line's end.
Usage: manual_test.py MANUAL. Exits 77 (skipped) where groff is missing, once the
macros have been looked at."""

import re
import shlex
import shutil
import subprocess
import sys

ALTERNATING = (".BR", ".BI", ".IB", ".IR", ".RB", ".RI")


def arguments(text):
    """A macro line's arguments, as roff parts them: at spaces, but a quoted
    one keeps its spaces, and "" in it is a quote; an escaped space ("\\ ")
    parts nothing."""
    found = []
    at = 0
    while at < len(text):
        if text[at] == " ":
            at += 1
        elif text[at] == '"':
            end = at + 1
            word = ""
            while end < len(text):
                if text.startswith('""', end):
                    word += '"'
                    end += 2
                elif text[end] == '"':
                    end += 1
                    break
                else:
                    word += text[end]
                    end += 1
            found.append(word)
            at = end
        else:
            end = at
            while end < len(text) and text[end] != " ":
                end += 2 if text[end] == "\\" else 1
            found.append(text[at:end])
            at = end
    return found


def shown(argument):
    """What an argument puts on the page, near enough to tell where it begins
    and ends: no font changes, an escaped character as a mark."""
    argument = re.sub(r"\\f(\(..|\[[^]]*\]|.)", "", argument)
    for escape, mark in (("\\&", ""), ("\\%", ""), ("\\-", "-"), ("\\ ", " "), ("\\~", " "),
                         ("\\(dq", '"'), ("\\e", "\\")):
        argument = argument.replace(escape, mark)
    return re.sub(r"\\(\(..|\[[^]]*\]|.)", "?", argument)


def glued_words(manual):
    """Each line where an alternating macro runs two words together."""
    faults = []
    with open(manual, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            macro, _, rest = line.rstrip("\n").partition(" ")
            if macro not in ALTERNATING:
                continue
            pieces = [shown(argument) for argument in arguments(rest)]
            for left, right in zip(pieces, pieces[1:]):
                if left[-1:].isalnum() and right[:1].isalnum():
                    faults.append(f"{manual}:{number}: {macro} runs '{left}' and '{right}' "
                                  f"together, as it sets its arguments with no space "
                                  f"between them")
                    break
    return faults


# The build renders ROMFORGE.TXT 78 columns wide, not hyphenated; man fills the
# terminal, 80 columns or any other, and hyphenates. A name that one width breaks
# is whole at the next, so several are tried.
WIDTHS = (60, 66, 72, 78, 80, 90, 100)
DEVICES = ("ascii", "utf8")
FONT_MACROS = (".B", ".I") + ALTERNATING

# A word with the extension of a file the manual speaks of names a file.
FILE_NAME = re.compile(r"\S*\.(bin|a26|vcs|cfg|txt|tmp|pro|exe|rom|zip)", re.IGNORECASE)


def literal_pieces(macro, rest):
    """The bold and italic text of a font macro's line: names, options,
    messages. A .BI or .IB line is one piece, as a placeholder in a name is part
    of the name."""
    pieces = arguments(rest)
    if macro in (".B", ".I"):
        return [" ".join(pieces)]
    if macro in (".BI", ".IB"):
        return ["".join(pieces)]
    return pieces[0::2] if macro in (".BR", ".IR") else pieces[1::2]


def file_names(manual):
    """The words of the file names the manual shows, as they are shown (a name
    with spaces may break at them): the words that end in the extension of a file
    it speaks of or hold a folder, and the words of its bold or italic text that
    hold a hyphen, as a ROM's name may (Pac-Man)."""
    names = set()
    with open(manual, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            macro, _, rest = line.partition(" ")
            if not line.startswith("."):
                text, literal = line, re.findall(r"\\f[BI](.*?)(?=\\f[RP]|$)", line)
            elif macro in FONT_MACROS:
                text, literal = " ".join(arguments(rest)), literal_pieces(macro, rest)
            else:
                continue
            words = [word for word in shown(text).split()
                     if FILE_NAME.fullmatch(word.strip(",;:()'\"<"))
                     or re.search(r"\w/\w", word)]
            words += [word for piece in literal for word in shown(piece).split()
                      if re.search(r"\w-\w", word) and not word.startswith("-")]
            names.update(word.strip(",;:()'\"<") for word in words if "?" not in word)
    return names


def struck(line):
    """A line as grotty sets it with -c, one (character, bold) a cell: a bold
    character is struck over itself, an italic one over an underscore."""
    cells = []
    at = 0
    while at < len(line):
        strokes = [line[at]]
        at += 1
        while at + 1 < len(line) and line[at] == "\b":
            strokes.append(line[at + 1])
            at += 2
        char = next((stroke for stroke in reversed(strokes) if stroke != "_"), "_")
        cells.append((char, strokes.count(char) > 1))
    return cells


def render(manual, device, width, hyphenated):
    """The manual's lines as groff sets them, each a list of cells."""
    command = ["groff", "-man", "-T" + device, "-P-c", f"-rLL={width}n", manual]
    if not hyphenated:
        command.insert(-1, "-rHY=0")
    page = subprocess.run(command, capture_output=True, encoding="utf-8", check=True).stdout
    return [struck(line) for line in page.splitlines()]


def bold_runs(page):
    """Each run of bold text on a rendered page, the spaces and line breaks
    between its words kept; an empty line or text not in bold ends it."""
    runs = []
    run = None
    for cells in page:
        text = "".join(char for char, _ in cells).strip()
        if not text and run is not None:
            runs.append(run)
            run = None
        gap = ""
        for char, bold in cells:
            if char == " ":
                gap += char
            elif bold:
                run = char if run is None else run + gap + char
                gap = ""
            elif run is not None:
                runs.append(run)
                run = None
        if run is not None:
            run += "\n"
    if run is not None:
        runs.append(run)
    return [run.rstrip("\n") for run in runs]


def command_lines(page):
    """The command lines a rendered page shows: each run of bold text that begins
    with "romforge" and a space, and each line of an example that begins with the
    prompt "$ ", with the lines "> " that go on with it, their line breaks kept."""
    commands = [run for run in bold_runs(page) if re.match(r"romforge\s", run)]
    prompted = None
    for cells in page:
        text = "".join(char for char, _ in cells).strip()
        if text.startswith("> ") and prompted is not None:
            prompted += "\n" + text[2:]
            continue
        if prompted is not None:
            commands.append(prompted)
        prompted = text[2:] if text.startswith("$ ") else None
    return commands


# The modes that take --pro as a second word.
RERUNS = ("--new", "--update", "--dry-run")
# What ends a command, and what takes the next word for a file.
CONTROL = ("|", "||", "&", "&&", ";")
REDIRECTION = ("<", ">", ">>", "<<", "<&", ">&", "<>", ">|")


def unquoted(command):
    """Why the shell does not run a command line as the manual means it, or None.
    romforge takes one argument, or a rerun and --pro, so other words after it
    are a name with spaces that lost its quotes; a quoted name holds no line
    break nor a run of spaces, which the page made and the name lacks."""
    lexer = shlex.shlex(command, posix=True, punctuation_chars=True)
    lexer.whitespace_split = True
    try:
        tokens = list(lexer)
    except ValueError as error:
        return f"the shell cannot read it: {error}"
    for at, token in enumerate(tokens):
        if token != "romforge" or at > 0 and tokens[at - 1] not in CONTROL:
            continue
        words = []
        rest = iter(tokens[at + 1:])
        for word in rest:
            if word in CONTROL:
                break
            if word in REDIRECTION:
                next(rest, None)
            else:
                words.append(word)
        pro = [word for word in words if word == "--pro" or word.startswith("--pro=")]
        if (len(words) == 2 and len(pro) == 1 and
                next(word for word in words if word not in pro) in RERUNS):
            continue
        if len(words) > 1:
            return f"the shell gives romforge {len(words)} arguments, {words}, where it takes one"
        if any("\n" in word or "  " in word for word in words):
            return f"its argument {words[0]!r} is not the name typed: the page broke or spread it"
    return None


def broken_names(lines, names):
    """Each file name that a line's end breaks, at a hyphen of its own or at one
    that hyphenation put in, with the two ends."""
    for line, after in zip(lines, lines[1:]):
        line = line.rstrip()
        if not line.endswith(("-", "\u2010")) or not after.split():
            continue
        end, start = line.split()[-1], after.split()[0]
        for joined, cut in ((end + start, len(end)), (end[:-1] + start, len(end) - 1)):
            for name in names:
                at = joined.find(name)
                while at >= 0:
                    if at < cut < at + len(name):
                        yield name, f"'{end}' / '{start}'"
                    at = joined.find(name, at + 1)


def rendering_faults(manual):
    """Each fault of the command lines and file names at any of the widths, told
    once, as the first rendering that shows it shows it."""
    names = file_names(manual)
    faults = {}
    for device in DEVICES:
        for hyphenated in (False, True):
            for width in WIDTHS:
                where = f"at {width} columns, -T{device}{', hyphenated' if hyphenated else ''}"
                page = render(manual, device, width, hyphenated)
                for command in command_lines(page):
                    why = unquoted(command)
                    if why is not None:
                        faults.setdefault(" ".join(command.split()),
                                          f"the command line {command!r} ({where}): {why}")
                lines = ["".join(char for char, _ in cells) for cells in page]
                for name, ends in broken_names(lines, names):
                    faults.setdefault(name, f"the file name '{name}' is broken at a line's "
                                            f"end ({where}): {ends}")
                flat = " ".join(" ".join(lines).split())
                for name in names:
                    if name not in flat:
                        faults.setdefault(name, f"the file name '{name}' is nowhere whole "
                                                f"({where})")
    return [f"{manual}: {fault}" for fault in faults.values()]


def main():
    manual = sys.argv[1]
    faults = glued_words(manual)
    for fault in faults:
        print(fault)
    if faults:
        return 1
    if shutil.which("groff") is None:
        print("groff missing: the manual is not rendered")
        return 77
    warned = subprocess.run(["groff", "-man", "-Tutf8", "-ww", manual],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if warned.stderr or warned.returncode:
        print(warned.stderr, end="")
        return 1
    faults = rendering_faults(manual)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
