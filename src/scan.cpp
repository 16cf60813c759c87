#include "scan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cartdb.h"
#include "dostext.h"
#include "ending.h"
#include "fatal.h"
#include "fields.h"
#include "platform.h"
#include "written.h"

namespace {

using namespace std::string_view_literals;

constexpr size_t KiB = 1024;
constexpr size_t Bank_Size = 4 * KiB;
// An SC cartridge's extra RAM takes the first 256 addresses of every bank, so
// that the image holds no code there, only the filler its maker put.
constexpr size_t Ram_Size = 256;
// Larger than any bank-switching scheme that the property file names, with room
// to spare: anything larger is not a cartridge image.
constexpr size_t Largest_Image = 64 * KiB;

// Whether every 4 KiB bank of Image begins with 256 bytes of one value.
bool Banks_Led_By_Ram(std::string_view Image) {
  for (size_t Bank = 0; Bank + Bank_Size <= Image.size(); Bank += Bank_Size) {
    if (Image.find_first_not_of(Image[Bank], Bank) < Bank + Ram_Size) {
      return false;
    }
  }
  return true;
}

// Whether Name's extension is .bin or .a26, in any case.
bool Is_Image_Name(std::string_view Name, bool& Bin) {
  Bin = Equal_Ignoring_Case(Extension(Name), ".bin");
  return Bin || Equal_Ignoring_Case(Extension(Name), ".a26");
}

}  // namespace

std::string Unfit_For_A_Record(std::string_view Name) {
  if (Name.empty()) {
    return "is empty, and a record's image field must name a file";
  }
  if (!Fits(Cartridge_Image, Name)) {
    return "is longer than " + std::to_string(Fields[Cartridge_Image].Size - 1) +
           " characters, the most a record's image field holds";
  }
  if (Name.find(';') != std::string_view::npos) {
    return "holds a semicolon, which would end the record's image field";
  }
  if (Name.find_first_of("\r\n\x1a") != std::string_view::npos) {
    return "holds a CR, an LF or a 0x1A byte, which no line of the database can hold";
  }
  if (Name.front() == ' ') {
    return "begins with a space, which the database's reader drops before a field";
  }
  if (Name.back() == ' ') {
    return "ends with a space, which the lookup drops from a record's image field";
  }
  if (Name.front() == '#') {
    return "begins with #, which would make the record's line a comment";
  }
  if (Holds_Path(Name)) {
    char Mark = Name[Name.find_first_of(Path_Characters())];
    return std::string("holds ") +
           (Mark == '\\'  ? "a backslash"
            : Mark == '/' ? "a slash"
                          : "a colon") +
           ", which romforge takes for a path";
  }
  return "";
}

namespace {

// The records of the database, and those this run gives, as far as the scan
// must know them.
struct Known_Records {
  // The image fields of the database's records as the lookup compares them:
  // which records reach an image goes by them.
  std::unordered_set<std::string> Image_Fields;
  // Who writes each property file: a record of the database by its line, or an
  // image of this run by its place after the last line.
  Written_Files Property_Files;
  unsigned long Last_Line = 0;
  // The database's own records: the line of each and its image field.
  std::vector<std::pair<unsigned long, std::string>> In_Database;
  bool Last_Line_Ended = true;
  bool End_Mark = false;
  bool Problems = false;  // records passed over
};

// Reads the whole database as the check pairs it, passing over a record it
// cannot read, told on standard error: without its records the scan cannot
// know which images they reach. Where the database cannot be read on, the run
// ends. A missing database is an empty one.
void Read_Known_Records(Known_Records& Known) {
  Cart_Database romforge_cfg;
  if (!Open_Database(romforge_cfg)) {
    return;
  }
  Record_Walk Walk(romforge_cfg, Record_Walk::In_Step);
  ConfigDataStruct ConfigData;
  Record_Problem Problem;
  Record_Walk::Result Got;
  while ((Got = Walk.Next(ConfigData, Problem)) != Record_Walk::End) {
    if (Got == Record_Walk::Problem) {
      if (Problem.Kind == Read_Error || Problem.Kind == Nul_Byte_Met) {
        End_On_Problem(romforge_cfg.Name, Problem);
      }
      Tell_Problem(romforge_cfg.Name, Problem);
      Known.Problems = true;
      // Its image has a record, if one that cannot be read: a second would
      // only stand beside it.
      if (!Problem.Image.empty()) {
        Known.Image_Fields.insert(Image_Field_Key(Problem.Image));
      }
      continue;
    }
    unsigned long Line = Walk.Record_Line();
    Known.Image_Fields.insert(Image_Field_Key(ConfigData.Cart_Image));
    Known.Property_Files.First_Writer(Base_Name(ConfigData.Cart_Image), Line);
    Known.In_Database.emplace_back(Line, ConfigData.Cart_Image);
  }
  Known.Last_Line = romforge_cfg.Line_Number;
  Known.Last_Line_Ended = romforge_cfg.Reader.Last_Line_Ended();
  Known.End_Mark = romforge_cfg.Reader.Bytes_After_End_Mark() >= 0;
}

struct Image {
  std::string Name;
  std::string Key;  // File_Name_Key of Name
  bool Regular = true;
  bool Spelled = true;
  bool Bin = false;  // a .bin rather than a .a26
  enum { Reached, Left_Out, Unreadable, Recorded } Verdict = Left_Out;
  std::string Why;  // for Left_Out and Unreadable: the line for standard error
  size_t Size = 0;
  Type_Guess Guess = {};
};

// The start of a line about an image on standard error.
std::string About(std::string_view Name) {
  return "romforge: \"" + std::string(Name) + "\" ";
}

// Reads the image whole, in one read, into Buffer of Largest_Image + 1 bytes;
// its size, or false when it cannot be read.
bool Read_Image(const char* Name, char* Buffer, size_t& Size, int& Error) {
  std::FILE* File = std::fopen(Name, "rb");
  if (File == nullptr) {
    Error = errno;
    return false;
  }
  std::setvbuf(File, nullptr, _IONBF, 0);  // the read goes straight to Buffer
  Size = std::fread(Buffer, 1, Largest_Image + 1, File);
  bool Failed = std::ferror(File) != 0;
  Error = errno;
  std::fclose(File);
  return !Failed;
}

// Settles what the image Rom, of place Place among the images, gets: nothing
// where a record of the database reaches it, no record where this run's or the
// database's records write its property file already, else its record, which
// is then known.
void Judge(Image& Rom, size_t Place, const std::vector<Image>& Images,
           Known_Records& Known, char* Buffer) {
  const std::string_view Base = Base_Name(Rom.Name);
  const std::string Unfit = Rom.Spelled ? Unfit_For_A_Record(Rom.Name)
                                        : "cannot be named in the system's code page";
  if (!Unfit.empty()) {
    Rom.Why = About(Rom.Name) + Unfit + ": no record\n";
    return;
  }
  if (Known.Image_Fields.count(Image_Field_Key(Lookup_Key(Base))) != 0 ||
      Known.Image_Fields.count(Image_Field_Key(Rom.Name)) != 0) {
    Rom.Verdict = Image::Reached;
    return;
  }
  unsigned long Writer = Known.Property_Files.Writer(Base);
  if (Writer != 0) {
    Rom.Why = About(Rom.Name) + "would write the property file \"" + std::string(Base) +
              ".VCS\" of " +
              (Writer <= Known.Last_Line
                   ? "the record at line " + std::to_string(Writer)
                   : "\"" + Images[Writer - Known.Last_Line - 1].Name + "\"") +
              ": no record\n";
    return;
  }
  if (!Rom.Regular) {
    Rom.Verdict = Image::Unreadable;
    Rom.Why =
        About(Rom.Name) + "cannot be read, as it is not a regular file: no record\n";
    return;
  }
  int Error = 0;
  if (!Read_Image(Rom.Name.c_str(), Buffer, Rom.Size, Error)) {
    Rom.Verdict = Image::Unreadable;
    Rom.Why =
        About(Rom.Name) + "cannot be read (" + std::strerror(Error) + "): no record\n";
    return;
  }
  if (Rom.Size > Largest_Image) {
    Rom.Why = About(Rom.Name) + "is larger than " +
              std::to_string(Largest_Image / KiB) +
              " KiB, so not a cartridge image: no record\n";
    return;
  }
  Rom.Guess = Guess_Type(std::string_view(Buffer, Rom.Size));
  Rom.Verdict = Image::Recorded;
  Known.Property_Files.First_Writer(Base, Known.Last_Line + 1 + Place);
}

// The byte sequences that tell an 8 KiB or a 16 KiB image's type from its
// code: E0's and E7's are the reads and writes that switch their banks, FE's
// are calls (JSR) of the code around which its banks switch. An 8 KiB image
// that switches F8's banks at two places or more is no FE one, whatever else
// it holds.
constexpr std::string_view E0_Code[] = {
    "\x8D\xE0\x1F"sv, "\x8D\xE0\x5F"sv, "\x8D\xE9\xFF"sv, "\x0C\xE0\x1F"sv,
    "\xAD\xE0\x1F"sv, "\xAD\xE9\xFF"sv, "\xAD\xED\xFF"sv, "\xAD\xF3\xBF"sv};
constexpr std::string_view FE_Code[] = {
    "\x20\x00\xD0\xC6\xC5"sv, "\x20\xC3\xF8\xA5\x82"sv, "\xD0\xFB\x20\x73\xFE"sv,
    "\x20\x00\xF0\x84\xD6"sv};
constexpr std::string_view F8_Switches[] = {"\x8D\xF9\x1F"sv, "\x8D\xF9\xFF"sv};
constexpr std::string_view E7_Code[] = {
    "\xAD\xE2\xFF"sv, "\xAD\xE5\xFF"sv, "\xAD\xE5\x1F"sv, "\xAD\xE7\x1F"sv,
    "\x0C\xE7\x1F"sv, "\x8D\xE7\xFF"sv, "\x8D\xE7\x1F"sv};

// The first of Sequences that Image holds anywhere; empty when it holds none.
template <size_t Count>
std::string_view First_Held(std::string_view Image,
                            const std::string_view (&Sequences)[Count]) {
  for (std::string_view Sequence : Sequences) {
    if (Image.find(Sequence) != std::string_view::npos) {
      return Sequence;
    }
  }
  return {};
}

// Whether Image holds Sequence at two places or more.
bool Held_Twice(std::string_view Image, std::string_view Sequence) {
  size_t First = Image.find(Sequence);
  return First != std::string_view::npos &&
         Image.find(Sequence, First + 1) != std::string_view::npos;
}

// Bytes as the comment shows them: "8D E0 1F".
std::string Hex_Bytes(std::string_view Bytes) {
  const char* Hex = "0123456789ABCDEF";
  std::string Text;
  for (char Letter : Bytes) {
    auto Byte = static_cast<unsigned char>(Letter);
    Text += Text.empty() ? "" : " ";
    Text += Hex[Byte >> 4];
    Text += Hex[Byte & 0xF];
  }
  return Text;
}

// ", holding 8D E0 1F, as E0 code does", for the comment.
std::string Holding(std::string_view Sequence, std::string_view Type) {
  return ", holding " + Hex_Bytes(Sequence) + ", as " + std::string(Type) +
         " code does";
}

// The guess of Type; Because tells what of the image's bytes decided it, after
// its size (nothing where the size alone did), Doubt which other types an image
// of its size may be.
Type_Guess Guessed(std::string_view Type, std::string_view Because,
                   std::string_view Doubt = {}) {
  std::string How(Because);
  How += ": type ";
  How += Type;
  if (!Doubt.empty()) {
    How += ", unsure: ";
    How += Doubt;
  }
  return {Type, How, !Doubt.empty()};
}

constexpr std::string_view Extra_Ram =
    ", each 4 KiB bank led by 256 bytes of one value (extra RAM)";

// The type of an 8 KiB image without extra RAM, read from its code.
Type_Guess Eight_KiB_Type(std::string_view Image) {
  std::string_view E0 = First_Held(Image, E0_Code);
  if (!E0.empty()) {
    return Guessed("E0", Holding(E0, "E0"));
  }
  std::string_view FE = First_Held(Image, FE_Code);
  if (FE.empty()) {
    return Guessed("F8", ", holding none of the bytes of E0 or FE code");
  }
  for (std::string_view Switch : F8_Switches) {
    if (Held_Twice(Image, Switch)) {
      return Guessed("F8", Holding(FE, "FE") + ", but " + Hex_Bytes(Switch) +
                               " at two places or more, as F8 code has it");
    }
  }
  return Guessed("FE", Holding(FE, "FE"));
}

// The type of a 16 KiB image without extra RAM, read from its code.
Type_Guess Sixteen_KiB_Type(std::string_view Image) {
  std::string_view E7 = First_Held(Image, E7_Code);
  return E7.empty() ? Guessed("F6", ", holding none of the bytes of E7 code")
                    : Guessed("E7", Holding(E7, "E7"));
}

// The record of an image, as the database holds it.
void Add_Record_Text(const Image& Rom, std::string_view Eol, std::string& Out) {
  Out += "# " + std::to_string(Rom.Size) + " bytes" + Rom.Guess.How;
  Out += Eol;
  Out += Rom.Name + ";" + std::string(Base_Name(Rom.Name)) + ";";
  Out += Eol;
  for (size_t Index = First_Line_Fields; Index < Field_Count; ++Index) {
    Out += Index == Cartridge_Type ? Rom.Guess.Type
                                   : std::string_view(Fields[Index].Default);
    Out += ';';
  }
  Out += Eol;
}

}  // namespace

Type_Guess Guess_Type(std::string_view Image) {
  switch (Image.size()) {
    case 2 * KiB:
      return Guessed("2K", "");
    case 4 * KiB:
      return Guessed("4K", "");
    case 8 * KiB:
      return Banks_Led_By_Ram(Image) ? Guessed("F8SC", Extra_Ram)
                                     : Eight_KiB_Type(Image);
    case 12 * KiB:
      return Guessed("FASC", "");
    case 16 * KiB:
      return Banks_Led_By_Ram(Image)
                 ? Guessed("F6SC", Extra_Ram, "a 16 KiB image may also be E7")
                 : Sixteen_KiB_Type(Image);
    case 32 * KiB:
      return Banks_Led_By_Ram(Image)
                 ? Guessed("F4SC", Extra_Ram)
                 : Guessed(
                       "F4SC", "",
                       "its banks lack the repeated bytes of extra RAM, and F4SC is "
                       "only the one 32 KiB type the property file names");
    default: {
      std::string_view Default = Fields[Cartridge_Type].Default;
      return {Default,
              ": no cartridge type has this size, so the type must be set by hand (" +
                  std::string(Default) + " stands as the default)",
              true};
    }
  }
}

int Scan_Folder() {
  // Standard output is records, to be appended to the database.
  Fatal_To_Standard_Error();
  Known_Records Known;
  Read_Known_Records(Known);

  std::vector<Folder_Entry> Entries;
  if (!Folder_Entries(Entries)) {
    std::fputs("romforge: the current folder cannot be listed\n", stderr);
    return 1;
  }
  std::unordered_set<std::string> In_Folder;
  std::vector<Image> Images;
  for (Folder_Entry& Entry : Entries) {
    In_Folder.insert(Upper_Cased(Entry.Name));
    bool Bin = false;
    if (Is_Image_Name(Entry.Name, Bin)) {
      Image Rom;
      Rom.Key = File_Name_Key(Entry.Name);
      Rom.Name = std::move(Entry.Name);
      Rom.Regular = Entry.Regular;
      Rom.Spelled = Entry.Spelled;
      Rom.Bin = Bin;
      Images.push_back(std::move(Rom));
    }
  }
  std::sort(Images.begin(), Images.end(), [](const Image& Left, const Image& Right) {
    return Left.Key != Right.Key ? Left.Key < Right.Key : Left.Name < Right.Name;
  });

  // Where two images would write the same property file, the .bin one has the
  // record: the lookup of either finds it.
  std::unique_ptr<char[]> Buffer(new char[Largest_Image + 1]);
  for (bool Bin : {true, false}) {
    for (size_t Place = 0; Place < Images.size(); ++Place) {
      if (Images[Place].Bin == Bin) {
        Judge(Images[Place], Place, Images, Known, Buffer.get());
      }
    }
  }

  const std::string_view Eol = Native_Line_End();
  std::string Out;
  int Status = Known.Problems ? 1 : 0;
  for (const Image& Rom : Images) {
    if (Rom.Verdict == Image::Recorded) {
      if (Out.empty() && !Known.Last_Line_Ended) {
        Out += Eol;  // so that the first record starts a line of its own
      }
      Add_Record_Text(Rom, Eol, Out);
    } else if (Rom.Verdict != Image::Reached) {
      std::fputs(Rom.Why.c_str(), stderr);
      Status = Rom.Verdict == Image::Unreadable ? 1 : Status;
    }
  }
  for (const auto& [Line, Image_Field] : Known.In_Database) {
    if (In_Folder.count(Image_Field_Key(Image_Field)) == 0) {
      std::fprintf(stderr,
                   "ROMFORGE.CFG:%lu: the record's image \"%s\" is not in the folder\n",
                   Line, Image_Field.c_str());
    }
  }
  if (!Out.empty() && Known.End_Mark) {
    std::fputs(
        "romforge: ROMFORGE.CFG ends its data at a 0x1A byte: records appended to it are "
        "never read\n",
        stderr);
  }
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  return Status;
}
