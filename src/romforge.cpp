#include "romforge.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <string>
#include <string_view>

#include "cartdb.h"
#include "dbcheck.h"
#include "import.h"
#include "onerom.h"
#include "report.h"
#include "rerun.h"
#include "scan.h"
#include "vcsfile.h"
#include "version.h"

namespace {

// What a mode is given: the ROM name for the mode of a ROM's name; for a name
// that ends in "=FILE", the file's name; else the empty text.
using Mode_Function = int (*)(const char* Given);
// A rerun that writes Stella's per-ROM files is given LIST of --pro=LIST, or
// the empty text for --pro.
using Pro_Function = int (*)(const char* List);

int Run_One_ROM(const char* Name) {
  return Make_One_Property_File(Name);
}

int Run_Batch(const char*) {
  ConfigDataStruct ConfigData;
  return Make_All_VCS_Files(ConfigData);
}

int Run_Check(const char* File) {
  return Check_Database(File[0] == '\0' ? Database_Name : File);
}

template <Rerun How>
int Run_Rerun(const char*) {
  ConfigDataStruct ConfigData;
  return Rerun_All_VCS_Files(ConfigData, How);
}

template <Rerun How>
int Run_Pro_Rerun(const char* List) {
  ConfigDataStruct ConfigData;
  return Rerun_All_Pro_Files(ConfigData, How, List);
}

int Run_Scan(const char* File) {
  return Scan_Folder(File);
}

int Run_Import(const char* File) {
  return Import_Stella_List(File);
}

int Run_Modern_Help(const char*) {
  Print_Modern_Help();
  return 0;
}

int Run_Version(const char*) {
  std::printf("romforge %s\n", Romforge_Version);
  return 0;
}

int Run_Short_Help(const char*) {
  Print_Help();
  return 0;
}

// Every mode, in the order of --help. A mode is spelt by its name or one of its
// aliases; a name that ends in "=FILE" (or "=LIST") is given with a file's name
// in its place; the first, a ROM's name, is any word that spells no other. A
// help of more lines than one goes on under its first after each "\n". The
// reruns run with --pro where they have Run_Pro; --pro itself, which runs only
// with one of them, before or after it, has no Run.
struct Mode {
  std::string_view Name;
  const char* Help;
  Mode_Function Run;
  std::array<std::string_view, 2> Aliases = {};
  Pro_Function Run_Pro = nullptr;
};
constexpr Mode Modes[] = {
    {"NAME",
     "write NAME.VCS for the ROM image NAME.bin or NAME.a26 (a name\nwith spaces is "
     "given in quotes: \"Space Game.bin\")",
     Run_One_ROM},
    {"-a",
     "write a property file for every record, asking before it\nreplaces a file",
     Run_Batch,
     {"/a"}},
    {"--check", "report every problem of the database, write nothing", Run_Check},
    {"--check=FILE", "the same for FILE in place of ROMFORGE.CFG", Run_Check},
    {"--new",
     "write the property files that are missing, keep the others",
     Run_Rerun<Rerun::New>,
     {},
     Run_Pro_Rerun<Rerun::New>},
    {"--update",
     "write the missing files, replace those whose text would change",
     Run_Rerun<Rerun::Update>,
     {},
     Run_Pro_Rerun<Rerun::Update>},
    {"--dry-run",
     "tell what --update would do, write nothing",
     Run_Rerun<Rerun::Dry_Run>,
     {},
     Run_Pro_Rerun<Rerun::Dry_Run>},
    {"--pro",
     "with --new, --update or --dry-run: Stella's per-ROM files\n(NAME.pro) in "
     "place of the .VCS files",
     nullptr},
    {"--pro=LIST",
     "the same, each begun from LIST's entry for its image: a Stella\nproperties "
     "file or the table of stella -listrominfo",
     nullptr},
    {"--scan", "print a record for each ROM image here that has none", Run_Scan},
    {"--scan=FILE",
     "the same, each image first looked up by its MD5 in FILE, a\nStella "
     "properties file or the table of stella -listrominfo",
     Run_Scan},
    {"--import=FILE",
     "print a record for every record of FILE, a list of the same\nkinds; - for "
     "FILE or LIST reads standard input",
     Run_Import},
    {"--help", "this help", Run_Modern_Help},
    {"--version", "the version", Run_Version},
    {"-h", "the short help", Run_Short_Help, {"/h"}},
};

// Where the guide is: in the folder of documents the build installs it in,
// beside the manual, or, unpacked from the Windows zip, beside the program.
#if defined(ROMFORGE_DOC_DIR)
constexpr const char* Guide_Place =
    "man romforge, and ROMFORGE.TXT in " ROMFORGE_DOC_DIR;
#elif defined(_WIN32)
constexpr const char* Guide_Place = "ROMFORGE.TXT beside the program";
#else
#error "The build names the folder it installs the guide in: ROMFORGE_DOC_DIR."
#endif

bool Is_Long(const Mode& Row) {
  return Row.Name.starts_with("--");
}

// The name of a long option, less its "=FILE".
constexpr std::string_view Option_Name(std::string_view Argument) {
  return Argument.substr(0, Argument.find('='));
}

// The longest name of a long option, less its dashes: the typo hint measures a
// word against each without taking memory, which the command line needs none of.
constexpr size_t Longest_Option = 15;
static_assert(std::all_of(std::begin(Modes), std::end(Modes), [](const Mode& Row) {
  return Option_Name(Row.Name).size() <= 2 + Longest_Option;
}));

// Whether Word spells the mode of Row: its name or one of its aliases, or, for
// a name given with a file, the name up to its "=" and then a file's name.
bool Spells(std::string_view Word, const Mode& Row) {
  size_t Equals = Row.Name.find('=');
  if (Equals != std::string_view::npos) {
    return Word.size() > Equals + 1 && Word.starts_with(Row.Name.substr(0, Equals + 1));
  }
  return Word == Row.Name ||
         (!Word.empty() &&
          std::find(Row.Aliases.begin(), Row.Aliases.end(), Word) != Row.Aliases.end());
}

// The mode of a ROM's name, which no word spells: it is what every other word
// runs.
constexpr const Mode& One_ROM = Modes[0];

const Mode* Find_Mode(std::string_view Word) {
  for (const Mode& Row : Modes) {
    if (&Row == &One_ROM) {
      continue;
    }
    if (Spells(Word, Row)) {
      return &Row;
    }
  }
  return nullptr;
}

int Run_Mode(const Mode& Row, const char* Word) {
  if (&Row == &One_ROM) {
    return Row.Run(Word);
  }
  size_t Equals = Row.Name.find('=');
  return Row.Run(Equals == std::string_view::npos ? "" : Word + Equals + 1);
}

// How many letters must be put in, left out or changed to make Left Right, a
// long option's name less its dashes.
size_t Edits_Between(std::string_view Left, std::string_view Right) {
  std::array<size_t, Longest_Option + 1> Row;
  for (size_t Column = 0; Column <= Right.size(); ++Column) {
    Row[Column] = Column;
  }
  for (size_t Line = 1; Line <= Left.size(); ++Line) {
    size_t Diagonal = Row[0];
    Row[0] = Line;
    for (size_t Column = 1; Column <= Right.size(); ++Column) {
      size_t Above = Row[Column];
      size_t Changed = Diagonal + (Left[Line - 1] == Right[Column - 1] ? 0 : 1);
      Row[Column] = std::min({Above + 1, Row[Column - 1] + 1, Changed});
      Diagonal = Above;
    }
  }
  return Row[Right.size()];
}

// Whether two neighbouring letters of Left, swapped, make Right: a slip of the
// fingers as small as one letter wrong.
bool Swapped_Neighbours(std::string_view Left, std::string_view Right) {
  if (Left.size() != Right.size()) {
    return false;
  }
  size_t First =
      std::mismatch(Left.begin(), Left.end(), Right.begin()).first - Left.begin();
  return First + 1 < Left.size() && Left[First] == Right[First + 1] &&
         Left[First + 1] == Right[First] &&
         Left.substr(First + 2) == Right.substr(First + 2);
}

// Whether a word of one dash is a long option's name, or one slip from it:
// -help or -updat was meant for --help or --update, not as a ROM's name. A name
// of fewer than three letters (-H, -x) is a ROM's, as it always was.
bool Is_One_Dash_Option(std::string_view Word) {
  if (Word.size() < 2 || Word[0] != '-' || Word[1] == '-') {
    return false;
  }
  std::string_view Name = Option_Name(Word.substr(1));
  if (Name.size() < 3) {
    return false;
  }
  for (const Mode& Row : Modes) {
    std::string_view Long = Option_Name(Row.Name).substr(2);
    if (Is_Long(Row) &&
        (Edits_Between(Name, Long) <= 1 || Swapped_Neighbours(Name, Long))) {
      return true;
    }
  }
  return false;
}

// A word that begins with "--" is an option, never a ROM name by accident; so is
// a long option given with one dash.
bool Is_Option(std::string_view Word) {
  return (Word.size() >= 3 && Word.starts_with("--")) || Is_One_Dash_Option(Word);
}

// The long option nearest to a mistyped one, or nothing where none is near; a
// word of one dash is taken as given with two.
std::string_view Nearest_Long_Option(std::string_view Word) {
  const std::string_view Name =
      Option_Name(Word.substr(Word.starts_with("--") ? 2 : 1));
  std::string_view Nearest;
  size_t Fewest = 3;  // more edits than two are no typo
  for (const Mode& Row : Modes) {
    if (!Is_Long(Row)) {
      continue;
    }
    size_t Edits = Edits_Between(Name, Option_Name(Row.Name).substr(2));
    // A mode that takes a file is named with it: "--import=FILE".
    if (Edits < Fewest) {
      Fewest = Edits;
      Nearest = Row.Name;
    }
  }
  return Nearest;
}

// Tells in Said that Word is an option romforge does not know, and the one
// meant where one is near.
void Tell_Unknown(Report_Text& Said, std::string_view Word) {
  Said.Add("romforge: unknown option '");
  Append(Said, Shown{Word});
  Said.Add("'\n");
  std::string_view Nearest = Nearest_Long_Option(Word);
  if (!Nearest.empty()) {
    Said.Add("romforge: did you mean '");
    Said.Add(Nearest);
    Said.Add("'?\n");
  }
}

// Ends the refusal told in Said with where to look; the run's status.
int Refused(Report_Text& Said) {
  Said.Add("Try 'romforge --help'.\n");
  Said.Write_Out();
  return 1;
}

// Whether the option is one that romforge does not know, or that is given more:
// told, it ends the run before anything is read or written.
bool Refuse_Option(int argc, const char* const* argv) {
  std::string_view Argument = argv[1];
  const Mode* Row = Find_Mode(Argument);
  if (Row != nullptr && argc <= 2) {
    return false;
  }
  Report_Text Said(stderr);
  if (Row == nullptr) {
    Tell_Unknown(Said, Argument);
  } else if (argc == 3 && Row->Run_Pro != nullptr && Is_Option(argv[2]) &&
             Find_Mode(argv[2]) == nullptr) {
    // A rerun takes --pro: what follows it is an option mistyped.
    Tell_Unknown(Said, argv[2]);
  } else {
    Said.Add("romforge: ");
    Append(Said, Shown{Option_Name(Argument)});
    Said.Add(" takes no argument\n");
  }
  Refused(Said);
  return true;
}

// The row of --pro or --pro=LIST, which has no Run of its own.
bool Is_Pro(const Mode* Row) {
  return Row != nullptr && Row->Run == nullptr;
}

// Where --pro or --pro=LIST is among the words of the command line: 0 where
// it is not.
int Pro_Word(int argc, const char* const* argv) {
  for (int Word = 1; Word < argc; ++Word) {
    if (Is_Pro(Find_Mode(argv[Word]))) {
      return Word;
    }
  }
  return 0;
}

// A rerun with --pro or --pro=LIST, the word Pro of the command line, in either
// order; anything else with it is refused before anything is read or written.
int Run_With_Pro(int argc, const char* const* argv, int Pro) {
  const char* Other = argc >= 3 ? argv[Pro == 1 ? 2 : 1] : nullptr;
  const Mode* Row = Other == nullptr ? nullptr : Find_Mode(Other);
  const bool Takes_Pro = Row != nullptr && Row->Run_Pro != nullptr;
  if (argc == 3 && Takes_Pro) {
    const size_t Equals = std::string_view(argv[Pro]).find('=');
    return Row->Run_Pro(Equals == std::string_view::npos ? "" : argv[Pro] + Equals + 1);
  }
  Report_Text Said(stderr);
  if (Takes_Pro) {
    Said.Add("romforge: ");
    Append(Said, Shown{Option_Name(Other)});
    Said.Add(" --pro takes no argument\n");
  } else if (Other != nullptr && Row == nullptr && Is_Option(Other)) {
    Tell_Unknown(Said, Other);
  } else {
    Said.Add("romforge: --pro goes with --new, --update or --dry-run\n");
  }
  return Refused(Said);
}

}  // namespace

void Print_Help() {
  std::printf("\nROMFORGE.EXE - version %s\n", Romforge_Version);
  std::printf("----------------------------\n");
  std::printf("Usage: ROMFORGE <filename>  (-h for help, or -a to generate all)\n");
  std::printf(
      "\nThis program generates VCS files compatible with the Stella emulator.\n");
  std::printf("The filename required as parameter must be the name of an Atari 2600\n");
  std::printf(
      "binary ROM file (\"BIN file\" for short). Since the .BIN extension is\n");
  std::printf(
      "assumed, you do not have to specify it within the filename parameter.\n");
  std::printf(
      "\nIf the filename specified is defined in the ROMFORGE.CFG file (which\n");
  std::printf(
      "must lie in the same directory as ROMFORGE.EXE), the VCS file associated\n");
  std::printf(
      "with the BIN file is created using the data found in the ROMFORGE.CFG\n");
  std::printf(
      "file. If there is no such data for the filename specified, the program\n");
  std::printf("creates a default VCS file, which you can edit to your liking.\n");
  std::printf("\nPlease read the ROMFORGE.TXT file for further information.\n\n");
}

void Print_Modern_Help() {
  std::printf("romforge %s: writes the property files (.VCS) of the Stella emulator\n",
              Romforge_Version);
  std::printf(
      "for Atari 2600 ROM images, from the cartridge database ROMFORGE.CFG in\n");
  std::printf("the current folder; each file is written to the current folder.\n\n");
  std::printf("Usage: romforge NAME | -a | OPTION\n\n");
  for (const Mode& Row : Modes) {
    std::string Spellings(Row.Name);
    for (std::string_view Alias : Row.Aliases) {
      if (!Alias.empty()) {
        Spellings.append(", ").append(Alias);
      }
    }
    std::string_view Help = Row.Help;
    for (size_t Start = 0; Start <= Help.size();) {
      size_t End = std::min(Help.find('\n', Start), Help.size());
      std::printf("  %-14s %.*s\n", Spellings.c_str(), static_cast<int>(End - Start),
                  Help.data() + Start);
      Spellings.clear();
      Start = End + 1;
    }
  }
  std::printf("\nThe guide: %s.\n", Guide_Place);
}

int Romforge_Main(int argc, const char* const* argv) {
  if (const int Pro = Pro_Word(argc, argv); Pro != 0) {
    return Run_With_Pro(argc, argv, Pro);
  }
  if (argc >= 2 && Is_Option(argv[1]) && Refuse_Option(argc, argv)) {
    return 1;
  }
  if (argc != 2) {
    Print_Help();
    if (argc == 1) {
      return 0;
    }
    // The shell split a name it was given unquoted: a loop over names with
    // spaces must not take the help for success.
    std::fflush(stdout);
    std::fprintf(stderr,
                 "romforge: %d arguments: a ROM name with spaces needs quotes, as in "
                 "romforge \"Space Game.bin\"\n",
                 argc - 1);
    return 1;
  }
  const Mode* Found = Find_Mode(argv[1]);
  return Run_Mode(Found != nullptr ? *Found : One_ROM, argv[1]);
}
