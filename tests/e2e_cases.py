"""The end-to-end table: each case is the files laid in a scratch directory, the
command line, the bytes on standard input, and then exactly what the run must
print, its exit status, and every file the directory holds afterwards."""

import hashlib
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
    links: dict = field(default_factory=dict)  # symbolic links laid: name -> target
    stderr: bytes = b""
    # Whether standard output is text in the system's own line ends (CR LF on
    # Windows), as records to append to a database are.
    native_eol: bool = False
    system: str = ""  # "posix" or "windows": run against that build only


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
# --help: every mode, one line each, then where the guide is on the system.
MODERN_HELP = (
    b"romforge 0.2a: writes the property files (.VCS) of the Stella emulator\n"
    b"for Atari 2600 ROM images, from the cartridge database ROMFORGE.CFG in\n"
    b"the current folder; each file is written to the current folder.\n"
    b"\n"
    b"Usage: romforge NAME | -a | OPTION\n"
    b"\n"
    b"  NAME           write NAME.VCS for the ROM image NAME.bin or NAME.a26 (a name\n"
    b'                 with spaces is given in quotes: "Space Game.bin")\n'
    b"  -a, /a         write a property file for every record, asking before it\n"
    b"                 replaces a file\n"
    b"  --check        report every problem of the database, write nothing\n"
    b"  --check=FILE   the same for FILE in place of ROMFORGE.CFG\n"
    b"  --new          write the property files that are missing, keep the others\n"
    b"  --update       write the missing files, replace those whose text would change\n"
    b"  --dry-run      tell what --update would do, write nothing\n"
    b"  --pro          with --new, --update or --dry-run: Stella's per-ROM files\n"
    b"                 (NAME.pro) in place of the .VCS files\n"
    b"  --pro=LIST     the same, each begun from LIST's entry for its image: a Stella\n"
    b"                 properties file or the table of stella -listrominfo\n"
    b"  --scan         print a record for each ROM image here that has none\n"
    b"  --scan=FILE    the same, each image first looked up by its MD5 in FILE, a\n"
    b"                 Stella properties file or the table of stella -listrominfo\n"
    b"  --import=FILE  print a record for every record of FILE, a list of the same\n"
    b"                 kinds; - for FILE or LIST reads standard input\n"
    b"  --help         this help\n"
    b"  --version      the version\n"
    b"  -h, /h         the short help\n"
    b"\n")
# Two or more words where one ROM name is meant.
ARGUMENTS = (b"romforge: %d arguments: a ROM name with spaces needs quotes, as in "
             b'romforge "Space Game.bin"\n')
WARN = (b"\nWarning: No data found in ROMFORGE.CFG, so default VCS file will be generated."
        b"\n         Please verify that cartridge Name, Image and Type are correct.\n")
ASK = b"\nVCS file already exists in current directory. Overwrite? (Y-N):"
REFUSED = b"\nVCS file not created.\n"
EXISTS = b"romforge: %s exists\n"  # before the batch's question
DONE = b"\nAll defined VCS files have been generated."
NO_DB = b"File ROMFORGE.CFG was not found in current directory."
def record_error(line, text, column=None):
    """What standard error tells of an error of a record that ends a run, or,
    with its column, as the check tells it."""
    where = b"%d" % line if column is None else b"%d:%d" % (line, column)
    return b"ROMFORGE.CFG:%s: error: %s\n" % (where, text.encode("latin-1"))


MISSING_ON = lambda line, key: record_error(line, key + " " + MISSING)
NO_SECOND_ON = lambda line: record_error(line, "the record has no second line before "
                                               "the end of ROMFORGE.CFG")
NUL_ON = lambda line: record_error(line, "a NUL byte: romforge stops here, and the rest is "
                                         "not checked")


def no_record(key):
    """What standard error tells of a single ROM without a record."""
    return b'romforge: no record of ROMFORGE.CFG has the image "%s"\n' % key.encode("latin-1")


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
         ("type that does not fit its image", "types that do not fit their images",
          " images; the image is "),
         ("trailing space", "trailing spaces", "ends in a space"),
         ("same property file", "same property files", "the same property file"),
         ("short name", "short names", "short name of"),
         ("device name", "device names", "keeps for a device"),
         ("image under the other extension", "images under the other extension",
          "which holds"),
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
    # A note is no problem: the summary does not count it.
    result.what = None if kind == "note" else next(
        index for index, (_, _, words) in enumerate(KINDS)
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


NOT_BY_NAME = ("is not of the form NAME.bin or NAME.a26: only romforge -a writes its "
               "property file")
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
    "GAME.ROM;A26;", SECOND,                                                # 10, 11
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
    problem(10, "warning", 'Cartridge.Image "GAME.ROM" ' + NOT_BY_NAME, 1),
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
                   problem(1, "error", 'Cartridge.Image "%s..." (300 bytes) is longer '
                           'than 79 characters' % name[:200], 1),
                   problem(3, "error", 'Cartridge.Image "%s..." (300 bytes) is longer '
                           'than 79 characters' % name.lower()[:200], 1),
                   problem(3, "warning", 'the record at line 1 writes the same property '
                           'file "%s..." (300 bytes)' % name.lower()[:200], 1)), 1)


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
                        'character', 22),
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
        # A huge value is shown by its first 200 bytes, escaped, and its length.
        ("a value of 150,000 bytes", db("A.BIN;" + "\t\"x" * 50000 + ";", SECOND),
         report(1, problem(1, "warning", "a tab in a data line: only spaces are dropped "
                           "before a field, and a tab is kept in the value", 7),
                problem(1, "error", 'Cartridge.Name "%s..." (150,000 bytes) is longer '
                        'than 79 characters' % ("\\t\\\"x" * 66 + "\\t\\\""), 7)), 1),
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


def too_long(line, key, value, capacity, column=None):
    return record_error(line, '%s "%s" is longer than %d character%s'
                        % (key, value, capacity, "" if capacity == 1 else "s"), column)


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
                                                    ";".join(fields) + ";")},
                          stderr=too_long(3, key, fields[index], capacity)))
    for key, first in [("Cartridge.Image", "G" * 76 + ".BIN;Game;"),
                       ("Cartridge.Name", "GAME.BIN;" + "N" * 80 + ";")]:
        cases.append(Case(f"overlong {key}", ["-a"], longer(key, 1, 79), 1,
                          files={"ROMFORGE.CFG": db(first, SECOND)},
                          stderr=too_long(1, key, first.split(";")[key == "Cartridge.Name"],
                                          79)))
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


# The name of the bytes of "ÉTÉ" in UTF-8 as Windows spells them in code page
# 1252, as the file system here has it.
CP1252_UPPER = b"\xc3\x89T\xc3\x89".decode("cp1252")

# Names as collections name their images: dots, spaces, parentheses.
MR_DO = "Mr. Do! (1983) (CBS Electronics)"
ET = "E.T. - The Extra-Terrestrial (1982) (Atari)"
DOTTED_DB = db(MR_DO + ".bin;Mr. Do!;", GAME_SECOND, ET + ".BIN;E.T.;", SECOND,
               "Mr. Run.bin;Mr. Run;", SECOND)
HINT = b'romforge: a name with a dot is given with its extension: romforge "%s.bin"\n'


def dotted_name_cases():
    """The base name is the name less the part from its last dot on."""
    mr_do = dict(GAME_VALUES, name="Mr. Do!", image=MR_DO + ".bin")
    batch = {MR_DO + ".VCS": vcs(**mr_do), ET + ".VCS": vcs(name="E.T.", image=ET + ".BIN"),
             "Mr. Run.VCS": vcs(name="Mr. Run", image="Mr. Run.bin")}
    return [
        Case("a dotted name with its extension finds its record", [MR_DO + ".bin"],
             created(MR_DO + ".VCS") + b"\n", files={"ROMFORGE.CFG": DOTTED_DB},
             writes={MR_DO + ".VCS": vcs(**mr_do)}),
        Case("the extension in any case", [ET + ".bin"], created(ET + ".VCS") + b"\n",
             files={"ROMFORGE.CFG": DOTTED_DB},
             writes={ET + ".VCS": vcs(name="E.T.", image=ET + ".BIN")}),
        Case("a dotted name without its extension finds its record", [MR_DO],
             created(MR_DO + ".VCS") + b"\n", files={"ROMFORGE.CFG": DOTTED_DB},
             writes={MR_DO + ".VCS": vcs(**mr_do)}),
        *[Case(f"a name whose last dot starts no extension is its own base name: {name}",
               [name], WARN + created(name + ".VCS") + b"\n", files={"ROMFORGE.CFG": b""},
               writes={name + ".VCS": defaults(name)}, stderr=no_record(name + ".bin"))
          for name in ("Ms. Pac-Man (1982) (Atari) [!]", "Qb (V2.09) (PAL)")],
        Case("a long extension is cut, and hinted at", ["GAME.TOOLONG"],
             WARN + created("GAME.VCS") + b"\n", files={"ROMFORGE.CFG": b""},
             writes={"GAME.VCS": defaults("GAME")},
             stderr=no_record("GAME.bin") + HINT % b"GAME.TOOLONG"),
        Case("the batch takes a dotted image without an extension whole", ["-a"],
             created("Ms. Pac-Man (1982).VCS") + DONE,
             files={"ROMFORGE.CFG": db("Ms. Pac-Man (1982);Ms. Pac-Man;", SECOND)},
             writes={"Ms. Pac-Man (1982).VCS": vcs(name="Ms. Pac-Man",
                                                   image="Ms. Pac-Man (1982)")}),
        Case("an extension that is one is not hinted at", ["GAME.A.B"],
             WARN + created("GAME.A.VCS") + b"\n", files={"ROMFORGE.CFG": b""},
             writes={"GAME.A.VCS": defaults("GAME.A")}, stderr=no_record("GAME.A.bin")),
        Case("the batch names each file after its image less the extension", ["-a"],
             b"".join(created(name) for name in (MR_DO + ".VCS", ET + ".VCS", "Mr. Run.VCS"))
             + DONE, files={"ROMFORGE.CFG": DOTTED_DB}, writes=batch),
        Case("--check: names that differ only in the case of a letter beyond a to z",
             ["--check"],
             report(2, problem(3, "warning", 'the record at line 1 writes the same property '
                               'file "\xc3\x89T\xc3\x89.VCS"', 1)),
             files={"ROMFORGE.CFG": db("\xc3\xa9T\xc3\xa9.BIN;A;", SECOND,
                                       "\xc3\x89T\xc3\x89.BIN;B;", SECOND)}, system="posix"),
        Case("--check: bytes that are no UTF-8 are folded a to z only", ["--check"],
             summary(2, 0, 0),
             files={"ROMFORGE.CFG": db("\xe9T\xe9.BIN;A;", SECOND, "\xc9T\xc9.BIN;B;",
                                       SECOND)}, system="posix"),
        # Windows opens names in its ANSI code page (1252 here), and compares them so.
        Case("--check on Windows: one file to the code page's case folding", ["--check"],
             report(2, problem(3, "warning", 'the record at line 1 writes the same property '
                               'file "\xc9T\xc9.VCS"', 1)),
             files={"ROMFORGE.CFG": db("\xe9T\xe9.BIN;A;", SECOND, "\xc9T\xc9.BIN;B;",
                                       SECOND)}, system="windows"),
        Case("--check on Windows: UTF-8 bytes are other letters of the code page",
             ["--check"], summary(2, 0, 0),
             files={"ROMFORGE.CFG": db("\xc3\xa9T\xc3\xa9.BIN;A;", SECOND,
                                       "\xc3\x89T\xc3\x89.BIN;B;", SECOND)},
             system="windows"),
        Case("--update on Windows: the second record of one file in the code page is left "
             "out", ["--update"],
             created("\xe9T\xe9.VCS") + b"\nVCS files: 1 created, 0 replaced, 0 unchanged, 1 "
             b"left out as an earlier record writes the same file.\n", 1,
             files={"ROMFORGE.CFG": db("\xe9T\xe9.BIN;A;", SECOND, "\xc9T\xc9.BIN;B;",
                                       SECOND), "\xe9T\xe9.BIN": b""},
             writes={"\xe9T\xe9.VCS": vcs(name="A", image="\xe9T\xe9.BIN")},
             stderr=b'ROMFORGE.CFG:3: error: the record at line 1 writes the same property '
             b'file "\xc9T\xc9.VCS": it is not written over\n', system="windows"),
        Case("--new on Windows: UTF-8 bytes write two files", ["--new"],
             created("\xc3\xa9T\xc3\xa9.VCS") + created("\xc3\x89T\xc3\x89.VCS") +
             b"\nVCS files: 2 created, 0 kept.\n",
             files={"ROMFORGE.CFG": db("\xc3\xa9T\xc3\xa9.BIN;A;", SECOND,
                                       "\xc3\x89T\xc3\x89.BIN;B;", SECOND),
                    "\xc3\xa9T\xc3\xa9.BIN": b"", CP1252_UPPER + ".BIN": b""},
             writes={"\xc3\xa9T\xc3\xa9.VCS": vcs(name="A", image="\xc3\xa9T\xc3\xa9.BIN"),
                     CP1252_UPPER + ".VCS": vcs(name="B", image="\xc3\x89T\xc3\x89.BIN")},
             system="windows"),
        Case("--check: a dotted image with .bin is reached by name", ["--check"],
             summary(3, 0, 0), files={"ROMFORGE.CFG": DOTTED_DB}),
        Case("--check: dotted images that write one file", ["--check"],
             report(2, problem(3, "warning", 'Cartridge.Image "Mr. Do!.rom" ' + NOT_BY_NAME, 1),
                    problem(3, "warning", 'the record at line 1 writes the same property file '
                            '"Mr. Do!.VCS"', 1)),
             0, files={"ROMFORGE.CFG": db("mr. do!.bin;A;", SECOND, "Mr. Do!.rom;B;",
                                               SECOND)}),
    ]


# A name with a version number, whose last dot is taken for an extension's.
PONG = "RAM-Pong (NTSC) v1.0"
PONG_VALUES = dict(GAME_VALUES, name="RAM-Pong", image=PONG + ".bin")


def record_name_cases():
    """Where no record has the base name of the name typed, the record whose base
    name is the whole name is taken; a record found names the file in its own
    spelling, as -a does, the defaults in the name's."""
    pong_db = db("# RAM-Pong", PONG + ".bin;RAM-Pong;", GAME_SECOND)
    v1 = dict(name="V1", image="RAM-Pong (NTSC) v1.bin")
    return [
        Case("a name with a version number finds the record of its whole name", [PONG],
             created(PONG + ".VCS") + b"\n",
             files={"ROMFORGE.CFG": pong_db, PONG + ".bin": rom(4096)},
             writes={PONG + ".VCS": vcs(**PONG_VALUES)}),
        Case("the record of the base name comes first, wherever it stands", [PONG],
             created("RAM-Pong (NTSC) v1.VCS") + b"\n",
             files={"ROMFORGE.CFG": pong_db + db("RAM-Pong (NTSC) v1.bin;V1;", SECOND)},
             writes={"RAM-Pong (NTSC) v1.VCS": vcs(**v1)}),
        Case("a broken record of the whole name is passed over for the base name's",
             [PONG], created("RAM-Pong (NTSC) v1.VCS") + b"\n",
             files={"ROMFORGE.CFG": db(PONG + ".bin;Broken;", "RAM-Pong (NTSC) v1.bin;V1;",
                                       SECOND)},
             writes={"RAM-Pong (NTSC) v1.VCS": vcs(**v1)}),
        Case("of the whole name's images the first record is taken", [PONG + "  "],
             created(PONG + ".VCS") + b"\n",
             files={"ROMFORGE.CFG": db(PONG + ".A26;A26;", SECOND) + pong_db},
             writes={PONG + ".VCS": vcs(name="A26", image=PONG + ".A26")}),
        Case("a record of the whole name without its second line ends the run", [PONG],
             PREMATURE, 1, files={"ROMFORGE.CFG": db("# RAM-Pong", PONG + ".bin;RAM-Pong;")},
             stderr=NO_SECOND_ON(2)),
        Case("without a record the version number is cut off as before", [PONG],
             WARN + created("RAM-Pong (NTSC) v1.VCS") + b"\n",
             files={"ROMFORGE.CFG": db("RAM-Pong (NTSC) v1.1.bin;Other;", SECOND),
                    PONG + ".bin": rom(4096)},
             writes={"RAM-Pong (NTSC) v1.VCS": defaults("RAM-Pong (NTSC) v1")},
             stderr=no_record("RAM-Pong (NTSC) v1.bin")),
        Case("a name with no extension taken off reaches no .a26 record", [MR_DO],
             WARN + created(MR_DO + ".VCS") + b"\n",
             files={"ROMFORGE.CFG": db(MR_DO + ".a26;Mr. Do!;", SECOND)},
             writes={MR_DO + ".VCS": defaults(MR_DO)}, stderr=no_record(MR_DO + ".bin")),
        *[Case(f"a record found names the file in its own spelling: {typed} finds {image}",
               [typed], created(base + ".VCS") + b"\n",
               files={"ROMFORGE.CFG": db(image + ";Found;", SECOND)},
               writes={base + ".VCS": vcs(name="Found", image=image.lstrip())})
          for typed, image, base in (
              ("game.bin", "GAME.BIN", "GAME"), ("space game", "Space Game.bin", "Space Game"),
              ("t & j [!].A26", "T & J [!].a26", "T & J [!]"),
              ("t & j [!].a26", "   T & J [!].Bin  ", "T & J [!]"),
              ("ram-pong (ntsc) V1.0", PONG + ".a26", PONG))],
        Case("a name in other case asks about the file -a wrote and writes no other",
             ["space game"], ASK + created("Space Game.VCS") + b"\n", stdin=b"y",
             files={"ROMFORGE.CFG": db("Space Game.bin;Space Game;", SECOND),
                    "Space Game.VCS": OLD},
             writes={"Space Game.VCS": vcs(name="Space Game", image="Space Game.bin")}),
    ]


def rerun_cases():
    """--new, --update and --dry-run over a folder that holds the images and
    some of their files already; e2e_test.py holds their time stamps and inodes
    to it."""
    three = THREE_FILES
    images = {"ONE.BIN": b"1", "two.a26": b"2", "THREE": b"3"}
    # One file the same, one with a value changed by hand.
    edited = three["two.VCS"].replace(b"Display.YStart = 38", b"Display.YStart = 40")
    old_two = {"ONE.VCS": three["ONE.VCS"], "two.VCS": edited}
    folder = {"ROMFORGE.CFG": THREE, "OTHER.VCS": OLD, **images, **old_two}
    line = lambda name, done: b"\nVCS file '%s' %s.\n" % (name.encode(), done.encode())
    twice = db("ONE.BIN;First One;", SECOND, "one.a26;Again;", SECOND)
    taken = (b'ROMFORGE.CFG:3: error: the record at line 1 writes the same property file '
             b'"one.VCS": it is not written over\n')
    not_ours = (b"  its other lines are not romforge's text: edited by hand, or of another "
                b"program\n")
    by_hand = (b"".join(b"  %s: (none) -> %s\n" % (key.encode(), value.encode())
                        for key, value in (
                            ("Cartridge.Name", "Second"), ("Cartridge.Image", "two.a26"),
                            ("Cartridge.Type", "F8"), ("Display.FrameRate", "60"),
                            ("Display.YStart", "38"), ("Display.Height", "200"),
                            ("Display.XStart", "0"), ("Display.Width", "160"),
                            ("Console.LeftDifficulty", "A"), ("Console.RightDifficulty", "A"),
                            ("Console.TelevisionType", "Color"), ("Controller.Paddle0", "1"),
                            ("Controller.Paddle1", "2"), ("Controller.Paddle2", "1"),
                            ("Controller.Paddle3", "1"), ("Controller.Joystick0", "0"),
                            ("Controller.Joystick1", "0"), ("Timer.Adjustment", "5")))
               + not_ours)
    return [
        Case("--new keeps every existing file", ["--new"],
             created("THREE.VCS") + b"\nVCS files: 1 created, 2 kept.\n", files=folder,
             writes={"THREE.VCS": three["THREE.VCS"]}),
        Case("--update replaces what changed only, and tells what changes", ["--update"],
             line("two.VCS", "was replaced") + b"  Display.YStart: 40 -> 38\n" +
             created("THREE.VCS") +
             b"\nVCS files: 1 created, 1 replaced, 1 unchanged.\n", files=folder,
             writes={"two.VCS": three["two.VCS"], "THREE.VCS": three["THREE.VCS"]}),
        Case("--dry-run tells what would change and writes nothing", ["--dry-run"],
             line("two.VCS", "would be replaced") + b"  Display.YStart: 40 -> 38\n" +
             line("THREE.VCS", "would be created") +
             b"\nVCS files: 1 to create, 1 to replace, 1 unchanged; nothing was written.\n",
             files=folder),
        Case("--dry-run over a file of another program", ["--dry-run"],
             line("two.VCS", "would be replaced") + by_hand +
             b"\nVCS files: 0 to create, 1 to replace, 0 unchanged, 2 records have no "
             b"image in this folder; nothing was written.\n",
             files={"ROMFORGE.CFG": THREE, "two.a26": b"2", "two.VCS": OLD}),
        # The old file is read whole, to its end, whatever its length.
        *[Case(f"{mode}: {what}", [mode],
               line("two.VCS", done) + report + f"\nVCS files: 0 {summary}, 2 records "
               f"have no image in this folder{end}.\n".encode(),
               files={"ROMFORGE.CFG": THREE, "two.a26": b"2", "two.VCS": old},
               writes={"two.VCS": three["two.VCS"]} if mode == "--update" else {})
          for what, old, report in (
              ("a value that gets shorter", three["two.VCS"].replace(
                  b"= Second", b"= A Longer Name of the Second"),
               b"  Cartridge.Name: A Longer Name of the Second -> Second\n"),
              ("a value that gets longer", three["two.VCS"].replace(b"= Second", b"= 2"),
               b"  Cartridge.Name: 2 -> Second\n"),
              ("a comment at the top", b"# mine\r\n" + three["two.VCS"], not_ours),
              ("a comment in the middle", three["two.VCS"].replace(
                  b"Display.Height", b"# mine\r\nDisplay.Height"), not_ours),
              ("a comment at the end", three["two.VCS"] + b"# mine\r\n", not_ours),
              ("a key twice", three["two.VCS"] + b"Display.Height = 190\r\n",
               b"  its key Display.Height stands 2 times\n" + not_ours),
              ("a file of 1 MiB", three["two.VCS"] + b"#" * (1 << 20),
               b"  it is larger than 64 KiB, so it is not romforge's text: its values are "
               b"not compared\n"))
          for mode, done, summary, end in (
              ("--dry-run", "would be replaced", "to create, 1 to replace, 0 unchanged",
               "; nothing was written"),
              ("--update", "was replaced", "created, 1 replaced, 0 unchanged", ""))],
        Case("--update over a folder of images only", ["--update"],
             b"".join(created(n) for n in ("ONE.VCS", "two.VCS", "THREE.VCS")) +
             b"\nVCS files: 3 created, 0 replaced, 0 unchanged.\n",
             files={"ROMFORGE.CFG": THREE, **images}, writes=three),
        Case("--new writes only the files of the images here", ["--new"],
             created("two.VCS") +
             b"\nVCS files: 1 created, 0 kept, 2 records have no image in this folder.\n",
             files={"ROMFORGE.CFG": THREE, "TWO.A26": b"2", "ONE.BIN.txt": b"",
                    "THREE.bin": b"3"},
             writes={"two.VCS": three["two.VCS"]}, system="posix"),
        Case("--new over a folder without any image", ["--new"],
             b"\nVCS files: 0 created, 0 kept, 3 records have no image in this folder: "
             b"romforge -a writes them all.\n", files={"ROMFORGE.CFG": THREE}),
        Case("--dry-run: one record without its image", ["--dry-run"],
             line("ONE.VCS", "would be created") + b"\nVCS files: 1 to create, 0 to "
             b"replace, 0 unchanged, 1 record has no image in this folder; nothing was "
             b"written.\n",
             files={"ROMFORGE.CFG": db("ONE.BIN;First One;", SECOND, "GONE.BIN;Gone;",
                                       SECOND), "ONE.BIN": b"1"}),
        *[Case(f"{mode}: a second record of one file is left out", [mode], out, 1,
               files={"ROMFORGE.CFG": twice, "ONE.BIN": b"1", "one.a26": b"2"},
               writes=writes, stderr=taken)
          for mode, out, writes in (
              ("--new", created("ONE.VCS") + b"\nVCS files: 1 created, 0 kept, 1 left out "
               b"as an earlier record writes the same file.\n",
               {"ONE.VCS": three["ONE.VCS"]}),
              ("--update", created("ONE.VCS") + b"\nVCS files: 1 created, 0 replaced, 0 "
               b"unchanged, 1 left out as an earlier record writes the same file.\n",
               {"ONE.VCS": three["ONE.VCS"]}),
              ("--dry-run", line("ONE.VCS", "would be created") + b"\nVCS files: 1 to "
               b"create, 0 to replace, 0 unchanged, 1 left out as an earlier record writes "
               b"the same file; nothing was written.\n", {}))],
        Case("--new: names one file where case is ignored, beyond a to z too", ["--new"],
             created("\xc3\xa9T\xc3\xa9.VCS") + b"\nVCS files: 1 created, 0 kept, 1 left "
             b"out as an earlier record writes the same file.\n", 1,
             files={"ROMFORGE.CFG": db("\xc3\xa9T\xc3\xa9.BIN;A;", SECOND,
                                       "\xc3\x89T\xc3\x89.BIN;B;", SECOND),
                    "\u00e9T\u00e9.BIN": b"1"},
             writes={"\u00e9T\u00e9.VCS": vcs(name="A", image="\xc3\xa9T\xc3\xa9.BIN")},
             stderr=b'ROMFORGE.CFG:3: error: the record at line 1 writes the same property '
             b'file "\xc3\x89T\xc3\x89.VCS": it is not written over\n', system="posix"),
        Case("--update passes over a broken record", ["--update"],
             created("ONE.VCS") + b"\nVCS files: 1 created, 0 replaced, 0 unchanged, 1 "
             b"passed over for an error of the database.\n", 1,
             files={"ROMFORGE.CFG": db("ONE.BIN;First One;", SECOND, "TWO.BIN;Two"),
                    "ONE.BIN": b"1"},
             writes={"ONE.VCS": three["ONE.VCS"]},
             stderr=record_error(3, STRAY + "the first line of a record" + OUT_OF_STEP)),
        Case("--update: a missing database", ["--update"], NO_DB, 1),
    ]


# A database with one record of each problem a walk passes over, between good
# records: an overlong name, a missing field, a commented-out second line and a
# path in an image.
LONG_NAME = ("The Very Long Name of a Cartridge That Runs On Past What Its Field Holds "
             "(1983) (Maker)")
BAD = db("ONE.BIN;One;", SECOND,
         "LONG.BIN;" + LONG_NAME + ";", SECOND,
         "TWO.BIN;Two;", SECOND,
         "MISS.BIN;Miss;", SECOND[:-2],
         "THREE.BIN;Three;", SECOND,
         "CUT.BIN;Cut;", "# " + SECOND,
         "FOUR.BIN;Four;", SECOND,
         "sub/PATH.BIN;Path;", SECOND,
         "FIVE.BIN;Five;", SECOND)
BAD_GOOD = ("ONE", "TWO", "THREE", "FOUR", "FIVE")
# The reruns tell each as the check does, with its column.
BAD_CHECKED = (too_long(3, "Cartridge.Name", LONG_NAME, 79, 10) +
               record_error(8, "Timer.Adjustment " + MISSING, 54) +
               record_error(13, "the record at line 11 has no second line: line 12" +
                            UNCOMMENT + AS_SECOND) +
               record_error(15, 'Cartridge.Image "sub/PATH.BIN" holds a path', 1))
BAD_ERR = (too_long(3, "Cartridge.Name", LONG_NAME, 79) +
           MISSING_ON(8, "Timer.Adjustment") +
           record_error(13, "the record at line 11 has no second line: line 12" + UNCOMMENT
                        + AS_SECOND) +
           record_error(15, 'Cartridge.Image "sub/PATH.BIN" holds a path'))


# Slips of the hand that the check guesses at, and a line of two errors.
SLIPS = db("ONE.BIN;One;", SECOND, "TWO.BIN;", SECOND, "GAME.BIN Game;", SECOND,
           "B.BIN;B;", SECOND.replace("B;B;", "B B;"),
           "W.BIN;W;", SECOND.replace("200;0;160", "20000;0;16000"))
SLIPS_CHECKED = [
    problem(3, "error", "Cartridge.Name " + MISSING, 9),
    problem(5, "error", "the line has 1 field, 2 are expected: a semicolon is missing after "
            'Cartridge.Image? type ; between "GAME.BIN" and "Game"', 9),
    problem(8, "error", "the line has 15 fields, 16 are expected: a semicolon is missing "
            'after Console.LeftDifficulty? type ; between "B" and "B"', 21),
    problem(10, "error", 'Display.Height "20000" is longer than 4 characters', 10),
    problem(10, "warning", 'Display.Height "20000" is not a whole number of at most 200', 10),
    problem(10, "error", 'Display.Width "16000" is longer than 4 characters', 18)]


def passing_over_cases():
    """The reruns and the scan tell each bad record and go on past it; -a and
    the lookup stop where the batch run stops, naming the cause as the check
    does."""
    files = {"ROMFORGE.CFG": BAD, **{name + ".BIN": b"" for name in BAD_GOOD}}
    written = {name + ".VCS": vcs(name=name.title(), image=name + ".BIN")
               for name in BAD_GOOD}
    tail = ", 4 passed over for an error of the database"
    made = b"".join(created(name + ".VCS") for name in BAD_GOOD)
    would = b"".join(b"\nVCS file '%s.VCS' would be created.\n" % name.encode()
                     for name in BAD_GOOD)
    images = {name + ".bin": rom(4096) for name in BAD_GOOD + ("LONG", "MISS", "NEW")}
    # Where no record has its image, -a would write them all but for the
    # records passed over, at the first of which it stops.
    to_check = ("passed over for an error of the database, 1 record has no image in "
                "this folder: romforge --check tells what stops romforge -a")
    return [
        Case("--check guesses at the slips", ["--check"], report(5, *SLIPS_CHECKED), 1,
             files={"ROMFORGE.CFG": SLIPS}),
        *[Case(f"{mode} tells each record passed over as the check does", [mode],
               f"\nVCS files: {counts}, 4 {to_check}{end}.\n".encode(), 1,
               files={"ROMFORGE.CFG": SLIPS},
               stderr=b"".join(p for p in SLIPS_CHECKED if p.kind == "error"))
          for mode, counts, end in (
              ("--new", "0 created, 0 kept", ""),
              ("--update", "0 created, 0 replaced, 0 unchanged", ""),
              ("--dry-run", "0 to create, 0 to replace, 0 unchanged",
               "; nothing was written"))],
        Case("--new passes over each bad record", ["--new"],
             made + f"\nVCS files: 5 created, 0 kept{tail}.\n".encode(), 1,
             files=files, writes=written, stderr=BAD_CHECKED),
        Case("--update passes over each bad record", ["--update"],
             made + f"\nVCS files: 5 created, 0 replaced, 0 unchanged{tail}.\n".encode(), 1,
             files=files, writes=written, stderr=BAD_CHECKED),
        Case("--dry-run passes over each bad record", ["--dry-run"],
             would + f"\nVCS files: 5 to create, 0 to replace, 0 unchanged{tail}; nothing "
             "was written.\n".encode(), 1, files=files, stderr=BAD_CHECKED),
        Case("--scan passes over each bad record, and gives its image no second one",
             ["--scan"], scan_record("NEW.bin", 4096, ": type 4K", "4K"), 1,
             files={**files, **images}, stderr=BAD_ERR, native_eol=True),
        Case("-a stops at the first bad record", ["-a"],
             created("ONE.VCS") + longer("Cartridge.Name", 3, 79), 1, files=files,
             writes={"ONE.VCS": written["ONE.VCS"]},
             stderr=too_long(3, "Cartridge.Name", LONG_NAME, 79)),
        Case("-a names the commented-out second line it stops at", ["-a"],
             created("THREE.VCS") + longer("Cartridge.Type", 5, 5), 1,
             files={"ROMFORGE.CFG": db("THREE.BIN;Three;", SECOND, "CUT.BIN;Cut;",
                                       "# " + SECOND, "FOUR.BIN;Four;", SECOND)},
             writes={"THREE.VCS": written["THREE.VCS"]},
             stderr=record_error(5, "the record at line 3 has no second line: line 4" +
                                 UNCOMMENT + AS_SECOND)),
        Case("-a names the stray line it stops at", ["-a"], created("ONE.VCS") + EOL, 1,
             files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND, "stray", "TWO.BIN;Two;",
                                       SECOND)},
             writes={"ONE.VCS": written["ONE.VCS"]},
             stderr=record_error(3, STRAY + "the first line of a record" + OUT_OF_STEP)),
        Case("-a names a record cut off by the end with its second line commented out",
             ["-a"], created("ONE.VCS") + PREMATURE, 1,
             files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND, "CUT.BIN;Cut;",
                                       "# " + SECOND)},
             writes={"ONE.VCS": written["ONE.VCS"]},
             stderr=record_error(3, "the record has no second line before the end of "
                                 "ROMFORGE.CFG: line 4" + UNCOMMENT)),
        Case("a lookup names the second line it reads out of step", ["CUT"],
             longer("Cartridge.Type", 3, 5), 1,
             files={"ROMFORGE.CFG": db("CUT.BIN;Cut;", "# " + SECOND, "FOUR.BIN;Four;",
                                       SECOND)},
             stderr=record_error(3, "the record at line 1 has no second line: line 2" +
                                 UNCOMMENT + AS_SECOND)),
    ]


def escaped_name_cases():
    """No control byte of a name or value reaches the terminal raw, in any mode:
    a name that holds one is quoted as the check quotes it."""
    esc = "\x1b[2J"
    shown = '"\\x1B[2J.VCS"'
    return [
        Case("a single ROM named with an escape", [esc],
             WARN + b"\nVCS file '%s' was created.\n\n" % shown.encode(),
             files={"ROMFORGE.CFG": b""}, writes={esc + ".VCS": defaults(esc)},
             stderr=b'romforge: no record of ROMFORGE.CFG has the image "\\x1B[2J.bin"\n',
             system="posix"),
        Case("a rerun over images named with an escape and a bell", ["--dry-run"],
             b"\nVCS file '%s' would be created.\n" % shown.encode() +
             b"\nVCS file '\"bell\\x07.VCS\"' would be created.\n"
             b"\nVCS files: 2 to create, 0 to replace, 0 unchanged; nothing was written.\n",
             files={"ROMFORGE.CFG": db(esc + ".bin;Clear;", SECOND, "bell\x07.bin;X;", SECOND),
                    esc + ".bin": b"", "bell\x07.bin": b""}, system="posix"),
        Case("--check=FILE of a draft named with an escape", ["--check=" + esc],
             b'File "\\x1B[2J" was not found in current directory.', 1, system="posix"),
        Case("an unknown option with an escape", ["--" + esc], b"", 1,
             stderr=b"romforge: unknown option '\"--\\x1B[2J\"'\nTry 'romforge --help'.\n"),
        # C1 controls, as a byte of no character (0x9B, CSI) and as a character
        # (U+009B), are escaped as bytes in messages; the records printed keep
        # them.
        Case("a rerun over images named with C1 controls", ["--new"],
             b"\nVCS file '\"a\\x9B2J.VCS\"' was created.\n"
             b"\nVCS file '\"b\\xC2\\x9B.VCS\"' was created.\n"
             b"\nVCS files: 2 created, 0 kept.\n",
             files={"ROMFORGE.CFG": db("a\x9b2J.bin;A;", SECOND, "b\xc2\x9b.bin;B;", SECOND),
                    "a\udc9b2J.bin": b"", "b\u009b.bin": b""},
             writes={"a\udc9b2J.VCS": vcs(name="A", image="a\x9b2J.bin"),
                     "b\u009b.VCS": vcs(name="B", image="b\xc2\x9b.bin")}, system="posix"),
        Case("--scan prints an image's C1 controls as they are", ["--scan"],
             scan_record("a\x9b\xc2\x9b.bin", 4096, ": type 4K", "4K"),
             files={"ROMFORGE.CFG": b"", "a\udc9b\u009b.bin": rom(4096)}, native_eol=True,
             system="posix"),
        Case("an unknown option with a C1 control", ["--\udc9b"], b"", 1,
             stderr=b"romforge: unknown option '\"--\\x9B\"'\nTry 'romforge --help'.\n",
             system="posix"),
        # Windows' code page makes a character of each: a sign to show.
        Case("an unknown option with a C1 control on Windows", ["--\u203a"], b"", 1,
             stderr=b"romforge: unknown option '--\x9b'\nTry 'romforge --help'.\n",
             system="windows"),
        # A huge value is shown by its first 200 bytes and its length.
        *[Case(f"a rerun passes over a huge value with a C1 control{on}", ["--update"],
               b"\nVCS files: 0 created, 0 replaced, 0 unchanged, 1 passed over for an "
               b"error of the database.\n", 1,
               files={"ROMFORGE.CFG": db("A.BIN;\xc2\x9b" + "A" * (1 << 20) + ";", SECOND),
                      "A.BIN": b""},
               stderr=b'ROMFORGE.CFG:1:7: error: Cartridge.Name "' + shown + b"A" * 198 +
               b'..." (1,048,578 bytes) is longer than 79 characters\n', system=system)
          for on, shown, system in (("", b"\\xC2\\x9B", "posix"),
                                    (" on Windows", b"\xc2\x9b", "windows"))],
    ]


def device_name_cases():
    """On Windows a property file named as a device (in any case, with any
    extension, spaces at its end dropped) is never opened, in any rerun: it is
    told as a file that cannot be written, and the run goes on."""
    devices = ("CON", "NUL", "PRN", "AUX", "COM1", "LPT1", "CONIN$", "CONOUT$", "nul ")
    database = db(*(line for name in devices + ("OK",)
                    for line in (name + ".BIN;" + name.strip() + ";", SECOND)),
                  "Lpt9.txt;Lpt9;", SECOND)
    images = {name + ".BIN": b"" for name in devices + ("OK",)}
    images["Lpt9.txt"] = b""
    why = "Windows keeps its name for a device"
    out = lambda done: (b"".join(b"\nVCS file '%s.VCS' could not be written: %s.\n" % (
        name.encode(), why.encode()) for name in devices) +
        b"\nVCS file 'OK.VCS' %s created.\n" % done +
        b"\nVCS file 'Lpt9.VCS' could not be written: %s.\n" % why.encode())
    err = b"".join(b'ROMFORGE.CFG:%d: error: the property file "%s.VCS" could not be written: '
                   b"%s\n" % (2 * index + 1, name.encode(), why.encode())
                   for index, name in enumerate(devices + ("OK", "Lpt9")) if name != "OK")
    return [
        Case("--dry-run on Windows: device names are told, never opened", ["--dry-run"],
             out(b"would be") + b"\nVCS files: 1 to create, 0 to replace, 0 unchanged, 10 "
             b"could not be written; nothing was written.\n", 1,
             files={"ROMFORGE.CFG": database, **images}, stderr=err, system="windows"),
        Case("--update on Windows: device names are told, the other files written",
             ["--update"], out(b"was") + b"\nVCS files: 1 created, 0 replaced, 0 unchanged, "
             b"10 could not be written.\n", 1,
             files={"ROMFORGE.CFG": database, **images},
             writes={"OK.VCS": vcs(name="OK", image="OK.BIN")}, stderr=err,
             system="windows"),
    ]


def device_check_cases():
    """A database travels: on every system the check warns about a record whose
    property file Windows keeps for a device, in any case, with any extension,
    spaces before the first dot dropped, the superscript ports in the code page
    1252 and in UTF-8."""
    devices = ("CON.bin", "Aux.x.bin", "nul .x.a26", "COM0.bin", "lpt9.bin", "COM\xb9.bin",
               "Lpt\xb3.a26", "com\xc2\xb2.bin", "CONIN$.bin", "conout$.bin", "PRN.bin")
    database = db(*(line for image in devices + ("CONSOLE.bin", "COM10.bin")
                    for line in (image + ";Device;", SECOND)))
    problems = [problem(2 * index + 1, "warning", 'the property file "%s.VCS" is a name '
                        "Windows keeps for a device" % image.rsplit(".", 1)[0], 1)
                for index, image in enumerate(devices)]
    images = ("aux.a26", "Com1.x.bin", "CON.bin", "conin$.bin", "LPT1.Bin")
    device = lambda base: 'would write the property file "%s.VCS", a name Windows keeps ' \
        "for a device" % base
    listed, firsts = stella_text(*(['"Cart.MD5" "d%d"' % index, '"Cart.Name" "%s"' % name]
                                   for index, name in enumerate(("CON", "Aux", "nul .x",
                                                                 "Game"))))
    return [
        Case("--check: property files named as devices, on every system", ["--check"],
             report(len(devices) + 2, *problems), files={"ROMFORGE.CFG": database}),
        # Nor is such an image read: on Windows its name would open the device.
        Case("--scan: an image whose property file is a device's gets no record",
             ["--scan"], scan_record("GAME.bin", 4096, ": type 4K", "4K"),
             files={name: rom(4096) for name in (*images, "GAME.bin")},
             stderr=b"".join(left_out(name, device(name.rsplit(".", 1)[0]))
                             for name in images), native_eol=True),
        Case("--import=FILE: records whose property files are devices' are left out",
             ["--import=stella.pro"],
             stella_record(FROM_LIST + "d3; Stella detects the type; with no image to read "
                           "it from, 2K stands", "Game.bin", "Game", SECOND),
             files={"stella.pro": listed}, native_eol=True,
             stderr=b"".join(b'stella.pro:%d: Cartridge.Image "%s.bin" %s: no record\n' % (
                 line, name.encode(), device(name).encode())
                 for line, name in zip(firsts, ("CON", "Aux", "nul .x"))) +
             imported("1 record printed, 3 left out (3 names no record can hold); 1 " +
                      TYPED_2K)),
    ]


def short_name_cases():
    """Windows opens "Long name game.VCS" by its short name LONG~TNA.VCS too (the
    short name wine makes of it): a record whose property file is only the short
    name of another file writes nothing there, whichever record comes first, and
    the long name's record writes its own as usual. Elsewhere a short name is
    the file it names: the record of LONG~IBK.BIN has the image "Long name
    game.bin"."""
    long_vcs = vcs(name="Long", image="Long name game.bin")
    images = {"Long name game.bin": rom(2048), "LONG~TNA.bin": rom(2048)}
    folder = {**images, "Long name game.VCS": long_vcs}
    orders = (("the long name's record first", db("Long name game.bin;Long;", SECOND,
                                                  "LONG~TNA.bin;Short;", SECOND), 3),
              ("the short name's record first", db("LONG~TNA.bin;Short;", SECOND,
                                                   "Long name game.bin;Long;", SECOND), 1))
    behind = ('the property file "LONG~TNA.VCS" is Windows\' short name of "Long name '
              'game.VCS"')
    told = lambda line: b"ROMFORGE.CFG:%d: error: %s: it is not written over\n" % (
        line, behind.encode())
    tail = b", 1 left out as its property file is Windows' short name of another"
    cases = []
    for order, database, line in orders:
        files = {"ROMFORGE.CFG": database, **folder}
        cases += [
            Case(f"--check on Windows: a property file that is a short name, {order}",
                 ["--check"], report(2, problem(line, "warning", behind, 1)), files=files,
                 system="windows"),
            Case(f"--update on Windows: a short name's record is left out, {order}",
                 ["--update"], b"\nVCS files: 0 created, 0 replaced, 1 unchanged" + tail +
                 b".\n", 1, files=files, stderr=told(line), system="windows"),
            Case(f"--dry-run on Windows: a short name's record is left out, {order}",
                 ["--dry-run"], b"\nVCS files: 0 to create, 0 to replace, 1 unchanged" +
                 tail + b"; nothing was written.\n", 1, files=files, stderr=told(line),
                 system="windows"),
            Case(f"--new on Windows: a short name's record is left out, {order}",
                 ["--new"], b"\nVCS files: 0 created, 1 kept" + tail + b".\n", 1,
                 files=files, stderr=told(line), system="windows"),
        ]
    long_first = orders[0][1]
    cases += [
        Case("--new on Windows: the file just made gives the short name of the next",
             ["--new"], created("Long name game.VCS") + b"\nVCS files: 1 created, 0 kept" +
             tail + b".\n", 1, files={"ROMFORGE.CFG": long_first, **images},
             writes={"Long name game.VCS": long_vcs}, stderr=told(3), system="windows"),
        Case("-a on Windows: the question of a short name names its long name", ["-a"],
             ASK + created("Long name game.VCS") + ASK + REFUSED, 1, stdin=b"yn",
             files={"ROMFORGE.CFG": long_first, **folder},
             stderr=EXISTS % b"Long name game.VCS" + b"romforge: LONG~TNA.VCS exists: it "
             b"is Windows' short name of Long name game.VCS\n", system="windows"),
        Case("--check on POSIX systems: a name with a ~ is its own", ["--check"],
             summary(2, 0, 0), files={"ROMFORGE.CFG": long_first, **folder},
             system="posix"),
        Case("--update on POSIX systems: a name with a ~ is its own", ["--update"],
             created("LONG~TNA.VCS") + b"\nVCS files: 1 created, 0 replaced, 1 "
             b"unchanged.\n", files={"ROMFORGE.CFG": long_first, **folder},
             writes={"LONG~TNA.VCS": vcs(name="Short", image="LONG~TNA.bin")},
             system="posix"),
        Case("--scan on Windows: no record whose property file is a short name", ["--scan"],
             b"", files={"ROMFORGE.CFG": db("Long name game.bin;Long;", SECOND), **folder},
             stderr=left_out("LONG~TNA.bin", 'would write the property file "LONG~TNA.VCS", '
                             "which is Windows' short name of \"Long name game.VCS\""),
             system="windows"),
        Case("--scan on Windows: a record's image by its short name reaches the image",
             ["--scan"], b"", files={"ROMFORGE.CFG": db("LONG~IBK.BIN;Long;", SECOND),
                                     "Long name game.bin": rom(4096)}, system="windows"),
        Case("--dry-run on Windows: a record's image by its short name is here",
             ["--dry-run"], b"\nVCS file 'LONG~IBK.VCS' would be created.\n\nVCS files: 1 "
             b"to create, 0 to replace, 0 unchanged; nothing was written.\n",
             files={"ROMFORGE.CFG": db("LONG~IBK.BIN;Long;", SECOND),
                    "Long name game.bin": b"1"}, system="windows"),
    ]
    return cases


def other_extension_cases():
    """A record of GAME.bin whose image is not in the folder, where GAME.a26 is
    (or the other way round): nothing is written for it, as its property file
    would name an image the folder does not hold; every mode says so."""
    database = db("GAME.bin;Game;", GAME_SECOND, "ONE.BIN;One;", SECOND,
                  "two.a26;Two;", SECOND, "GONE.bin;Gone;", SECOND)
    files = {"ROMFORGE.CFG": database, "game.A26": rom(4096), "ONE.BIN": rom(2048),
             "TWO.bin": rom(2048)}
    said = b"\nGAME.bin: the folder holds game.A26\n"
    one = created("ONE.VCS")
    tail = (b", 2 records name .bin or .a26 where the folder holds the other, 1 record "
            b"has no image in this folder")
    two_said = b"\ntwo.a26: the folder holds TWO.bin\n"
    one_vcs = {"ONE.VCS": vcs(name="One", image="ONE.BIN")}
    return [
        Case("--new: a record of .bin where the folder holds .a26", ["--new"],
             said + one + two_said + b"\nVCS files: 1 created, 0 kept" + tail + b".\n",
             files=files, writes=one_vcs),
        Case("--update: a record of .bin where the folder holds .a26", ["--update"],
             said + one + two_said + b"\nVCS files: 1 created, 0 replaced, 0 unchanged" +
             tail + b".\n", files=files, writes=one_vcs),
        Case("--dry-run: a record of .bin where the folder holds .a26", ["--dry-run"],
             said + b"\nVCS file 'ONE.VCS' would be created.\n" + two_said +
             b"\nVCS files: 1 to create, 0 to replace, 0 unchanged" + tail +
             b"; nothing was written.\n", files=files),
        Case("--new: only records of the other extension: -a would not write theirs",
             ["--new"], b"\nGAME.bin: the folder holds GAME.a26\n"
             b"\nVCS files: 0 created, 0 kept, 1 record names .bin or "
             b".a26 where the folder holds the other.\n",
             files={"ROMFORGE.CFG": db("GAME.bin;Game;", GAME_SECOND),
                    "GAME.a26": b"1"}),
        Case("--check: a record of .bin where the folder holds .a26", ["--check"],
             report(4, problem(1, "warning", 'Cartridge.Image "GAME.bin" is not in the '
                               'folder, which holds "game.A26"', 1),
                    problem(5, "warning", 'Cartridge.Image "two.a26" is not in the folder, '
                            'which holds "TWO.bin"', 1)), files=files),
        Case("--check: both images in the folder", ["--check"], summary(1, 0, 0),
             files={"ROMFORGE.CFG": db("GAME.bin;Game;", GAME_SECOND),
                    "GAME.bin": rom(4096), "GAME.a26": rom(4096)}),
        Case("--scan: the image of a record that names the other extension", ["--scan"],
             b"", files=files,
             stderr=b'romforge: "game.A26" is the image of the record at line 1, which '
             b'names "GAME.bin": no record\n'
             b'romforge: "TWO.bin" is the image of the record at line 5, which names '
             b'"two.a26": no record\n'
             b"romforge: the image of 1 record of ROMFORGE.CFG is not in the folder\n"),
    ]


def passed_over_word_cases():
    """The scan says how many files it does not read that a collector may take
    for images, and how many subfolders; a folder named as an image is none."""
    return [
        Case("--scan: .rom and .zip files and subfolders are counted", ["--scan"],
             scan_record("GAME.bin", 4096, ": type 4K", "4K"),
             files={"GAME.bin": rom(4096), "a.rom": rom(4096), "B.ROM": b"", "c.Zip": b"",
                    "notes.txt": b""},
             dirs=("Hacks.bin", "folder.A26", "other", "x.rom"),
             stderr=b"romforge: not read: .rom: 2, .zip: 1, subfolders: 2\n",
             native_eol=True),
        Case("--scan: a subfolder alone", ["--scan"], b"", dirs=("sub",),
             stderr=b"romforge: not read: subfolders: 1\n"),
        Case("--scan: one .zip file", ["--scan"], b"", files={"games.zip": b""},
             stderr=b"romforge: not read: .zip: 1\n"),
    ]


def option_cases():
    """A word that begins with -- is an option, never a ROM name by accident; nor
    is a long option given with one dash."""
    try_help = b"Try 'romforge --help'.\n"
    unknown = lambda word: b"romforge: unknown option '%s'\n" % word.encode()
    mean = lambda word: b"romforge: did you mean '%s'?\n" % word.encode()
    return [
        Case("a misspelt option is named", ["--chek"], b"", 1,
             files={"ROMFORGE.CFG": GAME_DB}, stderr=unknown("--chek") + mean("--check") + try_help),
        Case("two edits away", ["--updte"], b"", 1,
             stderr=unknown("--updte") + mean("--update") + try_help),
        Case("a misspelt option with a file", ["--chek=x.cfg"], b"", 1,
             stderr=unknown("--chek=x.cfg") + mean("--check") + try_help),
        Case("nothing near", ["--frobnicate"], b"", 1,
             stderr=unknown("--frobnicate") + try_help),
        Case("three dashes", ["---"], b"", 1, stderr=unknown("---") + try_help),
        Case("--check= names no file", ["--check="], b"", 1,
             stderr=unknown("--check=") + mean("--check") + try_help),
        # A mode that only takes a file is named with it.
        Case("--import names no file", ["--import"], b"", 1,
             stderr=unknown("--import") + mean("--import=FILE") + try_help),
        Case("--import= names no file", ["--import="], b"", 1,
             stderr=unknown("--import=") + mean("--import=FILE") + try_help),
        Case("a misspelt mode that takes a file", ["--imprt=s.pro"], b"", 1,
             stderr=unknown("--imprt=s.pro") + mean("--import=FILE") + try_help),
        Case("--scan=FILE takes no argument", ["--scan=s.pro", "GAME"], b"", 1,
             stderr=b"romforge: --scan takes no argument\n" + try_help),
        Case("an option takes no argument", ["--check", "draft.cfg"], b"", 1,
             files={"ROMFORGE.CFG": GAME_DB},
             stderr=b"romforge: --check takes no argument\n" + try_help),
        Case("an unknown option before another word", ["--chek", "x"], b"", 1,
             stderr=unknown("--chek") + mean("--check") + try_help),
        # --pro goes with a rerun, before or after it, and with nothing else.
        *[Case(f"--pro refused in {' '.join(args)}", args, b"", 1,
               files={"ROMFORGE.CFG": GAME_DB, "GAME.BIN": b""},
               stderr=b"romforge: --pro goes with --new, --update or --dry-run\n" + try_help)
          for args in (["--pro"], ["--pro=stella.txt"], ["--pro", "GAME"], ["GAME", "--pro"],
                       ["-a", "--pro"], ["--pro", "/a"], ["--check", "--pro"],
                       ["--pro=s.txt", "--check=draft.cfg"], ["--scan", "--pro"],
                       ["--scan=s.txt", "--pro"], ["--pro", "--import=s.txt"],
                       ["--pro", "--pro"], ["--pro", "-h"], ["--help", "--pro"])],
        Case("a rerun with --pro takes no other word", ["--update", "--pro", "GAME"], b"", 1,
             files={"ROMFORGE.CFG": GAME_DB},
             stderr=b"romforge: --update --pro takes no argument\n" + try_help),
        Case("--pro with a misspelt rerun", ["--pro", "--updte"], b"", 1,
             stderr=unknown("--updte") + mean("--update") + try_help),
        Case("a rerun with a misspelt --pro", ["--new", "--por"], b"", 1,
             stderr=unknown("--por") + mean("--pro") + try_help),
        Case("--pro= names no list", ["--dry-run", "--pro="], b"", 1,
             stderr=unknown("--pro=") + mean("--pro") + try_help),
        Case("--pro misspelt alone", ["-pro"], b"", 1,
             stderr=unknown("-pro") + mean("--pro") + try_help),
        # A long option's name after one dash, or one slip from it (a letter put
        # in, left out, changed, or two swapped), was meant as the option.
        *[Case(f"{args[0]} is refused as {meant} misspelt", args, b"", 1,
               files={"ROMFORGE.CFG": GAME_DB},
               stderr=unknown(args[0]) + mean(meant) + try_help)
          for args, meant in ((["-help"], "--help"), (["-version"], "--version"),
                              (["-check"], "--check"), (["-new"], "--new"),
                              (["-update"], "--update"), (["-dry-run"], "--dry-run"),
                              (["-scan"], "--scan"), (["-updat"], "--update"),
                              (["-scna"], "--scan"), (["-neww"], "--new"),
                              (["-dryrun"], "--dry-run"), (["-sca"], "--scan"),
                              (["-check=draft.cfg"], "--check"), (["-scan", "GAME"], "--scan"),
                              (["-scan=s.pro"], "--scan"), (["-import=s.pro"], "--import=FILE"),
                              (["-imports=s.pro"], "--import=FILE"))],
        *[Case(f"{word} is a ROM name", [word], WARN + created(base + ".VCS") + b"\n",
               files={"ROMFORGE.CFG": b""}, writes={base + ".VCS": defaults(base)},
               stderr=no_record(base + ".bin"))
          for word, base in (("-ne", "-ne"), ("-abc", "-abc"), ("-HELP", "-HELP"),
                             ("-new.bin", "-new"))],
        Case("-- is a ROM name", ["--"], WARN + created("--.VCS") + b"\n",
             files={"ROMFORGE.CFG": b""}, writes={"--.VCS": defaults("--")},
             stderr=no_record("--.bin")),
        Case("-x is a ROM name", ["-x"], WARN + created("-x.VCS") + b"\n",
             files={"ROMFORGE.CFG": b""}, writes={"-x.VCS": defaults("-x")},
             stderr=no_record("-x.bin")),
        Case("two words, the first no option, print the help and fail", ["-x", "--check"],
             HELP, 1, stderr=ARGUMENTS % 2),
        Case("-a before another word prints the help and fails", ["-a", "x"], HELP, 1,
             stderr=ARGUMENTS % 2),
        Case("--check=FILE checks a draft in place of ROMFORGE.CFG", ["--check=draft.cfg"],
             b"draft.cfg:1: error: the record has no second line before the end of "
             b"draft.cfg\ndraft.cfg: 1 record, 1 error, 0 warnings (1 record without second "
             b"line)\n", 1,
             files={"ROMFORGE.CFG": GAME_DB, "draft.cfg": db("GAME.BIN;Game;")}),
        Case("--check=FILE of a clean draft", ["--check=draft.cfg"],
             b"draft.cfg: 1 record, 0 errors, 0 warnings\n",
             files={"draft.cfg": GAME_DB}),
        Case("--check=FILE of a missing draft", ["--check=draft.cfg"],
             b"File draft.cfg was not found in current directory.", 1,
             files={"ROMFORGE.CFG": GAME_DB}),
        Case("--check=FILE of a missing draft elsewhere", ["--check=drafts/x.cfg"],
             b"File drafts/x.cfg was not found.", 1),
        Case("--check=FILE of a folder", ["--check=drafts"],
             b"Error: Could not read drafts!", 1, dirs=("drafts",)),
    ]


# --- romforge --scan ----------------------------------------------------------

def rom(size, ram=False):
    """An image of size bytes whose bytes vary; with ram, the first 256 bytes of
    each 4 KiB bank hold one value, a different one in each bank, as the extra
    RAM of an SC cartridge leaves them."""
    data = bytearray((i * 7 + i // 251) & 0xFF for i in range(size))
    if ram:
        for bank in range(0, size, 4096):
            data[bank:bank + 256] = bytes([0xF0 + bank // 4096]) * 256
    return bytes(data)


def repeating(image, banks=None, off=None):
    """image with each of its first banks 4 KiB banks (all where None) holding
    its first 128 bytes again in the next 128, as Stella reads extra RAM; the
    byte at off of the last of them changed (none where None)."""
    data = bytearray(image)
    banks = len(image) // 4096 if banks is None else banks
    for bank in range(0, banks * 4096, 4096):
        data[bank + 128:bank + 256] = data[bank:bank + 128]
    if off is not None:
        data[(banks - 1) * 4096 + 128 + off] ^= 1
    return bytes(data)


def by_check_order_key(name):
    """Names as the check compares them, case folded, then by their bytes."""
    return name.upper(), name.encode("latin-1")


RAM = ", each 4 KiB bank's first 128 bytes repeated in the next 128 (extra RAM)"
BY_HAND = (": no cartridge type has this size, so the type must be set by hand (2K stands "
           "as the default)")


def scan_record(name, size, how, type):
    """The record --scan prints for an image, written out from the format."""
    base = name.rsplit(".", 1)[0]
    return (f"# {size} bytes{how}\n{name};{base};\n"
            f"{type};60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;\n").encode("latin-1")


def quoted(text):
    """A name or value in double quotes as messages show it, each control
    character, quote and backslash written as an escape."""
    escape = lambda c: ("\\t" if c == "\t" else "\\" + c if c in '"\\' else
                        "\\x%02X" % ord(c) if ord(c) < 0x20 or ord(c) == 0x7F else c)
    return '"' + "".join(escape(c) for c in text) + '"'


def left_out(name, why):
    return f"romforge: {quoted(name)} {why}: no record\n".encode("latin-1")


# Every size, with and without the bytes of extra RAM, named so that their
# order is that of case-folded names ("a" before "B", "b" before "C").
SIZES = [
    ("a 2K.bin", 2048, False, "2K", ": type 2K"),
    ("B 4K.BIN", 4096, True, "4K", ": type 4K"),
    ("b 8K.bin", 8192, False, "F8", ", holding none of the bytes of E0 or FE code: type F8"),
    ("C 8K RAM.bin", 8192, True, "F8SC", RAM + ": type F8SC"),
    ("d 12K.a26", 12288, False, "FASC", ": type FASC"),
    ("e 16K.bin", 16384, False, "F6", ", holding none of the bytes of E7 code: type F6"),
    ("E 16K RAM.bin", 16384, True, "F6SC",
     RAM + ": type F6SC, unsure: a 16 KiB image may also be E7"),
    ("f 32K.bin", 32768, False, "F4SC",
     ": type F4SC, unsure: its banks lack the repeated bytes of extra RAM, and F4SC is "
     "only the one 32 KiB type the property file names"),
    ("F 32K RAM.bin", 32768, True, "F4SC", RAM + ": type F4SC"),
    ("g odd.bin", 5000, False, "2K", BY_HAND),
    ("h empty.bin", 0, False, "2K", BY_HAND),
    ("i 64K.bin", 65536, True, "2K", BY_HAND),
]


def with_code(size, at, code):
    """An image as rom(size) makes it, with the bytes code written at at."""
    data = rom(size)
    return data[:at] + code + data[at + len(code):]


# 8 KiB and 16 KiB images whose code tells their type.
CODE = [
    ("b 8K E0.bin", with_code(8192, 1000, b"\x8d\xe0\x1f"), "E0",
     ", holding 8D E0 1F, as E0 code does: type E0"),
    ("b 8K FE.bin", with_code(8192, 5000, b"\x20\x00\xd0\xc6\xc5"), "FE",
     ", holding 20 00 D0 C6 C5, as FE code does: type FE"),
    ("e 16K E7.bin", with_code(16384, 9000, b"\xad\xe2\xff"), "E7",
     ", holding AD E2 FF, as E7 code does: type E7"),
    # Extra RAM that is not one value: its first 128 bytes repeated.
    ("C 8K RAM repeated.bin", repeating(rom(8192)), "F8SC", RAM + ": type F8SC"),
]
TOO_LARGE = "is larger than 64 KiB, so not a cartridge image"
SIZE_FILES = {name: rom(size, ram) for name, size, ram, _, _ in SIZES}
SIZE_FILES.update({name: image for name, image, _, _ in CODE})
SIZE_OUT = b"".join(scan_record(name, size, how, type) for name, size, type, how in
                    sorted([(name, size, type, how) for name, size, _, type, how in SIZES] +
                           [(name, len(image), type, how) for name, image, type, how in CODE],
                           key=lambda row: by_check_order_key(row[0])))
ORDINARY = dict(SIZE_FILES, **{"j large.bin": rom(65537)})

# Names as collections name their files, and names that a record cannot hold.
NAMES = ["Mr. Do! (1983) (CBS Electronics).bin", "E.T. - The Extra-Terrestrial.A26",
         "Space Game.Bin", "lower.a26", "UPPER.BIN", "L" * 75 + ".bin"]
UNFIT = [("se;mi.bin", "holds a semicolon, which would end the record's image field"),
         ("M" * 76 + ".bin", "is longer than 79 characters, the most a record's image "
          "field holds"),
         (" leading.bin", "begins with a space, which the database's reader drops "
          "before a field"),
         ("#hash.bin", "begins with #, which would make the record's line a comment"),
         # Names whose record the check would warn about.
         (".bin", 'has an empty base name: its property file would be the hidden ".VCS"'),
         (".A26", 'has an empty base name: its property file would be the hidden ".VCS"'),
         ("trail .bin", "has a base name that ends in a space, which romforge --check "
          "warns about in a cartridge name")]


def names_case():
    files = {name: rom(4096) for name in NAMES + [name for name, _ in UNFIT]}
    files.update({"notes.txt": b"x", "GAME.rom": rom(4096), "bin": rom(4096)})
    why = dict(UNFIT)
    out = err = b""
    for name in sorted(NAMES + list(why), key=by_check_order_key):
        if name in why:
            err += left_out(name, why[name])
        else:
            out += scan_record(name, 4096, ": type 4K", "4K")
    err += b"romforge: not read: .rom: 1\n"
    return Case("--scan: dots, spaces, both extensions in any case, names a record "
                "cannot hold", ["--scan"], out, files=files, stderr=err, native_eol=True)


# A database that reaches some images of the folder, and names images that are
# not there; its last line has no line end.
KNOWN_DB = db("# known", "GAME.BIN;Game;", SECOND, "Mr. Do!.bin;Mr. Do!;", SECOND,
              "OLD.a26;Old;", SECOND, "GONE.BIN;Gone;", SECOND,
              "   SPACED.bin  ;Spaced;", SECOND, "ALT.BIN;Alt;", SECOND,
              "notes.txt;Not an image;", SECOND,
              eol="\r\n") + b"# no line end"
KNOWN_FILES = {"ROMFORGE.CFG": KNOWN_DB, "game.bin": rom(4096), "GAME.a26": rom(2048),
               "mr. do!.BIN": rom(4096), "OLD.a26": rom(4096), "SPACED.bin": rom(4096),
               "ALT.a26": rom(4096), "NEW.bin": rom(8192, True), "notes.txt": b"x",
               "OLD.bin": rom(4096)}
KNOWN_OUT = b"\n" + scan_record("NEW.bin", 8192, RAM + ": type F8SC", "F8SC")
KNOWN_ERR = (left_out("ALT.a26", 'is the image of the record at line 12, which names '
                      '"ALT.BIN"') +
             left_out("OLD.bin", 'would write the property file "OLD.VCS" of the record '
                      'at line 6') +
             b"romforge: the image of 1 record of ROMFORGE.CFG is not in the folder\n")


def scan_cases():
    """romforge --scan: what it prints for each folder, and that it writes
    nothing."""
    return [
        Case("--scan: every size, with and without the bytes of extra RAM", ["--scan"],
             SIZE_OUT, files=ORDINARY, stderr=left_out("j large.bin", TOO_LARGE),
             native_eol=True),
        Case("--scan: a database whose records reach some images and name others",
             ["--scan"], KNOWN_OUT, files=KNOWN_FILES, stderr=KNOWN_ERR, native_eol=True),
        names_case(),
        Case("--scan: two images that would write one property file: the .bin one",
             ["--scan"], scan_record("dup.bin", 4096, ": type 4K", "4K"),
             files={"DUP.a26": rom(4096), "dup.bin": rom(4096), "ROMFORGE.CFG": b""},
             stderr=left_out("DUP.a26", 'would write the property file "DUP.VCS" of '
                             '"dup.bin"'), native_eol=True),
        Case("--scan: a folder named as an image is no image, and passed over in silence",
             ["--scan"], scan_record("GAME.bin", 4096, ": type 4K", "4K"),
             files={"GAME.bin": rom(4096)}, dirs=("Hacks.bin", "folder.A26", "other"),
             stderr=b"romforge: not read: subfolders: 1\n", native_eol=True),
        Case("--check: an image that is a device's name is never read on Windows",
             ["--check"], report(1, problem(1, "warning", 'the property file "AUX.VCS" is a '
                                            "name Windows keeps for a device", 1)),
             files={"ROMFORGE.CFG": db("AUX.BIN;Aux;", SECOND.replace("2K", "4K")),
                    "aux.bin": rom(2048)}, system="windows"),
        Case("--scan: a colon names a drive on Windows", ["--scan"], b"",
             files={"a:b.bin": rom(4096)}, system="windows",
             stderr=left_out("a:b.bin", "holds a colon, which romforge takes for a path")),
        Case("--scan: a colon is a letter on POSIX systems", ["--scan"],
             scan_record("a:b.bin", 4096, ": type 4K", "4K"), files={"a:b.bin": rom(4096)},
             native_eol=True, system="posix"),
        Case("--scan: an empty folder", ["--scan"], b""),
        Case("--scan: every image reached", ["--scan"], b"",
             files={"ROMFORGE.CFG": GAME_DB, "game.BIN": rom(4096)}),
        Case("--scan: a database that ends at 0x1A", ["--scan"],
             scan_record("ONE.bin", 2048, ": type 2K", "2K"),
             files={"ROMFORGE.CFG": GAME_DB + b"\x1a", "GAME.bin": b"", "ONE.bin": rom(2048)},
             stderr=b"romforge: ROMFORGE.CFG ends its data at a 0x1A byte: records appended "
             b"to it are never read\n", native_eol=True),
        *[Case(f"--scan: {what} is told and passed over", ["--scan"],
               scan_record("GAME.bin", 4096, ": type 4K", "4K"), 1,
               files={"ROMFORGE.CFG": database, "GAME.bin": rom(4096)}, stderr=where,
               native_eol=True)
          for what, database, where in [
              ("a cut-off line", db("ONE.BIN;One", SECOND), MISSING_ON(1, "Cartridge.Name")),
              ("a record without its second line", db("ONE.BIN;One;"), NO_SECOND_ON(1)),
              ("an overlong value", db("ONE.BIN;One;", SECOND.replace("160", "16000")),
               too_long(2, "Display.Width", "16000", 4))]],
        Case("--scan: a NUL byte ends the scan, as in a batch run", ["--scan"], b"", 1,
             files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND) + b"#\0\n",
                    "GAME.bin": rom(4096)},
             stderr=NUL_ON(3) + b"Error: Line 3 of ROMFORGE.CFG holds a NUL byte!\n"),
        Case("--scan: a database that is a directory", ["--scan"], b"", 1,
             files={"GAME.bin": rom(4096)}, dirs=("ROMFORGE.CFG",),
             stderr=b"Error: Could not read ROMFORGE.CFG!\n"),
    ]


# --- The type of a record held to its image in the folder ---------------------

def image_type_cases():
    """The check holds each type to the record's image where it is in the
    folder, and a ROM without a record tells the type read from its image."""
    fits = lambda line, type, size, is_, column=1: problem(
        line, "warning", f'Cartridge.Type "{type}" is for {size} images; the image is {is_}',
        column)
    read = lambda line, type, image, how: problem(
        line, "note", f'Cartridge.Type "{type}" is not the type read from the image '
        f'"{image}": {how}', 1)
    database = db("GAME.BIN;Game;", SECOND,
                  "EIGHT.BIN;Eight;", SECOND.replace("2K", "F8"),
                  "ODD.BIN;Odd;", "  " + SECOND.replace("2K", "4K"),
                  "BIG.a26;Big;", SECOND.replace("2K", "F4SC"),
                  "RAM.BIN;Ram;", SECOND.replace("2K", "F6SC"),
                  "GONE.BIN;Gone;", SECOND.replace("2K", "F8"),
                  "AR.BIN;Ar;", SECOND.replace("2K", "AR"),
                  "DIR.BIN;Dir;", SECOND,
                  "STRAY.BIN;Stray;", "to do:", SECOND.replace("2K", "4K"),
                  "SIXTEEN.BIN;Sixteen;", SECOND.replace("2K", "F6"))
    images = {"game.bin": rom(16384), "eight.bin": with_code(8192, 1000, b"\x8d\xe0\x1f"),
              "ODD.BIN": rom(5000), "BIG.a26": rom(70000), "ram.bin": rom(16384, True),
              "ar.bin": rom(2048), "STRAY.BIN": rom(2048),
              "sixteen.bin": with_code(16384, 9000, b"\xad\xe2\xff")}
    fe = with_code(8192, 5000, b"\x20\x00\xd0\xc6\xc5")
    told = b"romforge: the image %s is %s; the property file has the default type 2K\n"
    return [
        Case("--check: each type held to its image in the folder", ["--check"], report(
            10,
            fits(2, "2K", "2 KiB", "16 KiB and its code reads F6"),
            read(4, "F8", "eight.bin", "8192 bytes, holding 8D E0 1F, as E0 code does: "
                 "type E0"),
            fits(6, "4K", "4 KiB", "5000 bytes, which no cartridge type is", 3),
            fits(8, "F4SC", "32 KiB", "larger than 64 KiB, which no cartridge type is"),
            problem(14, "warning", 'Cartridge.Type "AR" ' + NOT_A_TYPE, 1),
            problem(18, "error", STRAY + "the second line of the record at line 17" +
                    OUT_OF_STEP),
            fits(19, "4K", "4 KiB", "2 KiB and its code reads 2K"),
            read(21, "F6", "sixteen.bin", "16384 bytes, holding AD E2 FF, as E7 code does: "
                 "type E7")), 1,
            files={"ROMFORGE.CFG": database, **images}, dirs=("DIR.BIN",)),
        Case("--check: a type is held to its image as it is read, less its spaces",
             ["--check"], report(
                 3,
                 problem(2, "warning", 'Cartridge.Type "F8 " ' + ENDS_IN_SPACE, 1),
                 fits(2, "F8 ", "8 KiB", "32 KiB and its code reads F4SC"),
                 problem(4, "warning", 'Cartridge.Type "E0  " ' + ENDS_IN_SPACE, 1)), 0,
             files={"ROMFORGE.CFG": db("BIG.BIN;Big;", SECOND.replace("2K", "F8 "),
                                       "EIGHT.BIN;Eight;", SECOND.replace("2K", "E0  "),
                                       "RAM.BIN;Ram;", SECOND.replace("2K", "F8SC")),
                    "BIG.BIN": rom(32768), "EIGHT.BIN": with_code(8192, 1000, b"\x8d\xe0\x1f"),
                    "RAM.BIN": repeating(rom(8192))}),
        Case("--check=FILE holds the types to the images of the current folder",
             ["--check=draft.cfg"],
             b'draft.cfg:2:1: warning: Cartridge.Type "2K" is for 2 KiB images; the image '
             b"is 16 KiB and its code reads F6\ndraft.cfg: 1 record, 0 errors, 1 warning (1 type "
             b"that does not fit its image)\n",
             files={"draft.cfg": db("GAME.BIN;Game;", SECOND), "GAME.BIN": rom(16384)}),
        Case("a ROM without a record whose image is here: the type read from its code",
             ["GAME"], WARN + created("GAME.VCS") + b"\n",
             files={"ROMFORGE.CFG": b"", "game.BIN": fe}, writes={"GAME.VCS": defaults("GAME")},
             stderr=no_record("GAME.bin") + told % (b'"game.BIN"', b"8192 bytes, holding 20 "
                                                    b"00 D0 C6 C5, as FE code does: type FE")),
        Case("a .a26 ROM without a record whose image is here", ["T.a26"],
             WARN + created("T.VCS") + b"\n", files={"ROMFORGE.CFG": b"", "T.a26": rom(4096)},
             writes={"T.VCS": vcs(name="T.a26", image="T.a26")},
             stderr=b'romforge: no record of ROMFORGE.CFG has the image "T.a26" or "T.bin"\n' +
             told % (b'"T.a26"', b"4096 bytes: type 4K")),
        Case("a ROM without a record whose image is a folder", ["GAME"],
             WARN + created("GAME.VCS") + b"\n", files={"ROMFORGE.CFG": b""},
             dirs=("GAME.BIN",), writes={"GAME.VCS": defaults("GAME")},
             stderr=no_record("GAME.bin")),
    ]


# --- Whether the folder holds a record's image: one answer in every mode ------

# Folders of 4 KiB images, and records whose image fields name them or not,
# each with the file it names (None for none), in bytes: a field's spaces at
# its end are no part of the name, and names compare as the file system's own
# folding of case compares them (every letter of a UTF-8 name on a POSIX
# system, a to z of any other). A link to an image is one; a folder, a link to
# one and a link to nothing are not, nor a file whose name ends in a space.
IMAGES_HERE = {
    "posix": (
        [b"GAME.BIN", b"Lower.a26", b"\xc3\x89T\xc3\x89.BIN", b"\xc9CU.BIN", b"\xc0GE.BIN",
         b"SPACE.BIN ", b"target"],
        [b"folder.bin"],
        {b"link.bin": b"target", b"dangling.bin": b"nowhere", b"linkdir.bin": b"folder.bin"},
        [(b"GAME.BIN   ", b"GAME.BIN"),
         (b"LOWER.A26 ", b"Lower.a26"),
         (b"\xc3\xa9t\xc3\xa9.bin", b"\xc3\x89T\xc3\x89.BIN"),  # UTF-8: été, ÉTÉ
         (b"\xc9cu.bin", b"\xc9CU.BIN"),  # Latin-1, whose É stays as it is
         (b"\xe0ge.bin", None),  # Latin-1 à is no À
         (b"SPACE.BIN", None),
         (b"LINK.BIN", b"link.bin"),
         (b"dangling.bin", None),
         (b"FOLDER.BIN", None),
         (b"linkdir.bin", None)]),
    "windows": (
        [b"GAME.BIN", b"Lower.a26"],
        [b"folder.bin"],
        {},
        [(b"game.bin   ", b"GAME.BIN"),
         (b"LOWER.A26", b"Lower.a26"),
         (b"FOLDER.BIN", None),
         (b"GONE.BIN", None)]),
}


def images_here_cases():
    """The reruns, the check, the scan and the single-ROM run in one folder
    each, held to the same answer for every record's image."""
    text = lambda name: name.decode("latin-1")  # bytes as the texts hold them
    on_disk = lambda name: name.decode("utf-8", "surrogateescape")  # as Python names files
    cases = []
    for system, (images, dirs, links, records) in IMAGES_HERE.items():
        files = {on_disk(name): rom(4096) for name in images}
        dirs = tuple(on_disk(name) for name in dirs)
        links = {on_disk(name): on_disk(target) for name, target in links.items()}
        database = db(*(line for field, _ in records for line in (text(field) + ";R;", SECOND)))
        folder = dict(files=dict(files, **{"ROMFORGE.CFG": database}), dirs=dirs, links=links,
                      system=system)
        held = sum(1 for _, image in records if image)
        away = len(records) - held
        bases = [(text(field).strip().rsplit(".", 1)[0], image) for field, image in records]
        cases.append(Case(
            f"the folder holds a record's image, on {system}: --dry-run", ["--dry-run"],
            b"".join(b"\nVCS file '%s.VCS' would be created.\n" % base.encode("latin-1")
                     for base, image in bases if image) +
            b"\nVCS files: %d to create, 0 to replace, 0 unchanged, %d records have no image "
            b"in this folder; nothing was written.\n" % (held, away), **folder))
        told = []
        for index, (field, image) in enumerate(records):
            if field.endswith(b" "):
                told.append(problem(2 * index + 1, "warning",
                                    f"Cartridge.Image {quoted(text(field))} {ENDS_IN_SPACE}", 1))
            if image:
                told.append(problem(2 * index + 2, "warning", 'Cartridge.Type "2K" is for 2 '
                                    "KiB images; the image is 4 KiB and its code reads 4K", 1))
        cases.append(Case(
            f"the folder holds a record's image, on {system}: --check", ["--check"],
            report(len(records), *told), **folder))
        # The images no record names get one; the line on standard error counts
        # the records whose image is not here.
        named = {image for _, image in records if image}
        cases.append(Case(
            f"the folder holds a record's image, on {system}: --scan", ["--scan"],
            b"".join(scan_record(text(name), 4096, ": type 4K", "4K")
                     for name in sorted(images, key=lambda name: by_check_order_key(text(name)))
                     if name not in named and name.lower().endswith((b".bin", b".a26"))),
            stderr=b"romforge: the images of %d records of ROMFORGE.CFG are not in the folder"
                   b"\n" % away, native_eol=True, **folder))
        # A ROM without a record, named as its record would name it: its default
        # image is the one looked for, the name as typed where it is a .a26.
        for (field, image), (base, _) in zip(records, bases):
            typed = text(field).strip() if field.lower().strip().endswith(b".a26") else base
            told = b"" if image is None else (
                b"romforge: the image %s is 4096 bytes: type 4K; the property file has the "
                b"default type 2K\n" % quoted(text(image)).encode("latin-1"))
            cases.append(Case(
                f"the folder holds a record's image, on {system}: romforge "
                f"{on_disk(typed.encode('latin-1'))!r}", [on_disk(typed.encode("latin-1"))],
                WARN + created(base + ".VCS") + b"\n",
                files=dict(files, **{"ROMFORGE.CFG": b""}), dirs=dirs, links=links,
                writes={on_disk(base.encode("latin-1") + b".VCS"):
                        defaults(base) if typed == base else vcs(name=typed, image=typed)},
                stderr=(no_record(base + ".bin") if typed == base else
                        b'romforge: no record of ROMFORGE.CFG has the image "%s" or "%s.bin"\n'
                        % (typed.encode("latin-1"), base.encode("latin-1"))) + told,
                system=system))
    return cases


# --- Stella's list: romforge --scan=FILE and --import=FILE ---------------------

def stella_text(*records, eol="\n"):
    """A Stella properties file whose records are lists of lines, each ended by
    the empty key "" on a line of its own (a record given as a text is laid as
    it stands); and the first line of each record."""
    lines, firsts = [], []
    for record in records:
        firsts.append(len(lines) + 1)
        lines += [record] if isinstance(record, str) else [*record, '""']
    return "".join(line + eol for line in lines).encode("latin-1"), firsts


def stella_record(comment, image, name, second):
    """A record that a record of Stella's list gives, written out from the
    format."""
    return f"{comment}\n{image};{name};\n{second}\n".encode("latin-1")


def md5(data):
    return hashlib.md5(data).hexdigest()


FROM_LIST = "# From Stella's list, MD5 "
NO_KEY = "controller \"%s\", which the property file has no key for: a joystick stands"

# Records of Stella's list in both spellings of the keys, each with the record
# it gives (None for none): every paddle, joystick and type rule, comments,
# escapes and a key given twice, and what a record cannot hold.
IMPORTS = [
    (['; Stella 1.x spells the keys in full',
      '"Cartridge.MD5" "a1"', '"Cartridge.Manufacturer" "Maker"',
      '"Cartridge.Name" "Paddle Pond"', '"Cartridge.Type" "4K"',
      '"Controller.Left" "PADDLES" ; both players on the left port',
      '"Display.YStart" "36"', '"Display.Height" "192"',
      '"Console.LeftDifficulty" "A"', '"Console.TelevisionType" "BlackAndWhite"'],
     (FROM_LIST + "a1", "Paddle Pond.bin", "Paddle Pond",
      "4K;60;36;192;0;160;A;B;Mono;0;1;None;None;None;1;0;")),
    (['"Cart.MD5" "a2"', '"Cart.Name" "Right Paddles"', '"Cart.Type" "F8"',
      '"Controller.Right" "PADDLES_IAXIS"', '"Controller.SwapPaddles" "YES"',
      '"Console.LeftDiff" "A"', '"Console.RightDiff" "A"', '"Console.TVType" "BW"',
      '"Display.FrameRate" "30"', '"Display.XStart" "8"', '"Display.Width" "152"',
      '"Timer.Adjustment" "-2"'],
     (FROM_LIST + "a2", "Right Paddles.bin", "Right Paddles",
      "F8;30;38;200;8;152;A;A;Mono;None;None;3;2;0;None;-2;")),
    (['"Cart.MD5" "a3"', '"Cart.Name" "first name"',
      r'"Cartridge.Name" "Say \"Hi\""', '"Console.SwapPorts" "YES"',
      '"Controller.Left" "NONE"', '"Cart.Type" "F6SC"',
      '"Controller.SwapPaddles" "YES"'],
     (FROM_LIST + "a3", 'Say "Hi".bin', 'Say "Hi"',
      "F6SC;60;38;200;0;160;B;B;Color;None;None;None;None;None;0;0;")),
    (['"Cart.MD5" "a4"', '"Cart.Name" "Both Ports"', '"Cart.Type" "Auto-Detect"',
      '"Controller.Left" "PADDLES"', '"Controller.Right" "Paddles"',
      '"Controller.SwapPaddles" "yes"', '"Console.TVType" "COLOR"'],
     (FROM_LIST + "a4; Stella detects the type; with no image to read it from, 2K stands",
      "Both Ports.bin", "Both Ports",
      "2K;60;38;200;0;160;B;B;Color;1;0;3;2;None;None;0;")),
    (['"Cart.MD5" "a5"', '"Cart.Name" "Keys"', '"Controller.Left" "KEYBOARD"',
      '"Controller.Right" "DRIVING"', '"Display.Format" "PAL"',
      '"Controller.Right" "JOYSTICK"', '"Controller.Left" "DRIVING"'],
     (FROM_LIST + "a5; Stella detects the type; with no image to read it from, 2K "
      'stands; display format "PAL", which the property file cannot hold; left ' +
      NO_KEY % "DRIVING", "Keys.bin", "Keys",
      "2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;")),
    (['"Cart.MD5" "a6"', '"Cart.Name" "Arcadia"', '"Cart.Type" "AR"',
      '"Display.Height" "12345"', '"Controller.Left" "Joystick"'],
     (FROM_LIST + 'a6; Display.Height cut to 4 characters; type "AR", which is none of '
      "those the property file lists", "Arcadia.bin", "Arcadia",
      "AR;60;38;1234;0;160;B;B;Color;None;None;None;None;0;1;0;")),
    (['"Cart.Name" "No MD5, so passed over"'], None),
    (['"Cart.MD5" "a8"', '"Cart.Name" "paddle pond"'],
     '"paddle pond.bin" would write the property file "paddle pond.VCS" of the record '
     "at line @1"),
    (['"Cart.MD5" "a9"', '"Cart.Name" "AC/DC"'],
     'Cartridge.Image "AC/DC.bin" holds a slash, which romforge takes for a path'),
    (['"Cart.MD5" "a10"', '"Cart.Name" "A;B"'],
     "Cartridge.Image \"A;B.bin\" holds a semicolon, which would end the record's image "
     "field"),
    (['"Cart.MD5" "a11"'],
     'Cartridge.Image ".bin" has an empty base name: its property file would be the hidden '
     '".VCS"'),
    (['"Cart.MD5" "a12"', '"Cart.Name" "Red\x1b[31m"'],
     'Cartridge.Image "Red\\x1B[31m.bin" holds the control byte 0x1B, which has no place '
     "in a line of the database"),
    (['"Cart.MD5" "a13"', '"Cart.Name" "Tabbed"', '"Controller.Left" "KEY\tPAD"'],
     'Controller.Left "KEY\\tPAD" holds a tab, which has no place in a line of the '
     "database"),
    (['"Cart.MD5" "a14"', '"Cart.Name" "' + "N" * 76 + '"'],
     'Cartridge.Image "' + "N" * 76 + '.bin" is longer than 79 characters, the most a '
     "record's image field holds"),
    (['"Cart.MD5" "a15"', '"Cart.Name" "Open string', '"Cart.Type" "4K"'], "error"),
    # Values Stella upper-cases as it loads a record, in any case; its FA is FASC.
    (['"Cart.MD5" "a18"', '"Cart.Name" "Ram Plus"', '"Cart.Type" "fa"',
      '"Console.LeftDiff" "a"', '"Console.RightDiff" "b"', '"Console.TVType" "bw"',
      '"Controller.Left" "paddles"', '"Controller.SwapPaddles" "yes"',
      '"Console.SwapPorts" "Yes"', '"Display.Format" "ntsc"'],
     (FROM_LIST + "a18", "Ram Plus.bin", "Ram Plus",
      "FASC;60;38;200;0;160;A;B;Mono;1;0;None;None;None;0;0;")),
    (['"Cart.MD5" "a16" "Cart.Name" "Two On" "" "Cart.MD5" "a17" "Cart.Name" "One Line" '
      '""'], None),
]
# The end of the import's last line where records were typed 2K for want of an
# image.
TYPED_2K = ("typed 2K for want of an image: in a folder of the images, romforge "
            "--scan=FILE reads each type from its image")


def imported(counts):
    """The import's last line."""
    return f"romforge: {counts}\n".encode()


OPEN_STRING = ("the line ends before the closing quote of a string, and its record is "
               "passed over")
CUT_OFF = 'the record has no end (an empty key "") before the end of the file, and is passed over'


def left_out_of_list(line, why):
    """The line for a record of stella.pro that the import leaves out."""
    return b"stella.pro:%d: %s: no record\n" % (line, why.encode("latin-1"))


def import_case(eol):
    """Every record of IMPORTS, then one cut off by the end of the file."""
    records = [lines for lines, _ in IMPORTS]
    records[-1] = records[-1][0]  # two records, each with its end
    text, firsts = stella_text(*records, '"Cart.MD5" "cut"', '"Cart.Name" "Cut Off"',
                               eol=eol)
    out, err = b"", []  # standard error in the order of the lines
    for (lines, want), first in zip(IMPORTS, firsts):
        at = first + (1 if lines[0].startswith(";") else 0)
        if isinstance(want, tuple):
            out += stella_record(*want)
        elif want == "error":
            err.append(b"stella.pro:%d: error: %s\n" % (at + 1, OPEN_STRING.encode()))
        elif want is not None:
            want = want.replace("@1", str(firsts[0] + 1))
            err.append(left_out_of_list(at, want))
    out += stella_record(FROM_LIST + "a16; Stella detects the type; with no image to read "
                         "it from, 2K stands", "Two On.bin", "Two On",
                         SECOND)
    out += stella_record(FROM_LIST + "a17; Stella detects the type; with no image to read "
                         "it from, 2K stands", "One Line.bin", "One Line", SECOND)
    err.append(b"stella.pro:%d: error: %s\n" % (len(text.splitlines()) - 1, CUT_OFF.encode()))
    err.append(imported("9 records printed, 10 left out (5 names no record can hold, 1 value "
                        "no record can hold, 1 second record of one property file, 2 "
                        f"problems of the list, 1 no MD5); 4 {TYPED_2K}"))
    return text, out, b"".join(err)


# The first line of the table "stella -listrominfo" prints, as Stella 6.7 has it.
TABLE_NAMES = ("Cart_MD5|Cart_Name|Cart_Manufacturer|Cart_ModelNo|Cart_Note|Cart_Rarity|"
               "Cart_Sound|Cart_StartBank|Cart_Type|Cart_Highscore|Cart_Url|Console_LeftDiff|"
               "Console_RightDiff|Console_TVType|Console_SwapPorts|Controller_Left|"
               "Controller_Left1|Controller_Left2|Controller_Right|Controller_Right1|"
               "Controller_Right2|Controller_SwapPaddles|Controller_PaddlesXCenter|"
               "Controller_PaddlesYCenter|Controller_MouseAxis|Display_Format|"
               "Display_VCenter|Display_Phosphor|Display_PPBlend")


def table_row(md5, name, type="AUTO", left="B", tv="COLOR", swap_ports="NO",
              controllers=("AUTO", "AUTO"), swap_paddles="NO", format="AUTO"):
    """A line of Stella's table, its other values Stella's defaults."""
    return "|".join([md5, name, "Maker", "", "", "", "MONO", "AUTO", type, "", "", left, "B",
                     tv, swap_ports, controllers[0], "", "", controllers[1], "", "",
                     swap_paddles, "12", "12", "AUTO", format, "0", "NO", "50"])


WRONG_COUNT = "the line has 2 values where the first line names 29, and is passed over"


def stella_cases():
    """--import=FILE over a list of every rule, in LF and CR LF lines, and over
    Stella's table; --scan=FILE over a folder whose images are in a list, some
    of them, and not others."""
    cases = []
    for eol in ("\n", "\r\n"):
        table = eol.join([TABLE_NAMES,
                          table_row("a1", "Paddle Pond", "4K", "A", "BW",
                                    controllers=("PADDLES", "AUTO")),
                          "a2|Too few",
                          table_row("", "No MD5"),
                          table_row("a3", 'Say "Hi"', swap_ports="YES", format="PAL"),
                          "", ""]).encode("latin-1")
        cases.append(Case(
            f"--import=FILE of Stella's table, {eol!r} lines", ["--import=stella.txt"],
            stella_record(FROM_LIST + "a1", "Paddle Pond.bin", "Paddle Pond",
                          "4K;60;38;200;0;160;A;B;Mono;0;1;None;None;None;1;0;") +
            stella_record(FROM_LIST + 'a3; Stella detects the type; with no image to read '
                          'it from, 2K stands; display format "PAL", which the property '
                          "file cannot hold", 'Say "Hi".bin', 'Say "Hi"',
                          "2K;60;38;200;0;160;B;B;Color;None;None;None;None;1;0;0;"), 1,
            files={"stella.txt": table},
            stderr=b"stella.txt:3: error: " + WRONG_COUNT.encode() + b"\n" +
            imported(f"2 records printed, 2 left out (1 problem of the list, 1 no MD5); "
                     f"1 {TYPED_2K}"), native_eol=True))
    for eol in ("\n", "\r\n"):
        text, out, err = import_case(eol)
        cases.append(Case(f"--import=FILE: every rule of Stella's record, {eol!r} lines",
                          ["--import=stella.pro"], out, 1, stderr=err, native_eol=True,
                          files={"stella.pro": text}))
    listed, _ = stella_text(['"Cart.MD5" "a1"', '"Cart.Name" "One"'])
    cases += [
        Case("--import=FILE reads no database and no image", ["--import=stella.pro"],
             stella_record(FROM_LIST + "a1; Stella detects the type; with no image to read "
                           "it from, 2K stands", "One.bin", "One", SECOND),
             files={"stella.pro": listed, "ROMFORGE.CFG": b"\0", "One.bin": rom(4096)},
             stderr=imported(f"1 record printed; 1 {TYPED_2K}"), native_eol=True),
        Case("--import=- reads the list from standard input", ["--import=-"],
             stella_record(FROM_LIST + "a1; Stella detects the type; with no image to read "
                           "it from, 2K stands", "One.bin", "One", SECOND),
             stdin=listed, stderr=imported(f"1 record printed; 1 {TYPED_2K}"),
             native_eol=True),
        Case("--import=FILE of a list of CR line ends: a comment ends at a CR",
             ["--import=stella.pro"],
             stella_record(FROM_LIST + "c1; Stella detects the type; with no image to read "
                           "it from, 2K stands", "Cr Only.bin", "Cr Only", SECOND),
             files={"stella.pro": b'; a Mac\'s list\r"Cart.MD5" "c1" ; its MD5\r'
                                  b'"Cart.Name" "Cr Only"\r""\r'},
             stderr=imported(f"1 record printed; 1 {TYPED_2K}"), native_eol=True),
        # A list of no record at all is no Stella list, or not the one meant.
        *[Case(f"--import=FILE of {what}: no Stella record in it", ["--import=stella.pro"],
               b"", 1, files={"stella.pro": text},
               stderr=b"romforge: no Stella record in stella.pro\n")
          for what, text in (("an empty list", b"; nothing\n"), ("an empty file", b""),
                             ("a text that is no list", b"Space Game;4K;\r\nPong;2K;\r\n"),
                             ("a list whose comment runs to its end", b"; \"Cart.MD5\" \"a1\" "
                              b"\"Cart.Name\" \"One\" \"\""))],
        Case("--import=FILE of a list whose every record is left out has its count",
             ["--import=stella.pro"], b"",
             files={"stella.pro": stella_text(
                 ['"Cart.MD5" "a1"', '"Cart.Name" "A/B"'],
                 ['"Cart.MD5" "a2"', '"Cart.Name" "C;D"'], ['"Cart.Name" "No MD5"'])[0]},
             stderr=left_out_of_list(1, 'Cartridge.Image "A/B.bin" holds a slash, which '
                                     "romforge takes for a path") +
             left_out_of_list(4, 'Cartridge.Image "C;D.bin" holds a semicolon, which would '
                              "end the record's image field") +
             imported("0 records printed, 3 left out (2 names no record can hold, 1 no MD5)")),
        Case("--import=FILE counts a record of strings left open once, however many lines "
             "name it", ["--import=stella.pro"],
             stella_record(FROM_LIST + "b1", "One.bin", "One", SECOND.replace("2K", "4K")), 1,
             files={"stella.pro": b'"Cart.MD5" "b1" "Cart.Name" "One" "Cart.Type" "4K" ""\n'
                                  b'"Cart.MD5" "b2"\n"Cart.Name" "Open\n"Cart.Type" "F8\n'},
             stderr=b"stella.pro:3: error: " + OPEN_STRING.encode() + b"\n"
             b"stella.pro:4: error: " + OPEN_STRING.encode() + b"\n"
             b"stella.pro:2: error: " + CUT_OFF.encode() + b"\n" +
             imported("1 record printed, 1 left out (1 problem of the list)"),
             native_eol=True),
    ]
    for mode in ("--scan", "--import"):
        cases += [
            Case(f"{mode}=FILE of a missing list", [mode + "=stella.pro"], b"", 1,
                 stderr=b"File stella.pro was not found in current directory.\n"),
            Case(f"{mode}=FILE of a missing list elsewhere", [mode + "=lists/x.pro"], b"", 1,
                 stderr=b"File lists/x.pro was not found.\n"),
            Case(f"{mode}=FILE of a folder", [mode + "=lists"], b"", 1, dirs=("lists",),
                 stderr=b"Error: Could not read lists!\n"),
        ]

    alpha, bravo, delta, echo, foxtrot = (with_code(4096, 10, b"alpha"),
                                          with_code(8192, 1000, b"\x8d\xe0\x1f"),
                                          with_code(16384, 20, b"delta"),
                                          with_code(4096, 30, b"echo"),
                                          with_code(4096, 40, b"foxtrot"))
    listed, firsts = stella_text(
        ['; an image found in the list, of either spelling',
         '"Cartridge.MD5" "%s"' % md5(alpha), '"Cartridge.Name" "Alpha of Stella"',
         '"Cartridge.Type" "4K"', '"Controller.Left" "PADDLES"'],
        ['"Cart.MD5" "%s"' % md5(bravo), '"Cart.Name" "Bravo"', '"Cart.Type" "AUTO"'],
        ['"Cart.MD5" "%s"' % md5(delta).upper(), '"Cart.Name" "Delta, first"'],
        ['"Cart.MD5" "%s"' % md5(delta), '"Cart.Name" "Delta, later"', '"Cart.Type" "E7"'],
        ['"Cart.MD5" "%s"' % md5(echo), '"Cart.Name" "Echo\x01"'],
        ['"Cart.MD5" "%s"' % md5(foxtrot), '"Cart.Name" "Foxtrot"'])
    cases.append(Case(
        "--scan=FILE: images found in the list by their MD5, and others read from their size",
        ["--scan=stella.pro"],
        stella_record(FROM_LIST + md5(alpha), "Alpha.bin", "Alpha of Stella",
                      "4K;60;38;200;0;160;B;B;Color;0;1;None;None;None;1;0;") +
        stella_record(FROM_LIST + md5(bravo) + "; Stella detects the type: 8192 bytes, "
                      "holding 8D E0 1F, as E0 code does: type E0", "bravo.BIN", "Bravo",
                      SECOND.replace("2K", "E0")) +
        scan_record("Charlie.a26", 4096, ": type 4K", "4K") +
        stella_record(FROM_LIST + md5(delta), "Delta.bin", "Delta, later",
                      SECOND.replace("2K", "E7")),
        files={"stella.pro": listed, "Alpha.bin": alpha, "bravo.BIN": bravo,
               "Charlie.a26": rom(4096), "Delta.bin": delta, "Echo.bin": echo,
               "Foxtrot.bin": foxtrot,
               "ROMFORGE.CFG": db("FOXTROT.BIN;Fox;", SECOND, "GONE.BIN;Gone;", SECOND)},
        stderr=left_out("Echo.bin", "is found in stella.pro at line %d, whose Cart.Name "
                        '"Echo\\x01" holds the control byte 0x01, which has no place in a '
                        "line of the database" % firsts[4]) +
        b"romforge: the image of 1 record of ROMFORGE.CFG is not in the folder\n"
        b"romforge: 3 images found in stella.pro, 1 read from its size\n",
        native_eol=True))
    cases.append(Case(
        "--scan=FILE: images found in Stella's table by their MD5", ["--scan=stella.txt"],
        stella_record(FROM_LIST + md5(bravo) + "; Stella detects the type: 8192 bytes, "
                      "holding 8D E0 1F, as E0 code does: type E0", "Bravo.bin", "Bravo",
                      SECOND.replace("2K", "E0")) +
        scan_record("Echo.bin", 4096, ": type 4K", "4K") +
        # Without a name, the image's base name is the cartridge's.
        stella_record(FROM_LIST + md5(foxtrot), "Foxtrot.BIN", "Foxtrot",
                      "4K;60;38;200;0;160;A;B;Mono;None;None;2;3;0;None;0;"),
        files={"stella.txt": "\n".join([
            TABLE_NAMES, table_row(md5(bravo), "Bravo"),
            table_row(md5(foxtrot), "", "4k", "a", "bw", controllers=("auto", "paddles")),
            ""]).encode(), "Bravo.bin": bravo, "Echo.bin": echo, "Foxtrot.BIN": foxtrot},
        stderr=b"romforge: 2 images found in stella.txt, 1 read from its size\n",
        native_eol=True))
    cases.append(Case(
        "--scan=FILE: a list cut off is told, and its other records found", ["--scan=s.pro"],
        stella_record(FROM_LIST + md5(alpha) + "; Stella detects the type: 4096 bytes: "
                      "type 4K", "Alpha.bin", "Alpha", SECOND.replace("2K", "4K")) +
        scan_record("Echo.bin", 4096, ": type 4K", "4K"), 1,
        files={"s.pro": stella_text(['"Cart.MD5" "%s"' % md5(alpha), '"Cart.Name" "Alpha"'],
                                    '"Cart.MD5" "%s"' % md5(echo))[0],
               "Alpha.bin": alpha, "Echo.bin": echo},
        stderr=b"s.pro:4: error: " + CUT_OFF.encode() + b"\n"
        b"romforge: 1 image found in s.pro, 1 read from its size\n", native_eol=True))
    cases.append(Case(
        "--scan=- reads the list from standard input", ["--scan=-"],
        stella_record(FROM_LIST + md5(alpha) + "; Stella detects the type: 4096 bytes: "
                      "type 4K", "Alpha.bin", "Alpha", SECOND.replace("2K", "4K")),
        files={"Alpha.bin": alpha},
        stdin=stella_text(['"Cart.MD5" "%s"' % md5(alpha), '"Cart.Name" "Alpha"'])[0],
        stderr=b"romforge: 1 image found in -, 0 read from their size\n", native_eol=True))
    return cases


def pro_text(*pairs):
    """A per-ROM file as Stella's Export writes one: a line for each key and
    value, then the empty key and an empty line."""
    return "".join('"%s" "%s"\n' % pair for pair in pairs).encode("latin-1") + b'""\n\n'


def scan_pro_cases():
    """--scan and --scan=FILE read the .pro file beside an image that no record
    reaches: Stella's exported entry of the image gives its record, before the
    list; one of another image, or no record at all, is told and passed over."""
    tuned, listed, other, plain, reached, bad = (with_code(4096, 10, b"tuned"),
                                                  with_code(8192, 20, b"listed"),
                                                  rom(8192), rom(2048),
                                                  with_code(4096, 30, b"reached"),
                                                  with_code(4096, 40, b"bad"))
    files = {
        "Tuned.bin": tuned,
        "Tuned.pro": pro_text(("Cart.MD5", md5(tuned).upper()),
                              ("Cart.Name", "Tom & Jerry (1982) (Mattel)"),
                              ("Console.LeftDiff", "a"), ("Controller.Left", "PADDLES"),
                              ("Controller.SwapPaddles", "YES"), ("Display.Format", "PAL"),
                              ("Mine", "kept")),
        "Listed.a26": listed,
        "Listed.pro": pro_text(("Cartridge.MD5", md5(listed)), ("Cartridge.Name", "Own"),
                               ("Cartridge.Type", "E0")),
        "Other.bin": other, "Other.pro": pro_text(("Cart.MD5", md5(plain)), ("Cart.Name", "P")),
        "Plain.bin": plain, "Plain.pro": b"Cart.Name = Plain\n",
        "Reached.bin": reached, "Reached.pro": b"\0",
        "Bad.bin": bad, "Bad.pro": pro_text(("Cart.MD5", md5(bad)), ("Cart.Name", "Be\x07ll"),
                                            ("Controller.Right", "PADDLES")),
        "ROMFORGE.CFG": db("REACHED.BIN;Reached;", SECOND),
    }
    list_text, _ = stella_text(['"Cart.MD5" "%s"' % md5(listed), '"Cart.Name" "From List"'],
                               ['"Cart.MD5" "%s"' % md5(other), '"Cart.Name" "Other Listed"'])
    own = stella_record(f"# From Listed.pro, MD5 {md5(listed)}", "Listed.a26", "Own",
                        SECOND.replace("2K", "E0"))
    tom = stella_record(f"# From Tuned.pro, MD5 {md5(tuned).upper()}; Stella detects the type: "
                        '4096 bytes: type 4K; display format "PAL", which the property file '
                        "cannot hold", "Tuned.bin", "Tom & Jerry (1982) (Mattel)",
                        "4K;60;38;200;0;160;A;B;Color;1;0;None;None;None;1;0;")
    told = (left_out("Bad.bin", 'has the per-ROM file "Bad.pro", whose Cart.Name "Be\\x07ll" '
                     "holds the control byte 0x07, which has no place in a line of the "
                     "database") +
            b'romforge: "Other.pro" is the per-ROM file of another image, MD5 "%s", not of '
            b'"Other.bin": passed over\n' % md5(plain).encode() +
            b'romforge: "Plain.pro" holds no quoted pair of a key and its value: passed over\n')
    return [
        Case("--scan: a .pro file of the image gives its record", ["--scan"],
             own + scan_record("Other.bin", 8192, ", holding none of the bytes of E0 or FE "
                               "code: type F8", "F8") +
             scan_record("Plain.bin", 2048, ": type 2K", "2K") + tom,
             files=files, stderr=told, native_eol=True),
        Case("--scan=FILE: a .pro file of the image comes before the list",
             ["--scan=stella.txt"],
             own + stella_record(FROM_LIST + md5(other) + "; Stella detects the type: 8192 "
                                 "bytes, holding none of the bytes of E0 or FE code: type F8",
                                 "Other.bin", "Other Listed", SECOND.replace("2K", "F8")) +
             scan_record("Plain.bin", 2048, ": type 2K", "2K") + tom,
             files=dict(files, **{"stella.txt": list_text}), native_eol=True,
             stderr=told + b"romforge: 1 image found in stella.txt, 1 read from its size, "
             b"2 from their .pro files\n"),
    ]


def pro_line(name, done):
    return b"\n.pro file '%s' %s.\n" % (name.encode("latin-1"), done.encode("latin-1"))


def note(line, name, words):
    """A warning of the reruns with --pro: what a record says that Stella's
    per-ROM file cannot hold."""
    return b'ROMFORGE.CFG:%d: warning: "%s": %s\n' % (line, name.encode("latin-1"),
                                                     words.encode("latin-1"))


NO_DISPLAY = (b"romforge: today's Stella has no keys for a record's display window, frame "
              b"rate and timer adjustment, so the .pro files leave them out\n")
NEVER = ": not a Stella properties record, which romforge never replaces"


def pro_cases():
    """--new, --update and --dry-run with --pro: Stella's per-ROM file beside
    each image, its text from the record over the file there, Stella's list or
    Stella's defaults; every controller and type rule, escapes in a name, the
    notes of what a .pro cannot hold, and the files that are never replaced."""
    images = {"Paddles.bin": with_code(4096, 10, b"paddles"),
              "Warlords.a26": with_code(8192, 10, b"warlords"),
              "Swapped.BIN": with_code(12288, 10, b"swapped"),
              "Unfit.bin": with_code(4096, 10, b"unfit"),
              "Window.bin": with_code(2048, 10, b"window"),
              "Tiger.bin": with_code(8192, 10, b"tiger"),
              "None.bin": with_code(4096, 10, b"none"),
              "paddles.a26": rom(4096)}
    sum_of = {name: md5(data) for name, data in images.items()}
    database = db("Paddles.bin;Tom \"&\" Jerry \\ (1982);",                         # 1
                  "4K;60;38;200;0;160;B;B;Color;0;1;None;None;None;1;0;",
                  "Warlords.a26;Warlords;",                                           # 3
                  "F8;60;38;200;0;160;A;A;Mono;1;0;3;2;None;None;0;",
                  "Swapped.BIN;Swapped;",                                             # 5
                  "FASC;60;38;200;0;160;B;B;Color;None;None;None;None;1;0;0;",
                  "Unfit.bin;Unfit;",                                                 # 7
                  "F8;60;38;200;0;160;C;B;color;None;None;2;None;0;1;0;",
                  "Window.bin;Window;",                                               # 9
                  "2K;50;38;190;0;160;B;B;Color;None;None;None;None;0;1;3;",
                  "Tiger.bin;Tiger;",                                                 # 11
                  "3f;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;",
                  "None.bin;Nothing Left;",                                           # 13
                  "2K;60;38;200;0;160;B;B;Color;None;None;None;None;None;1;0;",
                  "Missing.bin;Missing;", SECOND,                                     # 15
                  "paddles.a26;Again;", SECOND)                                       # 17
    texts = {
        "Paddles.pro": pro_text(("Cart.MD5", sum_of["Paddles.bin"]),
                                ("Cart.Name", 'Tom \\"&\\" Jerry \\\\ (1982)'),
                                ("Cart.Type", "4K"), ("Controller.Left", "PADDLES")),
        "Warlords.pro": pro_text(("Cart.MD5", sum_of["Warlords.a26"]),
                                 ("Cart.Name", "Warlords"), ("Cart.Type", "F8"),
                                 ("Console.LeftDiff", "A"), ("Console.RightDiff", "A"),
                                 ("Console.TVType", "BW"), ("Controller.Left", "PADDLES"),
                                 ("Controller.Right", "PADDLES"),
                                 ("Controller.SwapPaddles", "YES")),
        "Swapped.pro": pro_text(("Cart.MD5", sum_of["Swapped.BIN"]), ("Cart.Name", "Swapped"),
                                ("Cart.Type", "FA"), ("Console.SwapPorts", "YES")),
        "Unfit.pro": pro_text(("Cart.MD5", sum_of["Unfit.bin"]), ("Cart.Name", "Unfit"),
                              ("Controller.Right", "PADDLES")),
        "Window.pro": pro_text(("Cart.MD5", sum_of["Window.bin"]), ("Cart.Name", "Window"),
                               ("Cart.Type", "2K")),
        "Tiger.pro": pro_text(("Cart.MD5", sum_of["Tiger.bin"]), ("Cart.Name", "Tiger"),
                              ("Cart.Type", "3F")),
        "None.pro": pro_text(("Cart.MD5", sum_of["None.bin"]), ("Cart.Name", "Nothing Left")),
    }
    order = ["Paddles.pro", "Warlords.pro", "Swapped.pro", "Unfit.pro", "Window.pro",
             "Tiger.pro", "None.pro"]
    notes = (note(7, "Unfit.pro", 'Cartridge.Type "F8" is for 8 KiB images and the image '
                  'is 4 KiB, so Cart.Type stays "AUTO"') +
             note(7, "Unfit.pro", 'Console.LeftDifficulty "C" is none of A, B, so '
                  'Console.LeftDiff stays "B"') +
             NO_DISPLAY +
             note(13, "None.pro", "the left port has neither a paddle nor a joystick, which "
                  'today\'s Stella cannot say, so Controller.Left stays "AUTO"') +
             b'ROMFORGE.CFG:17: error: the record at line 1 writes the same property file '
             b'"paddles.pro": it is not written over\n')
    folder = {"ROMFORGE.CFG": database, **images}
    tail = b", 1 left out as an earlier record writes the same file, 1 record has no image in this folder"

    # A folder whose .pro files are there: one of the image with keys romforge
    # does not write, one of another image, one the same, and three that are no
    # Stella properties record.
    mine = pro_text(("Cart.MD5", sum_of["Paddles.bin"].upper()), ("Cart.Name", "Old Name"),
                    ("Cart.Note", "Mine"), ("Controller.Left", "paddles"),
                    ("Display.Format", "PAL"), ("Mine.Own", "kept"))
    there = {"Paddles.pro": mine,
             "Warlords.pro": pro_text(("Cart.MD5", sum_of["Tiger.bin"]), ("Cart.Name", "W"),
                                      ("Display.Phosphor", "YES")),
             "Swapped.pro": texts["Swapped.pro"],
             "Unfit.pro": b"Cart.Name = Unfit\r\n",
             "Window.pro": b'"Cart.MD5" "x"\n"Cart.Name" "Win\0dow"\n""\n',
             "Tiger.pro": b'"Cart.MD5" "%s"\n"Cart.Name" "Tiger\n""\n' % sum_of["Tiger.bin"].encode()}
    kept_paddles = pro_text(("Cart.MD5", sum_of["Paddles.bin"]),
                            ("Cart.Name", 'Tom \\"&\\" Jerry \\\\ (1982)'),
                            ("Cart.Note", "Mine"), ("Cart.Type", "4K"),
                            ("Controller.Left", "PADDLES"), ("Display.Format", "PAL"),
                            ("Mine.Own", "kept"))
    never = lambda name, line, why: (
        b'ROMFORGE.CFG:%d: error: the property file "%s" could not be written: it %s%s\n'
        % (line, name.encode(), why.encode(), NEVER.encode()))
    update_out = lambda done: (
        pro_line("Paddles.pro", done) +
        b"  Cart.MD5: %s -> %s\n" % (sum_of["Paddles.bin"].upper().encode(),
                                    sum_of["Paddles.bin"].encode()) +
        b'  Cart.Name: Old Name -> Tom "&" Jerry \\ (1982)\n'
        b"  Cart.Type: (none) -> 4K\n" +
        pro_line("Warlords.pro", done + ': its Cart.MD5 "%s" is another image\'s'
                 % sum_of["Tiger.bin"]) +
        b"  Cart.MD5: %s -> %s\n" % (sum_of["Tiger.bin"].encode(),
                                    sum_of["Warlords.a26"].encode()) +
        b"  Cart.Name: W -> Warlords\n  Cart.Type: (none) -> F8\n"
        b"  Console.LeftDiff: (none) -> A\n  Console.RightDiff: (none) -> A\n"
        b"  Console.TVType: (none) -> BW\n  Controller.Left: (none) -> PADDLES\n"
        b"  Controller.Right: (none) -> PADDLES\n  Controller.SwapPaddles: (none) -> YES\n"
        b"  Display.Phosphor: YES -> (none)\n" +
        pro_line("Unfit.pro", "could not be written: it holds no quoted pair of a key and its "
                 "value" + NEVER) +
        pro_line("Window.pro", "could not be written: it holds a NUL byte on line 2" + NEVER) +
        pro_line("Tiger.pro", "could not be written: it has a string on line 2 whose line "
                 "ends before its closing quote" + NEVER) +
        pro_line("None.pro", "was created" if done == "was replaced" else "would be created"))
    update_err = (never("Unfit.pro", 7, "holds no quoted pair of a key and its value") +
                  never("Window.pro", 9, "holds a NUL byte on line 2") +
                  never("Tiger.pro", 11, "has a string on line 2 whose line ends before its "
                        "closing quote") +
                  note(13, "None.pro", "the left port has neither a paddle nor a joystick, "
                       'which today\'s Stella cannot say, so Controller.Left stays "AUTO"') +
                  b'ROMFORGE.CFG:17: error: the record at line 1 writes the same property '
                  b'file "paddles.pro": it is not written over\n')

    # Stella's list, of the properties form: the entries of two images, one
    # with a PAL format and keypads that the record does not say, kept.
    listed, _ = stella_text(['"Cart.MD5" "%s"' % sum_of["Tiger.bin"].upper(),
                             '"Cart.Name" "Codebreaker"', '"Cart.Note" "Uses Keypad"',
                             '"Controller.Left" "KEYBOARD"', '"Controller.Right" "Keyboard"',
                             '"Display.Format" "PAL"'],
                            ['"Cart.MD5" "%s"' % sum_of["Window.bin"],
                             '"Cart.Name" "Listed Window"', '"Cart.Type" "4K"'])
    from_list = {
        "Tiger.pro": pro_text(("Cart.MD5", sum_of["Tiger.bin"]), ("Cart.Name", "Tiger"),
                              ("Cart.Note", "Uses Keypad"), ("Cart.Type", "3F"),
                              ("Controller.Left", "KEYBOARD"), ("Controller.Right", "KEYBOARD"),
                              ("Display.Format", "PAL")),
        "Window.pro": pro_text(("Cart.MD5", sum_of["Window.bin"]), ("Cart.Name", "Window"),
                               ("Cart.Type", "2K"))}
    # The same entries in the table stella -listrominfo prints, values in any
    # case, CR LF lines, and a line of another count of values.
    table = ("Cart_MD5|Cart_Name|Cart_Note|Cart_Type|Controller_Left|Controller_Right|"
             "Display_Format\r\n"
             f"{sum_of['Tiger.bin']}|Codebreaker|Uses Keypad|AUTO|keyboard|KEYBOARD|pal\r\n"
             f"{sum_of['Window.bin'].upper()}|Listed Window|||||\r\n").encode()
    small = db("Tiger.bin;Tiger;", "3f;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;",
               "Window.bin;Window;", "2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;")
    small_folder = {"ROMFORGE.CFG": small, "Tiger.bin": images["Tiger.bin"],
                    "Window.bin": images["Window.bin"]}
    listed_out = (pro_line("Tiger.pro", "was created") + pro_line("Window.pro", "was created") +
                  b"\n.pro files: 2 created, 0 replaced, 0 unchanged.\n")
    return [
        Case("--new --pro writes Stella's per-ROM file beside each image", ["--new", "--pro"],
             b"".join(pro_line(name, "was created") for name in order) +
             b"\n.pro files: 7 created, 0 kept" + tail + b".\n", 1, files=folder,
             writes=texts, stderr=notes),
        Case("--pro --dry-run tells what --update --pro would do", ["--pro", "--dry-run"],
             b"".join(pro_line(name, "would be created") for name in order) +
             b"\n.pro files: 7 to create, 0 to replace, 0 unchanged" + tail +
             b"; nothing was written.\n", 1, files=folder, stderr=notes),
        Case("--new --pro keeps every .pro there, whatever it holds", ["--new", "--pro"],
             pro_line("None.pro", "was created") + b"\n.pro files: 1 created, 6 kept" + tail +
             b".\n", 1, files=dict(folder, **there), writes={"None.pro": texts["None.pro"]},
             stderr=update_err[update_err.index(b"ROMFORGE.CFG:13"):]),
        Case("--update --pro over the .pro files there", ["--update", "--pro"],
             update_out("was replaced") +
             b"\n.pro files: 1 created, 2 replaced, 1 unchanged, 3 could not be written" +
             tail + b".\n", 1, files=dict(folder, **there),
             writes={"Paddles.pro": kept_paddles, "Warlords.pro": texts["Warlords.pro"],
                     "None.pro": texts["None.pro"]}, stderr=update_err),
        Case("--dry-run --pro over the .pro files there", ["--dry-run", "--pro"],
             update_out("would be replaced") +
             b"\n.pro files: 1 to create, 2 to replace, 1 unchanged, 3 could not be written" +
             tail + b"; nothing was written.\n", 1, files=dict(folder, **there),
             stderr=update_err),
        Case("--update --pro=LIST: the list's entries, their PAL format and keypads kept",
             ["--update", "--pro=stella.txt"], listed_out,
             files=dict(small_folder, **{"stella.txt": listed}), writes=from_list),
        Case("--pro=- reads the list from standard input", ["--pro=-", "--update"], listed_out,
             files=small_folder, stdin=listed, writes=from_list),
        Case("--update --pro=LIST of stella -listrominfo's table", ["--update",
                                                                   "--pro=table.txt"],
             listed_out, files=dict(small_folder, **{"table.txt": table}), writes=from_list),
        Case("--pro=- reads the table from standard input, a line of another count told",
             ["--new", "--pro=-"], listed_out.replace(b"0 replaced, 0 unchanged", b"0 kept"), 1,
             files=small_folder, stdin=table + b"0123|Short\r\n", writes=from_list,
             stderr=b"-:4: error: the line has 2 values where the first line names 7, and is "
             b"passed over\n"),
        Case("--pro=LIST: a list cut off is told, and the files written from the rest",
             ["--new", "--pro=s.txt"],
             listed_out.replace(b"0 replaced, 0 unchanged", b"0 kept"), 1,
             files=dict(small_folder, **{"s.txt": listed + b'"Cart.MD5" "cut"\n'}),
             writes=from_list, stderr=b"s.txt:12: error: " + CUT_OFF.encode() + b"\n"),
        Case("--pro=LIST of a missing list", ["--new", "--pro=stella.txt"], b"", 1,
             files=small_folder,
             stderr=b"File stella.txt was not found in current directory.\n"),
        Case("--pro: the .pro of an image named with an escape", ["--dry-run", "--pro"],
             pro_line('"\\x1B[2J.pro"', "would be created") +
             b"\n.pro files: 1 to create, 0 to replace, 0 unchanged; nothing was written.\n",
             files={"ROMFORGE.CFG": db("\x1b[2J.bin;Clear;", SECOND), "\x1b[2J.bin": rom(2048)},
             system="posix"),
    ]


CASES = [
    # The command line.
    Case("no argument prints the help", [], HELP),
    Case("two arguments print the help and fail", ["GAME", "OTHER"], HELP, 1,
         stderr=ARGUMENTS % 2),
    Case("a name with spaces typed unquoted prints the help and fails",
         ["Space", "Game", "(1982).bin"], HELP, 1, stderr=ARGUMENTS % 3, files={
             "ROMFORGE.CFG": b"Space Game (1982).bin;Space Game;\n;;;;;;;;;;;;;;;;;\n"}),
    Case("-h prints the help", ["-h"], HELP),
    Case("/h prints the help", ["/h"], HELP),
    Case("--help lists every mode and names the manual", ["--help"],
         MODERN_HELP + b"The guide: man romforge, and ROMFORGE.TXT in share/doc/romforge.\n",
         system="posix"),
    Case("--help lists every mode and names the guide beside the program", ["--help"],
         MODERN_HELP + b"The guide: ROMFORGE.TXT beside the program.\n", system="windows"),
    Case("--version", ["--version"], b"romforge 0.2a\n"),
    Case("-H is a ROM name", ["-H"], WARN + created("-H.VCS") + b"\n",
         files={"ROMFORGE.CFG": b""}, writes={"-H.VCS": defaults("-H")},
         stderr=no_record("-H.bin")),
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
    # A colon names a drive or a stream of another file on Windows; elsewhere it
    # is a letter like any other.
    *[Case(f"{name} is refused as a path on Windows", [name], PATH, 1, stdin=b"Y",
           files={"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD}, system="windows")
      for name in ("C:OUTSIDE", "C:GAME", "NUL:.BIN", "nul:x", "GAME:stream", "CON:",
                   "COM1:", ":")],
    Case("an image with a colon ends the batch on Windows", ["-a"],
         created("GAME.VCS") + PATH, 1,
         files={"ROMFORGE.CFG": GAME_DB + db("C:OUTSIDE.BIN;Outside;", SECOND)},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}, system="windows",
         stderr=record_error(5, 'Cartridge.Image "C:OUTSIDE.BIN" holds a path')),
    Case("a colon is a letter on POSIX systems", ["C:GAME"],
         WARN + created("C:GAME.VCS") + b"\n", files={"ROMFORGE.CFG": GAME_DB},
         writes={"C:GAME.VCS": defaults("C:GAME")}, system="posix",
         stderr=no_record("C:GAME.bin")),
    Case("an image with a colon is written in the batch on POSIX systems", ["-a"],
         created("GAME.VCS") + created("C:OUTSIDE.VCS") + DONE,
         files={"ROMFORGE.CFG": GAME_DB + db("C:OUTSIDE.BIN;Outside;", SECOND)},
         writes={"GAME.VCS": vcs(**GAME_VALUES),
                 "C:OUTSIDE.VCS": vcs(name="Outside", image="C:OUTSIDE.BIN")},
         system="posix"),
    Case("75 characters are taken", ["L" * 75 + ".BIN"],
         WARN + created("L" * 75 + ".VCS") + b"\n", files={"ROMFORGE.CFG": b""},
         writes={"L" * 75 + ".VCS": defaults("L" * 75)}, stderr=no_record("L" * 75 + ".bin")),

    # The single-ROM lookup.
    Case("a record is found", ["GAME"], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": GAME_DB}, writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("GAME. is the base name GAME", ["GAME."], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": GAME_DB}, writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("an indented first line and spaces before the semicolon match", ["GAME"],
         created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("   GAME.BIN  ;Game;", GAME_SECOND)},
         writes={"GAME.VCS": vcs(**dict(GAME_VALUES, image="GAME.BIN  "))}),
    Case("a longer image name does not match", ["GAME"],
         WARN + created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("GAME.BINX;Game;", GAME_SECOND)},
         writes={"GAME.VCS": defaults("GAME")}, stderr=no_record("GAME.bin")),
    Case("a semicolon in the name never matches", ["GA;ME"],
         WARN + created("GA;ME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("GA;ME.BIN;Game;", GAME_SECOND)},
         writes={"GA;ME.VCS": defaults("GA;ME")}, stderr=no_record("GA;ME.bin")),
    Case("a .A26 image is found by name", ["GAME.A26"], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("GAME.a26;Game;", GAME_SECOND)},
         writes={"GAME.VCS": vcs(**dict(GAME_VALUES, image="GAME.a26"))}),
    Case("a .a26 image has its own record before the .bin one", ["T & J [!].a26"],
         created("T & J [!].VCS") + b"\n",
         files={"ROMFORGE.CFG": db("T & J [!].bin;Bin;", SECOND, "T & J [!].A26;A26;",
                                   GAME_SECOND)},
         writes={"T & J [!].VCS": vcs(**dict(GAME_VALUES, name="A26",
                                              image="T & J [!].A26"))}),
    Case("a .a26 image without its own record takes the .bin one", ["T & J [!].a26"],
         created("T & J [!].VCS") + b"\n",
         files={"ROMFORGE.CFG": db("T & J [!].bin;Bin;", SECOND)},
         writes={"T & J [!].VCS": vcs(name="Bin", image="T & J [!].bin")}),
    Case("a .a26 image without a record is defaulted as typed", ["T & J [!].a26"],
         WARN + created("T & J [!].VCS") + b"\n", files={"ROMFORGE.CFG": b""},
         writes={"T & J [!].VCS": vcs(name="T & J [!].a26", image="T & J [!].a26")},
         stderr=b'romforge: no record of ROMFORGE.CFG has the image "T & J [!].a26" or '
         b'"T & J [!].bin"\n'),
    Case("the first of two records wins", ["GAME"], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": GAME_DB + db("GAME.BIN;Other;", SECOND)},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("a second line can match too", ["4K"], created("4K.VCS") + b"\n",
         files={"ROMFORGE.CFG": db("X.BIN;X;", "4K.bin;Odd;", SECOND)},
         writes={"4K.VCS": vcs(name="Odd", image="4K.bin")}),
    Case("a matching line without a semicolon", ["GAME"], EOL, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN", SECOND)},
         stderr=MISSING_ON(1, "Cartridge.Image")),
    Case("an empty database gives the defaults", ["GAME"],
         WARN + created("GAME.VCS") + b"\n", files={"ROMFORGE.CFG": b""},
         writes={"GAME.VCS": defaults("GAME")}, stderr=no_record("GAME.bin")),
    Case("defaults keep the name's case", ["game"], WARN + created("game.VCS") + b"\n",
         files={"ROMFORGE.CFG": b"# nothing\n"}, writes={"game.VCS": defaults("game")},
         stderr=no_record("game.bin")),
    Case("an empty base name", [".BIN"], WARN + created(".VCS") + b"\n",
         files={"ROMFORGE.CFG": b""}, writes={".VCS": defaults("")},
         stderr=no_record(".bin")),
    Case("a missing database", ["GAME"], NO_DB, 1),
    Case("a database that is a directory", ["GAME"],
         b"Error: Could not read ROMFORGE.CFG!", 1, dirs=("ROMFORGE.CFG",)),
    Case("the matching line is the last line", ["GAME"], PREMATURE, 1,
         files={"ROMFORGE.CFG": b"# x\nGAME.BIN;Game;"},
         stderr=NO_SECOND_ON(2)),
    Case("only comments follow the matching line", ["GAME"], PREMATURE, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN;Game;", "# no second line", "   ")},
         stderr=NO_SECOND_ON(1)),
    Case("a cut-off first line", ["GAME"], EOL, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN;Game", SECOND)},
         stderr=MISSING_ON(1, "Cartridge.Name")),
    Case("a second line of fifteen fields", ["GAME"], EOL, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN;Game;", SECOND.rsplit(";", 2)[0] + ";")},
         stderr=MISSING_ON(2, "Timer.Adjustment")),
    Case("a second line without its last semicolon", ["GAME"], EOL, 1,
         files={"ROMFORGE.CFG": db("GAME.BIN;Game;", SECOND[:-1])},
         stderr=MISSING_ON(2, "Timer.Adjustment")),
    Case("a NUL byte in a line", ["GAME"],
         b"Error: Line 2 of ROMFORGE.CFG holds a NUL byte!", 1,
         files={"ROMFORGE.CFG": b"# x\nGA\0ME.BIN;Game;\n" + SECOND.encode() + b"\n"},
         stderr=NUL_ON(2)),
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
         files={"ROMFORGE.CFG": db("ONE.BIN;One;") + b"\x1a" + db(SECOND)},
         stderr=NO_SECOND_ON(1)),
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
         files={"ROMFORGE.CFG": db("\t# not a comment", SECOND)},
         stderr=MISSING_ON(1, "Cartridge.Image")),
    Case("a value keeps its tabs and trailing spaces", ["-a"], created("ONE.VCS") + DONE,
         files={"ROMFORGE.CFG": db("ONE.BIN;\tOne \t ;", SECOND)},
         writes={"ONE.VCS": vcs(name="\tOne \t ", image="ONE.BIN")}),
    Case("a byte order mark before a record", ["GAME"], created("GAME.VCS") + b"\n",
         files={"ROMFORGE.CFG": b"\xef\xbb\xbf" + db("GAME.BIN;Game;", GAME_SECOND)},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    Case("a byte order mark before a comment keeps the line numbers", ["-a"],
         b"Error: Line 3 of ROMFORGE.CFG holds a NUL byte!", 1,
         files={"ROMFORGE.CFG": b"\xef\xbb\xbf# x\n\n\0\n"},
         stderr=NUL_ON(3)),
    Case("a byte order mark later on is data", ["-a"], EOL, 1,
         files={"ROMFORGE.CFG": db("# x", "\xef\xbb\xbf# y", SECOND)},
         stderr=MISSING_ON(2, "Cartridge.Image")),
    *long_field_cases(),
    *check_cases(),
    *dotted_name_cases(),
    *record_name_cases(),
    *rerun_cases(),
    *passing_over_cases(),
    *escaped_name_cases(),
    *device_name_cases(),
    *device_check_cases(),
    *short_name_cases(),
    *other_extension_cases(),
    *passed_over_word_cases(),
    *option_cases(),
    *scan_cases(),
    *stella_cases(),
    *scan_pro_cases(),
    *pro_cases(),
    *image_type_cases(),
    *images_here_cases(),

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
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")},
         stderr=record_error(3, 'Cartridge.Image "sub/GAME.BIN" holds a path')),
    Case("a lone data line takes the next first line", ["-a"],
         created("ONE.VCS") + EOL, 1,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND, "LONE.BIN;Lone;",
                                   "T.B;Two;", SECOND)},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")},
         stderr=record_error(4, "the record at line 3 has no second line (type it before "
                                "this line)" + AS_SECOND)),
    Case("an overlong field stops the batch at its record", ["-a"],
         created("ONE.VCS") + longer("Display.Width", 6, 4), 1,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND, "#", "TWO.BIN;Two;",
                                   "", SECOND.replace("160", "16000"))},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")},
         stderr=record_error(6, 'Display.Width "16000" is longer than 4 characters')),
    Case("a NUL byte stops the batch at its line", ["-a"],
         created("ONE.VCS") + b"Error: Line 3 of ROMFORGE.CFG holds a NUL byte!", 1,
         files={"ROMFORGE.CFG": db("ONE.BIN;One;", SECOND) + b"# \0\n"},
         writes={"ONE.VCS": vcs(name="One", image="ONE.BIN")},
         stderr=NUL_ON(3)),
    Case("the same image twice, second refused", ["-a"],
         created("GAME.VCS") + ASK + REFUSED, 1, stdin=b"n",
         files={"ROMFORGE.CFG": GAME_DB + db("GAME.BIN;Again;", SECOND,
                                             "ONE.BIN;One;", SECOND)},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}, stderr=EXISTS % b"GAME.VCS"),
    Case("the same image twice, second accepted", ["-a"],
         created("GAME.VCS") + ASK + created("GAME.VCS") + DONE, stdin=b"y",
         files={"ROMFORGE.CFG": GAME_DB + db("GAME.BIN;Again;", SECOND)},
         writes={"GAME.VCS": vcs(name="Again")}, stderr=EXISTS % b"GAME.VCS"),
    Case("each question reads one byte, and its file is named", ["-a"],
         ASK + created("ONE.VCS") + ASK + REFUSED, 1, stdin=b"Y\n",
         files={"ROMFORGE.CFG": THREE, "ONE.VCS": OLD, "two.VCS": OLD},
         writes={"ONE.VCS": THREE_FILES["ONE.VCS"]},
         stderr=EXISTS % b"ONE.VCS" + EXISTS % b"two.VCS"),
    Case("the question of the batch names a file of control bytes escaped", ["-a"],
         ASK + REFUSED, 1, stdin=b"n",
         files={"ROMFORGE.CFG": db("\x1b[2J.BIN;Clear;", SECOND), "\x1b[2J.VCS": OLD},
         stderr=b'romforge: "\\x1B[2J.VCS" exists\n', system="posix"),

    # The overwrite question.
    Case("an existing file, answered Y", ["GAME"], ASK + created("GAME.VCS") + b"\n",
         stdin=b"Y", files={"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD},
         writes={"GAME.VCS": vcs(**GAME_VALUES)}),
    *[Case(f"an existing file, answered {key!r}", ["GAME"], ASK + REFUSED, 1,
           stdin=key, files={"ROMFORGE.CFG": GAME_DB, "GAME.VCS": OLD})
      for key in (b"n", b"N", b"\n", b"\x1b", b"", b"Q")],
    Case("the question comes after the lookup's warning", ["GAME"],
         WARN + ASK + REFUSED, 1, files={"ROMFORGE.CFG": b"", "GAME.VCS": OLD},
         stderr=no_record("GAME.bin")),
    Case("an existing directory is asked about and cannot be replaced", ["GAME"],
         ASK + b"Could not open file 'GAME.VCS'.", 1, stdin=b"y",
         files={"ROMFORGE.CFG": GAME_DB}, dirs=("GAME.VCS",)),
]
