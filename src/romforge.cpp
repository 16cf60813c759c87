#include "romforge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "cartdb.h"
#include "dbcheck.h"
#include "ending.h"
#include "fatal.h"
#include "scan.h"
#include "vcsfile.h"
#include "version.h"

namespace {

// A base name must leave room for ".BIN" in the record's name fields, where the
// defaults put it.
constexpr size_t Max_Base_Name = sizeof(ConfigDataStruct::Cart_Name) - 1 - 4;

bool Is(const char* Argument, const char* Switch) {
  return std::strcmp(Argument, Switch) == 0;
}

// The long options, for the modern help and for a mistyped option alike. One
// that ends in "=FILE" is given with a file.
struct Long_Option {
  std::string_view Name;
  const char* Help;
};
constexpr Long_Option Long_Options[] = {
    {"--check", "report every problem of the database, write nothing"},
    {"--check=FILE", "the same for FILE in place of ROMFORGE.CFG"},
    {"--new", "write the property files that are missing, keep the others"},
    {"--update", "write the missing files, replace those whose text would change"},
    {"--dry-run", "tell what --update would do, write nothing"},
    {"--scan", "print a record for each ROM image here that has none"},
    {"--help", "this help"},
    {"--version", "the version"},
};

// The name of a long option, less its "=FILE".
std::string_view Option_Name(std::string_view Argument) {
  return Argument.substr(0, Argument.find('='));
}

// How many letters must be put in, left out or changed to make Left Right.
size_t Edits_Between(std::string_view Left, std::string_view Right) {
  std::vector<size_t> Row(Right.size() + 1);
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

bool Is_Long_Option(std::string_view Argument) {
  for (const Long_Option& Option : Long_Options) {
    size_t Equals = Option.Name.find('=');
    // One given with a file needs the file's name.
    if (Equals == std::string_view::npos
            ? Argument == Option.Name
            : Argument.size() > Equals + 1 &&
                  Argument.substr(0, Equals + 1) == Option.Name.substr(0, Equals + 1)) {
      return true;
    }
  }
  return false;
}

// Whether a ROM name holds a dot of its own, not one before an extension: what
// follows its last dot is no extension of one to four letters or digits.
bool Dot_In_Name(std::string_view Name) {
  std::string_view After = Extension(Name);
  if (After.empty()) {
    return false;
  }
  After.remove_prefix(1);  // its dot
  bool Is_Extension = !After.empty() && After.size() <= 4;
  for (char Letter : After) {
    Is_Extension = Is_Extension && Is_Letter_Or_Digit(Letter);
  }
  return !Is_Extension;
}

// A word that begins with "--" is an option, never a ROM name by accident: one
// that romforge does not know, or that is given more, ends the run before
// anything is read or written.
void Refuse_Option(int argc, const char* const* argv) {
  std::string_view Argument = argv[1];
  if (!Is_Long_Option(Argument)) {
    std::fprintf(stderr, "romforge: unknown option '%s'\n", argv[1]);
    std::string_view Nearest;
    size_t Fewest = 3;  // more edits than two are no typo
    for (const Long_Option& Option : Long_Options) {
      size_t Edits = Edits_Between(Option_Name(Argument), Option_Name(Option.Name));
      if (Edits < Fewest) {
        Fewest = Edits;
        Nearest = Option_Name(Option.Name);
      }
    }
    if (!Nearest.empty()) {
      std::fprintf(stderr, "romforge: did you mean '%.*s'?\n",
                   static_cast<int>(Nearest.size()), Nearest.data());
    }
  } else if (argc > 2) {
    std::fprintf(stderr, "romforge: %.*s takes no argument\n",
                 static_cast<int>(Option_Name(Argument).size()), argv[1]);
  } else {
    return;
  }
  std::fputs("Try 'romforge --help'.\n", stderr);
  Exit_Program(1);
}

}  // namespace

void Format_Filename(std::string& filename) {
  if (Holds_Path(filename)) {
    Fatal("\nYou must not specify any kind of path with the filename.\n");
  }
  filename.resize(Base_Name(filename).size());
}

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
  std::printf("  %-14s %s\n", "NAME",
              "write NAME.VCS for the ROM image NAME.bin (a name with a dot");
  std::printf("  %-14s %s\n", "", "is given with its extension: \"Mr. Do!.bin\")");
  std::printf("  %-14s %s\n", "-a, /a",
              "write a property file for every record, asking before it");
  std::printf("  %-14s %s\n", "", "replaces a file");
  for (const Long_Option& Option : Long_Options) {
    std::printf("  %-14.*s %s\n", static_cast<int>(Option.Name.size()),
                Option.Name.data(), Option.Help);
  }
  std::printf("  %-14s %s\n", "-h, /h", "the short help");
  std::printf("\nThe guide: man romforge, or ROMFORGE.TXT beside the program.\n");
}

int Romforge_Main(int argc, const char* const* argv) {
  ConfigDataStruct ConfigData;
  if (argc >= 2 && std::strlen(argv[1]) >= 3 && std::strncmp(argv[1], "--", 2) == 0) {
    Refuse_Option(argc, argv);
  }
  if (argc != 2 || Is(argv[1], "-h") || Is(argv[1], "/h")) {
    Print_Help();
    return 0;
  }
  if (Is(argv[1], "--help")) {
    Print_Modern_Help();
    return 0;
  }
  if (Is(argv[1], "--version")) {
    std::printf("romforge %s\n", Romforge_Version);
    return 0;
  }
  if (Is(argv[1], "--check")) {
    return Check_Database(Database_Name);
  }
  if (std::strncmp(argv[1], "--check=", 8) == 0) {
    return Check_Database(argv[1] + 8);
  }
  if (Is(argv[1], "--scan")) {
    return Scan_Folder();
  }
  if (Is(argv[1], "-a") || Is(argv[1], "/a")) {
    Make_All_VCS_Files(ConfigData);
    return 0;
  }
  if (Is(argv[1], "--new")) {
    return Rerun_All_VCS_Files(ConfigData, Rerun::New);
  }
  if (Is(argv[1], "--update")) {
    return Rerun_All_VCS_Files(ConfigData, Rerun::Update);
  }
  if (Is(argv[1], "--dry-run")) {
    return Rerun_All_VCS_Files(ConfigData, Rerun::Dry_Run);
  }
  std::string BinFilename = argv[1];
  Format_Filename(BinFilename);
  if (BinFilename.size() > Max_Base_Name) {
    Fatal("\nThe filename must not be longer than %d characters.\n",
          static_cast<int>(Max_Base_Name));
  }
  Record_Problem Problem;
  switch (Get_Config_Data(BinFilename, ConfigData, Problem)) {
    case Lookup::Found:
      break;
    case Lookup::Defaults:
      std::printf(
          "\nWarning: No data found in ROMFORGE.CFG, so default VCS file will be "
          "generated.");
      std::printf(
          "\n         Please verify that cartridge Name, Image and Type are correct.\n");
      std::fflush(stdout);  // in its place before the lines on standard error
      std::fprintf(stderr, "romforge: no record of ROMFORGE.CFG has the image \"%s\"\n",
                   Lookup_Key(BinFilename).c_str());
      if (Dot_In_Name(argv[1])) {
        std::fprintf(
            stderr,
            "romforge: a name with a dot is given with its extension: romforge "
            "\"%s.bin\"\n",
            argv[1]);
      }
      break;
    case Lookup::No_Database:
      End_On_Missing_Database(Database_Name);
    case Lookup::Problem:
      End_On_Problem(Database_Name, Problem);
  }
  Make_VCS_File(BinFilename, ConfigData);
  std::printf("\n");
  return 0;
}
