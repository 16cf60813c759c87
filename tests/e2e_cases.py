"""The end-to-end table: each case is the files laid in a scratch directory, the
command line, the bytes on standard input, and then exactly what the run must
print, its exit status, and every file the directory holds afterwards."""

import re
from dataclasses import dataclass, field


@dataclass
class Case:
    name: str
    args: list
    stdout: bytes
    status: int = 0
    files: dict = field(default_factory=dict)  # laid before the run
    writes: dict = field(default_factory=dict)  # files new or changed by the run
    stdin: bytes = b""
    dirs: tuple = ()  # directories laid before the run


# A property file as the emulator expects it, written out from the layout the
# tool promises, independently of the program's own code.
DEFAULTS = dict(name="GAME.BIN", image="GAME.BIN", type="2K", rate="60", ystart="38",
                height="200", xstart="0", width="160", left="B", right="B",
                tv="Color", p0="None", p1="None", p2="None", p3="None", j0="0",
                j1="1", timer="0")
SEP = "#" * 78


def vcs(**values):
    v = dict(DEFAULTS, **values)
    lines = ["Stella96", "", SEP,
             "# This file was generated using ROMFORGE.EXE version 0.2a", SEP, "",
             SEP, "# Game information", "#",
             "#   Cartridge type should be: 2K, 4K, E0, E7, F6, F8, FE,",
             "#                             F4SC, F6SC, F8SC or FASC", "#",
             "#   See the Bank Switching document on the Stella 96 home page if you",
             "#   don't know what to put for the cartridge type", "#", SEP,
             "Cartridge.Name = " + v["name"], "Cartridge.Image = " + v["image"],
             "Cartridge.Type = " + v["type"], "",
             SEP, "# Display information", "#",
             "#   Frame rate should be: 10, 15, 20, 30, or 60",
             "#   Height should not exceed 200", "#", SEP,
             "Display.FrameRate = " + v["rate"], "Display.YStart = " + v["ystart"],
             "Display.Height = " + v["height"], "Display.XStart = " + v["xstart"],
             "Display.Width = " + v["width"], "",
             SEP, "# Console default settings", "#",
             "#   Difficulty should be: A or B",
             "#   Television type should be: Color or Mono", "#", SEP,
             "Console.LeftDifficulty = " + v["left"],
             "Console.RightDifficulty = " + v["right"],
             "Console.TelevisionType = " + v["tv"], "",
             SEP, "# Controller information", "#",
             '#   Paddles should be: None or the "physical" paddle to use (0, 1, 2 or 3)',
             '#   Joysticks should be: None or the "physical" joystick to use (0 or 1)',
             "#", SEP]
    turns = '# Players alternate turns so let them use the same "physical" controller'
    if v["p0"] == v["p1"] and v["p0"] != "None":
        lines += ["", turns]
    lines += ["Controller.Paddle0 = " + v["p0"], "Controller.Paddle1 = " + v["p1"],
              "Controller.Paddle2 = " + v["p2"], "Controller.Paddle3 = " + v["p3"], ""]
    if v["j0"] == v["j1"] and v["j0"] != "None":
        lines += [turns]
    lines += ["Controller.Joystick0 = " + v["j0"], "Controller.Joystick1 = " + v["j1"],
              "", SEP, "#",
              "# Timer.Adjustment - allows you to fix the screen jitters in some games",
              "#                    it should be some integer value probably less than 64 ",
              "#", SEP, "Timer.Adjustment = " + v["timer"]]
    return "".join(line + "\r\n" for line in lines).encode("latin-1")


def defaults(base):
    return vcs(name=base + ".BIN", image=base + ".BIN")


HELP = (b"\nROMFORGE.EXE - version 0.2a\n"
        b"----------------------------\n"
        b"Usage: ROMFORGE <filename>  (-h for help, or -a to generate all)\n"
        b"\nThis program generates VCS files compatible with the Stella emulator.\n"
        b"The filename required as parameter must be the name of an Atari 2600\n"
        b"binary ROM file (\"BIN file\" for short). Since the .BIN extension is\n"
        b"assumed, you do not have to specify it within the filename parameter.\n"
        b"\nIf the filename specified is defined in the ROMFORGE.CFG file (which\n"
        b"must lie in the same directory as ROMFORGE.EXE), the VCS file associated\n"
        b"with the BIN file is created using the data found in the ROMFORGE.CFG\n"
        b"file. If there is no such data for the filename specified, the program\n"
        b"creates a default VCS file, which you can edit to your liking.\n"
        b"\nPlease read the ROMFORGE.TXT file for further information.\n\n")
WARN = (b"\nWarning: No data found in ROMFORGE.CFG, so default VCS file will be generated."
        b"\n         Please verify that cartridge Name, Image and Type are correct.\n")
ASK = b"\nVCS file already exists in current directory. Overwrite? (Y-N):"
REFUSED = b"\nVCS file not created.\n"
DONE = b"\nAll defined VCS files have been generated."
NO_DB = b"File ROMFORGE.CFG was not found in current directory."
PATH = b"\nYou must not specify any kind of path with the filename.\n"
EOL = b"Error: Unexpected end of line!"
PREMATURE = b"Error: End of ROMFORGE.CFG file reached prematurely!"
TOO_LONG = b"\nThe filename must not be longer than 75 characters.\n"


def created(name):
    return b"\nVCS file '" + name.encode("latin-1") + b"' was created.\n"


def longer(key, line, capacity):
    return b"Error: %s in line %d of ROMFORGE.CFG is longer than %d characters!" % (
        key.encode(), line, capacity)


SECOND = "2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;"
GAME_SECOND = "4K;30;40;190;8;152;A;B;Mono;0;0;None;None;1;1;7;"
GAME_VALUES = dict(name="Game", image="GAME.BIN", type="4K", rate="30", ystart="40",
                   height="190", xstart="8", width="152", left="A", right="B",
                   tv="Mono", p0="0", p1="0", j0="1", j1="1", timer="7")


def db(*lines, eol="\n"):
    return "".join(line + eol for line in lines).encode("latin-1")


GAME_DB = db("# test database", "", "GAME.BIN;Game;", GAME_SECOND)
THREE = db("# three records", "ONE.BIN;First One;", SECOND, "",
           "# the second", "two.a26;Second;", "F8;60;38;200;0;160;A;A;Color;1;2;1;1;0;0;5;",
           "THREE;Third;", "  E0 ;60;38;200;0;160;B;B;Color;None;None;None;None;None;None;0;")
THREE_OUT = b"".join(created(n) for n in ("ONE.VCS", "two.VCS", "THREE.VCS")) + DONE
THREE_FILES = {
    "ONE.VCS": vcs(name="First One", image="ONE.BIN"),
    "two.VCS": vcs(name="Second", image="two.a26", type="F8", left="A", right="A",
                   p0="1", p1="2", p2="1", p3="1", j0="0", j1="0", timer="5"),
    "THREE.VCS": vcs(name="Third", image="THREE", type="E0 ", j0="None", j1="None"),
}
OLD = b"old contents\r\n"


# The kinds of problem the summary counts, in its order, each with the words
# by which its messages are known (one of those parted by "|").
KINDS = [("line out of step", "lines out of step", "out of step"),
         ("miscounted line", "miscounted lines", " are expected: "),
         ("missing field", "missing fields", "is missing: "),
         ("value too long", "values too long", "is longer than"),
         ("path", "paths", "holds a path"),
         ("record without second line", "records without second line",
          "no second line before the end"),
         ("NUL byte", "NUL bytes", "a NUL byte"),
         ("read error", "read errors", "the memory available|could not be read"),
         ("invalid value", "invalid values", "is not one of|is not a whole number"),
         ("trailing space", "trailing spaces", "ends in a space"),
         ("same property file", "same property files", "the same property file"),
         ("image not found by name", "images not found by name", "NAME.bin"),
         ("empty base name", "empty base names", "empty base name"),
         ("tab", "tabs", "a tab in|and tabs"),
         ("ignored text", "ignored texts", "is ignored: "),
         ("data after the end mark", "data after the end mark", "after the end mark")]


class Problem(bytes):
    """A line of the check's report, knowing its kind for the summary."""


def problem(line, kind, text, column=None):
    where = b"%d" % line if column is None else b"%d:%d" % (line, column)
    result = Problem(b"ROMFORGE.CFG:%s: %s: %s\n" % (where, kind.encode(),
                                                    text.encode("latin-1")))
    result.kind = kind
    result.what = next(index for index, (_, _, words) in enumerate(KINDS)
                       if any(word in text for word in words.split("|")))
    return result


def summary(records, errors, warnings, kinds=()):
    plural = lambda n, word: f"{n} {word}" + ("" if n == 1 else "s")
    counts = "".join(f" ({', '.join(kinds)})" if kinds else "")
    return (f"ROMFORGE.CFG: {plural(records, 'record')}, {plural(errors, 'error')}, "
            f"{plural(warnings, 'warning')}{counts}\n").encode()


def report(records, *problems):
    """The report of problems, in their order, and its summary."""
    counts = [sum(p.what == index for p in problems) for index in range(len(KINDS))]
    kinds = [f"{n} {KINDS[index][0 if n == 1 else 1]}"
             for index, n in enumerate(counts) if n]
    return b"".join(problems) + summary(
        records, sum(p.kind == "error" for p in problems),
        sum(p.kind == "warning" for p in problems), kinds)


NOT_BY_NAME = "is not of the form NAME.bin: only romforge -a writes its property file"
MISSING = "is missing: the line ends before its semicolon"
NOT_A_TYPE = "is not one of 2K, 4K, E0, E7, F6, F8, FE, F4SC, F6SC, F8SC, FASC"
ENDS_IN_SPACE = "ends in a space, which is written into the property file"

# A database with every kind of problem the check knows, line by line.
EVERY_PROBLEM = db(
    "# every kind of problem",                                              # 1
    "GAME.BIN;Game;", SECOND,                                               # 2, 3
    "\tTAB.BIN;Tab;",                                                       # 4
    "2K;50;38;250;0;160;C;B;color;none;4;None;None;2;1;x;",                 # 5
    "SPACE.bin ;Space ;",                                                   # 6
    " 4K ;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0; extra;",     # 7
    "game.bin;Again;", SECOND,                                              # 8, 9
    "GAME.A26;A26;", SECOND,                                                # 10, 11
    "TWO.DOTS.BIN;Dots;", SECOND,                                           # 12, 13
    ".BIN;Hidden;", SECOND,                                                 # 14, 15
    "sub/PATH.BIN;Path;", SECOND,                                           # 16, 17
    "SHORT.BIN;Short", SECOND,                                              # 18, 19
    "FIFTEEN.BIN;F;", SECOND.rsplit(";", 2)[0] + ";",                       # 20, 21
    "LONG.BIN;L;", SECOND.replace("160", "16000"),                          # 22, 23
    " \t ", SECOND,                                                         # 24, 25
    "LAST.BIN;Last;",                                                       # 26
    "# only a comment") + b"\x1ajunk after\n"                              # 28
EVERY_PROBLEM_OUT = report(
    13,
    problem(4, "warning", "a tab in a data line: only spaces are dropped before a "
            "field, and a tab is kept in the value", 1),
    problem(5, "warning", 'Display.FrameRate "50" is not one of 10, 15, 20, 30, 60', 4),
    problem(5, "warning", 'Display.Height "250" is not a whole number of at most 200', 10),
    problem(5, "warning", 'Console.LeftDifficulty "C" is not one of A, B', 20),
    problem(5, "warning", 'Console.TelevisionType "color" is not one of Color, Mono', 24),
    problem(5, "warning", 'Controller.Paddle0 "none" is not one of None, 0, 1, 2, 3', 30),
    problem(5, "warning", 'Controller.Paddle1 "4" is not one of None, 0, 1, 2, 3', 35),
    problem(5, "warning", 'Controller.Joystick0 "2" is not one of None, 0, 1', 47),
    problem(5, "warning", 'Timer.Adjustment "x" is not a whole number (a sign may lead)',
            51),
    problem(6, "warning", 'Cartridge.Image "SPACE.bin " ' + ENDS_IN_SPACE, 1),
    problem(6, "warning", 'Cartridge.Name "Space " ' + ENDS_IN_SPACE, 12),
    problem(7, "warning", 'Cartridge.Type "4K " ' + ENDS_IN_SPACE, 2),
    problem(7, "warning", 'the text after Timer.Adjustment is ignored: " extra;"', 59),
    problem(8, "warning", 'the record at line 2 writes the same property file "game.VCS"',
            1),
    problem(10, "warning", 'Cartridge.Image "GAME.A26" ' + NOT_BY_NAME, 1),
    problem(10, "warning", 'the record at line 2 writes the same property file "GAME.VCS"',
            1),
    problem(14, "warning", 'Cartridge.Image ".BIN" has an empty base name: its property '
            'file would be the hidden ".VCS"', 1),
    problem(16, "error", 'Cartridge.Image "sub/PATH.BIN" holds a path', 1),
    problem(18, "error", "Cartridge.Name " + MISSING, 16),
    problem(21, "error", "Timer.Adjustment " + MISSING, 54),
    problem(23, "error", 'Display.Width "16000" is longer than 4 characters', 16),
    problem(24, "warning", "a line of spaces and tabs is a data line, not a blank one"),
    problem(24, "error", "Cartridge.Image " + MISSING, 4),
    problem(26, "error", "the record has no second line before the end of ROMFORGE.CFG"),
    problem(28, "warning", "the 11 bytes after the end mark 0x1A are ignored"))


def table_of_names_case():
    """Enough records for the table of property files to grow, and a record
    whose second line comes only after a comment longer than one read."""
    lines, out = ["# names"], []
    for index in range(1500):
        image = "R%05d.BIN" % index
        if index == 1000:
            image = "r00001.bin"
            out.append(problem(len(lines) + 1, "warning", 'the record at line 4 writes the '
                               'same property file "r00001.VCS"', 1))
        if index == 1200:
            image = "R00002.Bin"
            out.append(problem(len(lines) + 1, "warning", 'the record at line 6 writes the '
                               'same property file "R00002.VCS"', 1))
            lines += [image + ";N;", "# " + "c" * 40000, SECOND]
            continue
        lines += [image + ";N;", SECOND]
    return ("the same property file among many records", db(*lines), report(1500, *out), 0)


def long_name_case():
    """Names longer than the table keeps in short: the same file once more."""
    name = "L" * 296
    return ("the same long name twice",
            db(name + ".BIN;N;", SECOND, name.lower() + ".bin;N;", SECOND),
            report(2,
                   problem(1, "error", 'Cartridge.Image "%s.BIN" is longer than 79 '
                           'characters' % name, 1),
                   problem(3, "error", 'Cartridge.Image "%s.bin" is longer than 79 '
                           'characters' % name.lower(), 1),
                   problem(3, "warning", 'the record at line 1 writes the same property '
                           'file "%s.VCS"' % name.lower(), 1)), 1)


OUT_OF_STEP = ", and every later record out of step"
UNCOMMENT = " holds it commented out (delete the # there)"
AS_SECOND = "; romforge -a reads this line as its second line" + OUT_OF_STEP
AS_FIRST = "; romforge -a reads this line as the first line of a record" + OUT_OF_STEP
STRAY = ("a stray line, neither a record's first line nor its second (delete it, or put "
         "# before it); romforge -a reads it as ")
SHORT = "the line has 15 fields, 16 are expected: "
LONG = "the line has 17 fields, 16 are expected: "
FIFTY = SECOND.replace(";60;", ";50;", 1)
NOT_FIFTY = 'Display.FrameRate "50" is not one of 10, 15, 20, 30, 60'


def second(**change):
    """SECOND with some of its sixteen values, by index, replaced: a text to
    stand for a value and the semicolon after it."""
    values = [value + ";" for value in SECOND.split(";")[:16]]
    for index, text in change.items():
        values[int(index[1:])] = text
    return "".join(values)


def mistakes(at=0, tag=""):
    """One mistake of each kind people make, as (name, lines, records meant,
    report lines): the one message of each, with its column where it points into
    a line. The lines come after line at ("@N" in a text is its line N); tag
    makes their image names unique."""
    a, b = f"A{tag}.BIN;A;", f"B{tag}.BIN;B;"

    def p(line, kind, text, column=None):
        text = re.sub(r"@(\d+)", lambda match: str(at + int(match.group(1))), text)
        return problem(at + line, kind, text, column)

    return [
        ("a second line commented out", [a, "# " + SECOND, b, SECOND], 2,
         [p(3, "error", "the record at line @1 has no second line: line @2" + UNCOMMENT +
            AS_SECOND)]),
        ("a second line missing", [a, "# A", "", b, SECOND], 2,
         [p(4, "error", "the record at line @1 has no second line (type it before this "
            "line)" + AS_SECOND)]),
        ("a first line typed twice", [a, a, SECOND], 1,
         [p(2, "error", "this line repeats the first line of the record at line @1 "
            "(delete it)" + AS_SECOND)]),
        ("a second line doubled", [a, SECOND, SECOND, "", b, SECOND], 2,
         [p(3, "error", "this line repeats the second line of the record at line @1 "
            "(delete it)" + AS_FIRST)]),
        ("a first line commented out", [a, SECOND, "#" + b, SECOND], 1,
         [p(4, "error", "this second line has no first line: line @3" + UNCOMMENT +
            AS_FIRST)]),
        # The lone second line's own values are checked too.
        ("a first line missing", [a, SECOND, "", FIFTY], 1,
         [p(4, "error", "this second line has no first line (type it before this line, "
            "or delete this line)" + AS_FIRST), p(4, "warning", NOT_FIFTY, 4)]),
        ("a stray line between records", [a, SECOND, "see the notes", b, SECOND], 2,
         [p(3, "error", STRAY + "the first line of a record" + OUT_OF_STEP)]),
        ("a stray line inside a record", [a, "to do:", SECOND], 1,
         [p(2, "error", STRAY + "the second line of the record at line @1" +
            OUT_OF_STEP)]),
        ("a first line's semicolon typed as a space", [f"A{tag}.BIN A;", SECOND], 1,
         [p(1, "error", "the line has 1 field, 2 are expected: a semicolon is missing "
            f'after Cartridge.Image? type ; between "A{tag}.BIN" and "A"',
            len(f"A{tag}.BIN") + 1)]),
        ("a first line's semicolon doubled", [f"A{tag}.BIN;;A;", SECOND], 1,
         [p(1, "warning", "the line has 3 fields, 2 are expected: a semicolon is doubled "
            "after Cartridge.Image? delete one", len(f"A{tag}.BIN;") + 1)]),
        ("a semicolon dropped between two values", [a, second(v5="160")], 1,
         [p(2, "error", SHORT + 'a semicolon is missing after Display.Width? type ; '
            'between "160" and "B"', 19)]),
        ("a semicolon typed as a space", [a, second(v6="B ")], 1,
         [p(2, "error", SHORT + 'a semicolon is missing after Console.LeftDifficulty? '
            'type ; between "B" and "B"', 21)]),
        ("a value holding two values", [a, second(v5="160 ")], 1,
         [p(2, "error", SHORT + 'a semicolon is missing after Display.Width? type ; '
            'between "160" and "B"', 19)]),
        # Between two numbers a semicolon could go in several places: the values
        # as their fields mostly hold them are likelier.
        ("a semicolon dropped between two numbers", [a, second(v3="200")], 1,
         [p(2, "error", SHORT + 'a semicolon is missing after Display.Height? type ; '
            'between "200" and "0"', 13)]),
        # A frame rate of 50 and a height of 205 are only warnings: the likeliest
        # reading keeps them, and they are told as usual.
        ("a semicolon dropped beside values that are not valid",
         [a, "2K;50;38205;0;160;B;B;Color;None;None;None;None;0;1;0;"], 1,
         [p(2, "warning", NOT_FIFTY, 4),
          p(2, "error", SHORT + 'a semicolon is missing after Display.YStart? type ; '
            'between "38" and "205"', 9),
          p(2, "warning", 'Display.Height "205" is not a whole number of at most 200', 9)]),
        ("a semicolon dropped after the type, before a frame rate of 50",
         [a, "F8SC50;31;182;0;152;A;A;Color;0;None;None;None;None;None;61;"], 1,
         [p(2, "error", SHORT + 'a semicolon is missing after Cartridge.Type? type ; '
            'between "F8SC" and "50"', 5), p(2, "warning", NOT_FIFTY, 5)]),
        ("a semicolon dropped after a height over 200",
         [a, "F6SC;60;35;201;1152;B;B;Color;None;None;None;None;0;None;47;"], 1,
         [p(2, "warning", 'Display.Height "201" is not a whole number of at most 200', 12),
          p(2, "error", SHORT + 'a semicolon is missing after Display.XStart? type ; '
            'between "1" and "152"', 17)]),
        ("a semicolon typed as a comma", [a, second(v8="Color,")], 1,
         [p(2, "error", SHORT + 'a semicolon is missing after Console.TelevisionType? type '
            '; for the "," between "Color" and "None"', 29)]),
        ("a value dropped with its semicolon", [a, second(v7="")], 1,
         [p(2, "error", SHORT + 'Console.RightDifficulty is missing? type its value and '
            '; before "Color"', 22)]),
        ("the last semicolon dropped", [a, SECOND[:-1]], 1,
         [p(2, "error", "Timer.Adjustment " + MISSING, 55)]),
        # The batch run stops at "Color" in a paddle's place.
        ("a semicolon doubled", [a, second(v6=";B;")], 1,
         [p(2, "error", LONG + "a semicolon is doubled after Display.Width? delete one",
            20)]),
        # The batch run reads every value into a field it fits: no error.
        ("a semicolon doubled near the end", [a, second(v14=";1;")], 1,
         [p(2, "warning", LONG + "a semicolon is doubled after Controller.Joystick0? "
            "delete one", 52)]),
        ("a value typed twice", [a, second(v6="B;B;")], 1,
         [p(2, "error", LONG + '"B" after Display.Width is one value too many? delete it '
            'and its ;', 20)]),
        # Where the batch run's own reading is the likeliest, its own messages.
        ("a value after the last", [a, SECOND + "7;"], 1,
         [p(2, "warning", 'the text after Timer.Adjustment is ignored: "7;"', 56)]),
    ]


def mistake_cases():
    """Each mistake alone, and a record after it that is still checked as meant:
    its frame rate of 50 is told at its own line."""
    cases = []
    for name, lines, records, problems in mistakes():
        later = problem(len(lines) + 2, "warning", NOT_FIFTY, 4)
        cases.append(("one mistake, one message: " + name,
                      db(*lines, "NEXT.BIN;Next;", FIFTY),
                      report(records + 1, *problems, later),
                      1 if any(p.kind == "error" for p in problems) else 0))
    return cases


def check_cases():
    """romforge --check: each database with exactly the lines it must print; it
    writes nothing."""
    cases = [
        ("a clean database", GAME_DB, summary(1, 0, 0), 0),
        ("an empty database", b"", summary(0, 0, 0), 0),
        ("every kind of problem", EVERY_PROBLEM, EVERY_PROBLEM_OUT, 1),
        ("CR LF reads like LF", EVERY_PROBLEM.replace(b"\n", b"\r\n"),
         EVERY_PROBLEM_OUT.replace(b"11 bytes", b"12 bytes"), 1),
        ("a byte order mark and a lone 0x1A at the end are fine",
         b"\xef\xbb\xbf" + GAME_DB + b"\x1a", summary(1, 0, 0), 0),
        ("a first line where a second is due: the records after it read as meant",
         db("LONE.BIN;Lone;", "T.BIN;Two;", SECOND, "OK.BIN;Ok;", SECOND),
         report(3, problem(2, "error", "the record at line 1 has no second line (type it "
                           "before this line)" + AS_SECOND)), 1),
        ("overlong values in both lines",
         db("G" * 76 + ".BIN;" + "N" * 80 + ";", SECOND.replace("2K", "F8SC12")),
         report(1,
                problem(1, "error", 'Cartridge.Image "%s.BIN" is longer than 79 characters'
                        % ("G" * 76), 1),
                problem(1, "error", 'Cartridge.Name "%s" is longer than 79 characters'
                        % ("N" * 80), 82),
                problem(2, "error", 'Cartridge.Type "F8SC12" is longer than 5 characters', 1),
                problem(2, "warning", 'Cartridge.Type "F8SC12" ' + NOT_A_TYPE, 1)), 1),
        ("valid values at their edges", db(
            "A.BIN;A;", "FASC;10;0;200;9999;0;A;A;Mono;3;2;1;0;None;0;-63;",
            "B.BIN;B;", "E7;15;12;0;1;1;B;B;Color;None;None;None;None;1;1;+7;"),
         summary(2, 0, 0), 0),
        ("values just outside", db(
            "A.BIN;A;", "fasc;0;-1;201;1.5;;a;AB;MONO;-1;3 ;None;None;None;0;+;"),
         report(1,
                problem(2, "warning", 'Cartridge.Type "fasc" ' + NOT_A_TYPE, 1),
                problem(2, "warning", 'Display.FrameRate "0" is not one of 10, 15, 20, 30, '
                        '60', 6),
                problem(2, "warning", 'Display.YStart "-1" is not a whole number', 8),
                problem(2, "warning", 'Display.Height "201" is not a whole number of at '
                        'most 200', 11),
                problem(2, "warning", 'Display.XStart "1.5" is not a whole number', 15),
                problem(2, "warning", 'Display.Width "" is not a whole number', 19),
                problem(2, "warning", 'Console.LeftDifficulty "a" is not one of A, B', 20),
                problem(2, "error", 'Console.RightDifficulty "AB" is longer than 1 '
                        'characters', 22),
                problem(2, "warning", 'Console.RightDifficulty "AB" is not one of A, B', 22),
                problem(2, "warning", 'Console.TelevisionType "MONO" is not one of Color, '
                        'Mono', 25),
                problem(2, "warning", 'Controller.Paddle0 "-1" is not one of None, 0, 1, 2, '
                        '3', 30),
                problem(2, "warning", 'Controller.Paddle1 "3 " ' + ENDS_IN_SPACE, 33),
                problem(2, "warning", 'Timer.Adjustment "+" is not a whole number (a sign '
                        'may lead)', 53)), 1),
        ("an image without a dot that ends in spaces", db("GAME   ;x;", SECOND),
         report(1, problem(1, "warning", 'Cartridge.Image "GAME   " ' + ENDS_IN_SPACE, 1),
                problem(1, "warning", 'Cartridge.Image "GAME   " ' + NOT_BY_NAME, 1)), 0),
        ("a NUL byte ends the check", db("A.BIN;A;", SECOND) + b"# \0\n" + db("x", "y"),
         report(1, problem(3, "error", "a NUL byte: romforge stops here, and the rest is "
                           "not checked")), 1),
        ("one byte after the end mark", GAME_DB + b"\x1a\n",
         report(1, problem(5, "warning", "the 1 byte after the end mark 0x1A is ignored")),
         0),
        ("the end mark inside a line", db("A.BIN;A;", SECOND) + b"# x\x1ay",
         report(1, problem(3, "warning", "the 1 byte after the end mark 0x1A is ignored")),
         0),
        # A report line far larger than any buffer the check keeps, with escapes.
        ("a value of 200,000 characters", db("A.BIN;" + "\t\"x" * 50000 + ";", SECOND),
         report(1, problem(1, "warning", "a tab in a data line: only spaces are dropped "
                           "before a field, and a tab is kept in the value", 7),
                problem(1, "error", 'Cartridge.Name "%s" is longer than 79 characters'
                        % ("\\t\\\"x" * 50000), 7)), 1),
        # Columns count the bytes of the line in the file: a CR inside a line is
        # one, a byte order mark is none (editors do not show it).
        ("columns count a CR inside a line, not the byte order mark",
         b"\xef\xbb\xbf" + db("A.BIN;a ;", "2K\r;5\r0;38;200;0;160;B;B;Color;None;None;"
                              "None;None;0;1;0;", eol="\r\n"),
         report(1, problem(1, "warning", 'Cartridge.Name "a " ' + ENDS_IN_SPACE, 7),
                problem(2, "warning", NOT_FIFTY, 5)), 0),
    ]
    cases += [table_of_names_case(), long_name_case(), (
        "the same file from a line with a CR inside, before a longer odd line",
        db("GAME.BIN;G;", SECOND, "GA\rME.BIN;G;", SECOND + "\t" + "0" * 100),
        report(2, problem(3, "warning", 'the record at line 1 writes the same property file '
                          '"GAME.VCS"', 1),
               problem(4, "warning", "a tab in a data line: only spaces are dropped before a "
                       "field, and a tab is kept in the value", 56),
               problem(4, "warning", 'the text after Timer.Adjustment is ignored: "\\t%s"'
                       % ("0" * 100), 56)), 0)]
    cases += mistake_cases()
    return [Case("--check: " + name, ["--check"], out, status,
                 files={"ROMFORGE.CFG": database})
            for name, database, out, status in cases] + [
        Case("--check: a missing database", ["--check"], NO_DB, 1),
        Case("--check: a database that is a directory", ["--check"],
             b"Error: Could not read ROMFORGE.CFG!", 1, dirs=("ROMFORGE.CFG",)),
        Case("--check writes nothing and asks nothing", ["--check"], summary(1, 0, 0),
             files={"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD}),
    ]


def long_field_cases():
    """A value one character longer than its field, in each group, is refused
    with its key, its line and the field's capacity; a value that just fits is
    written as it stands."""
    second = SECOND.split(";")[:16]
    cases = []
    for index, key, capacity in [(0, "Cartridge.Type", 5), (3, "Display.Height", 4),
                                 (6, "Console.LeftDifficulty", 1),
                                 (8, "Console.TelevisionType", 5),
                                 (11, "Controller.Paddle2", 4),
                                 (14, "Controller.Joystick1", 4),
                                 (15, "Timer.Adjustment", 4)]:
        fields = list(second)
        fields[index] = "9" * (capacity + 1)
        cases.append(Case(f"overlong {key}", ["GAME"],
                          longer(key, 3, capacity), 1,
                          files={"ROMFORGE.CFG": db("#", "GAME.BIN;Game;",
                                                    ";".join(fields) + ";")}))
    for key, first in [("Cartridge.Image", "G" * 76 + ".BIN;Game;"),
                       ("Cartridge.Name", "GAME.BIN;" + "N" * 80 + ";")]:
        cases.append(Case(f"overlong {key}", ["-a"], longer(key, 1, 79), 1,
                          files={"ROMFORGE.CFG": db(first, SECOND)}))
    fitting = ";".join(["F4SC", "9999", "9", "9999", "9", "9999", "A", "B", "Mono",
                        "None", "None", "3", "3", "None", "None", "+063"]) + ";"
    cases.append(Case("values that just fit their fields", ["GAME"],
                      created("GAME.VCS") + b"\n",
                      files={"ROMFORGE.CFG": db("GAME.BIN;" + "N" * 79 + ";", fitting)},
                      writes={"GAME.VCS": vcs(name="N" * 79, type="F4SC", rate="9999",
                                              ystart="9", height="9999", xstart="9",
                                              width="9999", left="A", tv="Mono",
                                              p2="3", p3="3", j0="None", j1="None",
                                              timer="+063")}))
    return cases


CASES = [
    # The command line.
    Case("no argument prints the help", [], HELP),
    Case("two arguments print the help", ["GAME", "OTHER"], HELP),
    Case("-h prints the help", ["-h"], HELP),
    Case("/h prints the help", ["/h"], HELP),
    Case("--help prints the help", ["--help"], HELP),
    Case("--version", ["--version"], b"romforge 0.2a\n"),
    Case("-H is a ROM name", ["-H"], WARN + created("-H.VCS") + b"\n",
         files={"ROMFORGE.CFG": b""}, writes={"-H.VCS": defaults("-H")}),
    Case("-A is a ROM name", ["-A"], NO_DB, 1),
    Case("/? is refused as a path", ["/?"], PATH, 1, files={"ROMFORGE.CFG": GAME_DB}),
    Case("/A is refused as a path", ["/A"], PATH, 1),
    Case("a slash is refused", ["sub/GAME"], PATH, 1, files={"ROMFORGE.CFG": GAME_DB}),
    Case("a backslash is refused", ["sub\\GAME"], PATH, 1,
         files={"ROMFORGE.CFG": GAME_DB}),
    Case("a path after the dot is refused too", ["GAME.x/y"], PATH, 1,
         files={"ROMFORGE.CFG": GAME_DB}),
    Case("76 characters are refused before the database is read", ["L" * 76 + ".BIN"],
         TOO_LONG, 1),
    Case("the path check comes before the length check", ["L" * 80 + "/x"], PATH, 1),
    Case("75 characters are taken", ["L" * 75 + ".BIN"],
         WARN + created("L" * 75 + ".VCS") + b"\n", files={"ROMFORGE.CFG": b""},
         writes={"L" * 75 + ".VCS": defaults("L" * 75)}),

    # The single-ROM lookup.
    Case("a record is found", ["GAME"], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": GAME_DB}, writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("the key ignores case, the output keeps it", ["game.bin"],
         created("game.VCS") + b"\n", files={"ROMFORGE.CFG": GAME_DB},
         writes={"game.VCS": vcs(**GAME_VALUES)}),
    Case("GAME. is the base name GAME", ["GAME."], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": GAME_DB}, writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("an indented first line and spaces before the semicolon match", ["GAME"],
         created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("   GAME.BIN  ;Game;", GAME_SECOND)},
         writes={"GAME.VCS": vcs(**dict(GAME_VALUES, image="GAME.BIN  "))}),
    Case("a longer image name does not match", ["GAME"],
         WARN + created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("GAME.BINX;Game;", GAME_SECOND)},
         writes={"GAME.VCS": defaults("GAME")}),
    Case("a semicolon in the name never matches", ["GA;ME"],
         WARN + created("GA;ME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("GA;ME.BIN;Game;", GAME_SECOND)},
         writes={"GA;ME.VCS": defaults("GA;ME")}),
    Case("a .A26 image is not found by name", ["GAME.A26"],
         WARN + created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("GAME.A26;Game;", GAME_SECOND)},
         writes={"GAME.VCS": defaults("GAME")}),
    Case("the first of two records wins", ["GAME"], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": GAME_DB + db("GAME.BIN;Other;", SECOND)},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("a second line can match too", ["4K"], created("4K.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("X.BIN;X;", "4K.bin;Odd;", SECOND)},
         writes={"4K.VCS": vcs(name="Odd", image="4K.bin")}),
    Case("a matching line without a semicolon", ["GAME"], EOL, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN", SECOND)}),
    Case("an empty database gives the defaults", ["GAME"],
         WARN + created("GAME.VCS") + b"\n", files={"ROMFORGE.CFG": b""},
         writes={"GAME.VCS": defaults("GAME")}),
    Case("defaults keep the name's case", ["game"], WARN + created("game.VCS") + b"\n",
         files={"ROMFORGE.CFG": b"# nothing\n"}, writes={"game.VCS": defaults("game")}),
    Case("an empty base name", [".BIN"], WARN + created(".VCS") + b"\n",
         files={"ROMFORGE.CFG": b""}, writes={".VCS": defaults("")}),
    Case("a missing database", ["GAME"], NO_DB, 1),
    Case("a database that is a directory", ["GAME"],
         b"Error: Could not read ROMFORGE.CFG!", 1, dirs=("ROMFORGE.CFG",)),
    Case("the matching line is the last line", ["GAME"], PREMATURE, 1,
         files={"ROMFORGE.CFG": b"# x\nGAME.BIN;Game;"}),
    Case("only comments follow the matching line", ["GAME"], PREMATURE, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN;Game;", "# no second line", "   ")}),
    Case("a cut-off first line", ["GAME"], EOL, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN;Game", SECOND)}),
    Case("a second line of fifteen fields", ["GAME"], EOL, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN;Game;", SECOND.rsplit(";", 2)[0] + ";")}),
    Case("a second line without its last semicolon", ["GAME"], EOL, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN;Game;", SECOND[:-1])}),
    Case("a NUL byte in a line", ["GAME"],
         b"Error: Line 2 of ROMFORGE.CFG holds a NUL byte!", 1,
         files={"ROMFORGE.CFG": b"# x\nGA\0ME.BIN;Game;\n" + SECOND.encode() + b"\n"}),
    Case("a NUL byte after the record is never read", ["GAME"],
         created("GAME.VCS") + b"\n", files={"ROMFORGE.CFG": GAME_DB + b"\0\n"},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),

    # The database format.
    Case("CR LF reads like LF; stray CRs are dropped", ["GAME"],
         created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("# t", "GA\rME.BIN;Ga\rme;", GAME_SECOND, eol="\r\n")},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("0x1A ends the data", ["-a"], created("ONE.VCS") + DONE,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND) + b"\x1aTWO.BIN;Two;\n"},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")}),
    Case("0x1A inside a record cuts it off", ["-a"], PREMATURE, 1,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;") + b"\x1a" + db(SECOND)}),
    Case("field spaces: leading dropped, trailing kept, empty fields", ["GAME"],
         created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("GAME.BIN;  My Game  ;",
                                   "  4K ;60;38;200;0;160;B;B;;None;None;None;None;0;1;0; extra;")},
         writes={"GAME.VCS": vcs(name="My Game  ", type="4K ", tv="")}),
    Case("a long comment line stays one comment", ["-a"], created("ONE.VCS") + DONE,
         files={"ROMFORGE.CFG": db("#" + "x" * 300, "ONE.BIN;One;", SECOND,
                                   "  #" + "y" * 5000)},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")}),
    Case("a tab starts a data line", ["-a"], EOL, 1,
         files={"ROMFORGE.CFG": db("\t# not a comment", SECOND)}),
    Case("a value keeps its tabs and trailing spaces", ["-a"], created("ONE.VCS") + DONE,
         files={"ROMFORGE.CFG": db("ONE.BIN;\tOne \t ;", SECOND)},
         writes={"ONE.VCS": vcs(name="\tOne \t ", image="ONE.BIN")}),
    Case("a byte order mark before a record", ["GAME"], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": b"\xef\xbb\xbf" + db("GAME.BIN;Game;", GAME_SECOND)},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("a byte order mark before a comment keeps the line numbers", ["-a"],
         b"Error: Line 3 of ROMFORGE.CFG holds a NUL byte!", 1,
         files={"ROMFORGE.CFG": b"\xef\xbb\xbf# x\n\n\0\n"}),
    Case("a byte order mark later on is data", ["-a"], EOL, 1,
         files={"ROMFORGE.CFG": db("# x", "\xef\xbb\xbf# y", SECOND)}),
    *long_field_cases(),
    *check_cases(),

    # The batch run.
    Case("three records", ["-a"], THREE_OUT, files={"ROMFORGE.CFG": THREE},
         writes=THREE_FILES),
    Case("/a is the batch switch", ["/a"], THREE_OUT,
         files={"ROMFORGE.CFG": THREE.replace(b"\n", b"\r\n")}, writes=THREE_FILES),
    Case("the last line without a line end", ["-a"], THREE_OUT,
         files={"ROMFORGE.CFG": THREE[:-1]}, writes=THREE_FILES),
    Case("only comments and blank lines", ["-a"], DONE,
         files={"ROMFORGE.CFG": db("# nothing", "", "    ", "   # here")}),
    Case("a missing database in a batch", ["-a"], NO_DB, 1),
    Case("a path in an image field ends the batch", ["-a"],
         created("ONE.VCS") + PATH, 1,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND, "sub/GAME.BIN;Game;",
                                   SECOND, "TWO.BIN;Two;", SECOND)},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")}),
    Case("a lone data line takes the next first line", ["-a"],
         created("ONE.VCS") + EOL, 1,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND, "LONE.BIN;Lone;",
                                   "T.B;Two;", SECOND)},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")}),
    Case("an overlong field stops the batch at its record", ["-a"],
         created("ONE.VCS") + longer("Display.Width", 6, 4), 1,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND, "#", "TWO.BIN;Two;",
                                   "", SECOND.replace("160", "16000"))},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")}),
    Case("a NUL byte stops the batch at its line", ["-a"],
         created("ONE.VCS") + b"Error: Line 3 of ROMFORGE.CFG holds a NUL byte!", 1,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND) + b"# \0\n"},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")}),
    Case("the same image twice, second refused", ["-a"],
         created("GAME.VCS") + ASK + REFUSED, 1, stdin=b"n",
         files={"ROMFORGE.CFG": GAME_DB + db("GAME.BIN;Again;", SECOND,
                                             "ONE.BIN;One;", SECOND)},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("the same image twice, second accepted", ["-a"],
         created("GAME.VCS") + ASK + created("GAME.VCS") + DONE, stdin=b"y",
         files={"ROMFORGE.CFG": GAME_DB + db("GAME.BIN;Again;", SECOND)},
         writes={"GAME.VCS": vcs(name="Again")}),
    Case("each question reads one byte", ["-a"],
         ASK + created("ONE.VCS") + ASK + REFUSED, 1, stdin=b"Y\n",
         files={"ROMFORGE.CFG": THREE, "ONE.VCS": OLD, "two.VCS": OLD},
         writes={"ONE.VCS": THREE_FILES["ONE.VCS"]}),

    # The overwrite question.
    Case("an existing file, answered Y", ["GAME"], ASK + created("GAME.VCS") + b"\n",
         stdin=b"Y", files={"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    *[Case(f"an existing file, answered {key!r}", ["GAME"], ASK + REFUSED, 1,
           stdin=key, files={"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
      for key in (b"n", b"N", b"\n", b"\x1b", b"", b"Q")],
    Case("the question comes after the lookup's warning", ["GAME"],
         WARN + ASK + REFUSED, 1, files={"ROMFORGE.CFG": b"", "GAME.VCS": OLD}),
    Case("an existing directory is asked about and cannot be replaced", ["GAME"],
         ASK + b"Could not open file 'GAME.VCS'.", 1, stdin=b"y",
         files={"ROMFORGE.CFG": GAME_DB}, dirs=("GAME.VCS",)),
]
