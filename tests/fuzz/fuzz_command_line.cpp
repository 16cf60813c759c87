// Arbitrary command lines (the words split at NUL bytes) through the mode choice
// and the base-name check. Each run must end as the rules of the command line
// say, and leave exactly the property file those rules name.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cartdb.h"
#include "fuzz_model.h"
#include "fuzz_scratch.h"
#include "platform.h"
#include "profile.h"
#include "romforge.h"
#include "vcsfile.h"

namespace {

// The image of the one record, so that the runs over the images here write its
// file.
constexpr const char* Image_Name = "GAME.BIN";

constexpr const char* Database =
    "# one record\nGAME.BIN;Game;\r\n4K;30;40;190;8;152;A;B;Mono;0;0;None;None;1;1;7;\n";

void Require(bool Condition, const char* What) {
  if (!Condition) {
    std::fprintf(stderr, "fuzz_command_line: %s\n", What);
    std::abort();
  }
}

std::string Read_File(const std::string& Name) {
  std::string Text;
  std::FILE* File = std::fopen(Name.c_str(), "rb");
  Require(File != nullptr, "could not read back a property file");
  char Buffer[4096];
  size_t Count;
  while ((Count = std::fread(Buffer, 1, sizeof Buffer, File)) > 0) {
    Text.append(Buffer, Count);
  }
  std::fclose(File);
  return Text;
}

// Every entry of the directory but the database, removed as it is listed.
std::set<std::string> Take_Outputs() {
  std::set<std::string> Names;
  DIR* Directory = opendir(".");
  Require(Directory != nullptr, "could not list the directory");
  while (const dirent* Entry = readdir(Directory)) {
    std::string Name = Entry->d_name;
    if (Name != "." && Name != ".." && Name != Database_Name && Name != Image_Name) {
      Names.insert(Name);
    }
  }
  closedir(Directory);
  return Names;
}

// The text of the file for the base name BinFilename; a name typed with the
// extension .a26, Typed, names the image of the defaults.
std::string Expected_Text(const std::string& BinFilename, const std::string& Typed) {
  ConfigDataStruct ConfigData;
  if (BinFilename.size() == 4 && strncasecmp(BinFilename.c_str(), "GAME", 4) == 0) {
    Record_Problem Problem;
    if (Get_Config_Data("GAME", ConfigData, Problem) != Lookup::Found) {
      std::abort();
    }
  } else {
    Init_Default_VCS(BinFilename, ConfigData, Typed);
  }
  return model::Property_File(ConfigData);
}

// The text of the one image's .pro file, of its record over Stella's defaults:
// no list has an entry of its MD5.
std::string Expected_Pro_Text() {
  ConfigDataStruct ConfigData;
  Record_Problem Problem;
  if (Get_Config_Data("GAME", ConfigData, Problem) != Lookup::Found) {
    std::abort();
  }
  return Make_Pro_File(ConfigData, "", std::nullopt, nullptr).Text;
}

// A name less its extension: what follows its last dot, where that is letters
// and digits but for spaces at its end.
std::string Base_Of(const std::string& Name, std::string& Taken_Off) {
  size_t Dot = Name.rfind('.');
  Taken_Off.clear();
  if (Dot == std::string::npos) {
    return Name;
  }
  std::string After = Name.substr(Dot + 1);
  After.erase(After.find_last_not_of(' ') + 1);
  for (char Letter : After) {
    if (!((Letter >= '0' && Letter <= '9') || (Letter >= 'a' && Letter <= 'z') ||
          (Letter >= 'A' && Letter <= 'Z'))) {
      return Name;
    }
  }
  Taken_Off = After;
  return Name.substr(0, Dot);
}

// Whether one letter put in, left out or changed, or two neighbours swapped,
// makes Left Right.
bool One_Slip_Apart(const std::string& Left, const std::string& Right) {
  if (Left.size() == Right.size()) {
    std::vector<size_t> Differ;
    for (size_t At = 0; At < Left.size(); ++At) {
      if (Left[At] != Right[At]) {
        Differ.push_back(At);
      }
    }
    return Differ.size() <= 1 ||
           (Differ.size() == 2 && Differ[1] == Differ[0] + 1 &&
            Left[Differ[0]] == Right[Differ[1]] && Left[Differ[1]] == Right[Differ[0]]);
  }
  const std::string& Shorter = Left.size() < Right.size() ? Left : Right;
  const std::string& Longer = Left.size() < Right.size() ? Right : Left;
  for (size_t Out = 0; Longer.size() == Shorter.size() + 1 && Out < Longer.size();
       ++Out) {
    if (Longer.substr(0, Out) + Longer.substr(Out + 1) == Shorter) {
      return true;
    }
  }
  return false;
}

// A long option given with one dash, or one slip from it, as -updat.
bool Is_One_Dash_Option(const std::string& Word) {
  if (Word.size() < 2 || Word[0] != '-' || Word[1] == '-') {
    return false;
  }
  const std::string Name = Word.substr(1, Word.find('=') - 1);
  for (const char* Long : {"help", "version", "check", "new", "update", "dry-run",
                           "pro", "scan", "import"}) {
    if (Name.size() >= 3 && One_Slip_Apart(Name, Long)) {
      return true;
    }
  }
  return false;
}

// Whether Word is Mode and then "=" and a file's name.
bool With_File(const std::string& Word, const std::string& Mode) {
  return Word.size() > Mode.size() + 1 &&
         Word.compare(0, Mode.size() + 1, Mode + "=") == 0;
}

// Whether Name is a Stella list that can be read: standard input (empty), or
// one of the files there, the database and the image, neither of which holds a
// record or a problem of one.
bool Is_A_List(const std::string& Name) {
  struct stat Named;
  return Name == "-" || (stat(Name.c_str(), &Named) == 0 && S_ISREG(Named.st_mode));
}

// Where one of the words, but the program's name, is --pro or --pro=LIST: its
// place; 0 for none.
size_t Pro_Word(const std::vector<std::string>& Words) {
  for (size_t Place = 1; Place < Words.size(); ++Place) {
    if (Words[Place] == "--pro" || With_File(Words[Place], "--pro")) {
      return Place;
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Enter_Scratch_Directory();
  std::FILE* File = std::fopen(Database_Name, "wb");
  if (File == nullptr || std::fputs(Database, File) < 0 || std::fclose(File) != 0) {
    std::abort();
  }
  File = std::fopen(Image_Name, "wb");
  if (File == nullptr || std::fclose(File) != 0) {
    std::abort();
  }
  // A list named "-" is standard input: an empty one, never a terminal.
  if (std::freopen("/dev/null", "rb", stdin) == nullptr) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  std::vector<std::string> Words = {"romforge"};
  const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
  for (size_t Start = 0; Start <= Bytes.size() && Words.size() < 5;) {
    size_t End = std::min(Bytes.find('\0', Start), Bytes.size());
    Words.push_back(Bytes.substr(Start, End - Start));
    Start = End + 1;
  }
  if (Size == 0) {
    Words.resize(1);  // no argument at all
  }
  std::vector<const char*> Argv;
  for (const std::string& Word : Words) {
    Argv.push_back(Word.c_str());
  }

  const int Status = Romforge_Main(static_cast<int>(Argv.size()), Argv.data());
  std::set<std::string> Outputs = Take_Outputs();

  // What the rules of the command line say this run must do.
  const std::string First = Words.size() >= 2 ? Words[1] : "";
  const bool Option = (First.size() >= 3 && First.compare(0, 2, "--") == 0) ||
                      Is_One_Dash_Option(First);
  const std::string Word = Words.size() == 2 || Option ? First : "-h";
  const bool Known = Word == "--help" || Word == "--version" || Word == "--check" ||
                     (Word.compare(0, 8, "--check=") == 0 && Word.size() > 8) ||
                     Word == "--new" || Word == "--update" || Word == "--dry-run" ||
                     Word == "--scan" || With_File(Word, "--scan") ||
                     With_File(Word, "--import");
  int Want_Status = 0;
  std::set<std::string> Want_Outputs;
  std::string BinFilename;
  std::string Typed;  // a .a26 name as typed, less spaces at its end
  const size_t Pro = Pro_Word(Words);
  const std::string Rerun = Words.size() == 3 ? Words[Pro == 1 ? 2 : 1] : "";
  if (Pro != 0) {
    // --pro with one rerun, before or after it, and with nothing else; a list
    // named must be there.
    const size_t Equals = Words[Pro].find('=');
    if ((Rerun != "--new" && Rerun != "--update" && Rerun != "--dry-run") ||
        (Equals != std::string::npos && !Is_A_List(Words[Pro].substr(Equals + 1)))) {
      Want_Status = 1;
    } else if (Rerun != "--dry-run") {
      Want_Outputs = {"GAME.pro"};
    }
  } else if ((Option && !Known) || Words.size() > 2) {
    Want_Status = 1;  // refused before anything is read or written, after the help
                      // for two words or more that are not an option
  } else if (Word.compare(0, 8, "--check=") == 0 && Word.size() > 8) {
    Want_Status = Word == "--check=ROMFORGE.CFG" ? 0 : 1;  // no other database here
  } else if (With_File(Word, "--scan") || With_File(Word, "--import")) {
    // The database read as a list holds no record and no problem; no other file
    // is here, and the one image has its record.
    Want_Status = Is_A_List(Word.substr(Word.find('=') + 1)) ? 0 : 1;
  } else if (Word == "-a" || Word == "/a" || Word == "--new" || Word == "--update") {
    Want_Outputs = {"GAME.VCS"};
    BinFilename = "GAME";
  } else if (Word != "-h" && Word != "/h" && Word != "--help" && Word != "--version" &&
             // the one record is clean, and a check writes nothing; nor do a dry
             // run and a scan of a folder without images
             Word != "--check" && Word != "--scan" && Word != "--dry-run") {
    std::string Taken_Off;
    BinFilename = Base_Of(Word, Taken_Off);
    if (Taken_Off.size() == 3 && strncasecmp(Taken_Off.c_str(), "a26", 3) == 0) {
      Typed = Word.substr(0, Word.find_last_not_of(' ') + 1);
    }
    if (Word.find_first_of("/\\") != std::string::npos || BinFilename.size() > 75) {
      Want_Status = 1;
    } else if (BinFilename.size() == 4 &&
               strncasecmp(BinFilename.c_str(), "GAME", 4) == 0) {
      Want_Outputs = {"GAME.VCS"};  // the record's spelling
    } else {
      Want_Outputs = {BinFilename + ".VCS"};
    }
  }
  Require(Status == Want_Status, "wrong exit status");
  Require(Outputs == Want_Outputs, "wrong files left in the directory");
  for (const std::string& Name : Outputs) {
    Require(Read_File(Name) ==
                (Pro != 0 ? Expected_Pro_Text() : Expected_Text(BinFilename, Typed)),
            "wrong property file");
    unlink(Name.c_str());
  }
  return 0;
}
