#!/usr/bin/env python3
"""The manual renders as it is meant to. A macro that alternates two fonts (.BR,
.IR, .BI ...) sets its arguments one against the next with no space between, so
one word given after another in it comes out as the two run together (".BR .bin ;
a tab" renders ".bin;atab"); groff sees nothing wrong there, so that is looked
for here first. Then groff renders the manual, and any warning fails the test.
Usage: manual_test.py MANUAL. Exits 77 (skipped) where groff is missing, once the
macros have been looked at."""

import re
import shutil
import subprocess
import sys

ALTERNATING = (".BR", ".BI", ".IB", ".IR", ".RB", ".RI")


def arguments(text):
    """A macro line's arguments, as roff parts them: at spaces, but a quoted
    one keeps its spaces, and "" in it is a quote."""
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
            end = text.find(" ", at)
            end = len(text) if end < 0 else end
            found.append(text[at:end])
            at = end
    return found


def shown(argument):
    """What an argument puts on the page, near enough to tell where it begins
    and ends: no font changes, an escaped character as a mark."""
    argument = re.sub(r"\\f(\(..|\[[^]]*\]|.)", "", argument)
    argument = argument.replace("\\&", "").replace("\\-", "-").replace("\\e", "\\")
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
    render = subprocess.run(["groff", "-man", "-Tutf8", "-ww", manual],
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if render.stderr or render.returncode:
        print(render.stderr, end="")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
