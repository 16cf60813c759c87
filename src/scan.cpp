#include "scan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "cartdb.h"
#include "dostext.h"
#include "ending.h"
#include "fields.h"
#include "md5.h"
#include "names.h"
#include "platform.h"
#include "profile.h"
#include "report.h"
#include "romimage.h"
#include "stellaentry.h"
#include "stellafile.h"
#include "stellalist.h"
#include "stellarecord.h"
#include "written.h"

namespace {

// The records of the database, and those this run gives, as far as the scan
// must know them.
struct Known_Records {
  // The image fields of the database's records as the lookup compares them:
  // which records romforge NAME reaches goes by them.
  std::unordered_set<std::string> Image_Fields;
  // The files of the folder that are the images of records.
  std::unordered_set<std::string_view> Images_Of_Records;
  // Who writes each property file: a record of the database by its line, or an
  // image of this run by its place after the last line.
  Written_Files Property_Files;
  unsigned long Last_Line = 0;
  // The files of the folder that stand in place of a record's image, of the
  // other of .bin and .a26: the record's line and image.
  std::unordered_map<std::string_view, std::pair<unsigned long, std::string>> In_Place;
  // The records of the database whose image is not in the folder, nor one in
  // its place.
  size_t Elsewhere = 0;
  bool Last_Line_Ended = true;
  bool End_Mark = false;
  bool Problems = false;  // records passed over
};

// Reads the whole database as the check pairs it, passing over a record it
// cannot read, told on standard error: without its records the scan cannot
// know which images they reach. False, with the problem in Stops, where the
// database cannot be read on. A missing database is an empty one.
bool Read_Known_Records(Cart_Database& romforge_cfg, const Folder_Images& In_Folder,
                        Known_Records& Known, Record_Problem& Stops) {
  if (!Open_Database(romforge_cfg)) {
    return true;
  }
  Record_Walk Walk(romforge_cfg, Record_Walk::In_Step);
  ConfigDataStruct ConfigData;
  Record_Problem Problem;
  Record_Walk::Result Got;
  while ((Got = Walk.Next(ConfigData, Problem)) != Record_Walk::End) {
    if (Got == Record_Walk::Problem) {
      if (Problem.Kind == Read_Error || Problem.Kind == Nul_Byte_Met) {
        Stops = Problem;
        return false;
      }
      Tell_Problem(romforge_cfg.Name, Problem);
      Known.Problems = true;
      // Its image has a record, if one that cannot be read: a second would
      // only stand beside it.
      if (!Problem.Image.empty()) {
        Known.Image_Fields.insert(Image_Field_Key(Problem.Image));
        if (const std::string* Here = In_Folder.Find(Problem.Image)) {
          Known.Images_Of_Records.insert(*Here);
        }
      }
      continue;
    }
    unsigned long Line = Walk.Record_Line();
    Known.Image_Fields.insert(Image_Field_Key(ConfigData.Cart_Image));
    Known.Property_Files.First_Writer(Base_Name(ConfigData.Cart_Image), Line);
    if (const std::string* Here = In_Folder.Find(ConfigData.Cart_Image)) {
      Known.Images_Of_Records.insert(*Here);
    } else if (const std::string* Other = In_Folder.Find_Other(ConfigData.Cart_Image)) {
      Known.In_Place.try_emplace(
          *Other, Line, std::string(Without_Trailing_Spaces(ConfigData.Cart_Image)));
    } else {
      ++Known.Elsewhere;
    }
  }
  Known.Last_Line = romforge_cfg.Line_Number;
  Known.Last_Line_Ended = romforge_cfg.Reader.Last_Line_Ended();
  Known.End_Mark = romforge_cfg.Reader.Bytes_After_End_Mark() >= 0;
  return true;
}

struct Image {
  std::string Name;
  std::string Key;  // File_Name_Key of Name
  bool Spelled = true;
  bool Bin = false;  // a .bin rather than a .a26
  enum { Reached, Left_Out, Unreadable, Recorded } Verdict = Left_Out;
  // For Recorded, the record's lines; for Left_Out and Unreadable, the line for
  // standard error.
  std::string Text;
  enum { From_Size, From_List, From_Pro } From = From_Size;
  std::string Pro_Passed_Over;  // the line for standard error of a .pro passed over
};

// The start of a line about an image on standard error.
std::string About(std::string_view Name) {
  return "romforge: " + Quoted_Text(Name) + " ";
}

// The record of the image Name, a name a record can hold (Unfit_For_A_Record),
// whose bytes are Bytes, from their size and code: its base name for the
// cartridge's name, every field but the type at its default.
void Add_Record_From_Size(std::string_view Name, std::string_view Bytes,
                          std::string_view Eol, std::string& Out) {
  const std::string Base(Base_Name(Name));
  const Type_Guess Guess = Guess_Type(Bytes);
  ConfigDataStruct Record;
  // The image field holds Name, so its name field holds the shorter base name;
  // a type's name is a few letters.
  Init_Default_VCS(Base, Record, Name);
  Put_Field(Record, Cartridge_Name, Base);
  Put_Field(Record, Cartridge_Type, Guess.Type);
  Text_Sink Sink{Out};
  Add_Record_Text("# " + std::to_string(Bytes.size()) + " bytes" + Guess.How, Record,
                  Eol, Sink);
}

// What the judging of the images shares.
struct Judging {
  Known_Records& Known;
  const std::vector<Image>& Images;
  const Folder_Images& In_Folder;
  Stella_Lookup* Lookup;  // nullptr without a list
  Image_Reader& Reader;
};

// Where the per-ROM file beside the image Rom, whose bytes are Bytes and MD5
// Md5, is a Stella properties record of it, such as Stella's Export writes, its
// record in Rom: the collector's own tuning comes before any list. A file of
// another image, or no record at all, is told and passed over.
bool Recorded_From_Pro_File(Image& Rom, std::string_view Bytes, std::string_view Md5) {
  const std::string Name = Pro_File_Name(Rom.Name);
  std::string Old;
  if (Read_Regular_File(Name.c_str(), Largest_Pro_File, Old) != Read_Result::Read) {
    return false;
  }
  const Old_Pro_Reading Read = Read_Old_Pro(Old, Md5);
  if (Read.What != Old_Pro::Same_Image) {
    Rom.Pro_Passed_Over =
        About(Name) +
        (Read.What == Old_Pro::Other_Image
             ? "is the per-ROM file of another image, MD5 " +
                   Quoted_Text(Read.Entry.Value(Entry_Key::Cart_Md5)) + ", not of " +
                   Quoted_Text(Rom.Name)
             : Read.Why) +
        ": passed over\n";
    return false;
  }
  // The image's name holds nothing a record cannot, so neither does the file's.
  Stella_Import Made;
  From_Stella_Record(Record_Of(Read.Entry), Rom.Name, Made, Bytes, Name);
  if (!Made.Why.empty()) {
    Rom.Text = About(Rom.Name) + "has the per-ROM file " + Quoted_Text(Name) +
               ", whose " + std::string(Made.Refused_Key) + " " +
               Quoted_Text(Made.Refused_Value) + " " + Made.Why + ": no record\n";
    return true;
  }
  Text_Sink Sink{Rom.Text};
  Add_Record_Text(Made.Comment, Made.Record, Native_Line_End(), Sink);
  Rom.Verdict = Image::Recorded;
  Rom.From = Image::From_Pro;
  return true;
}

// Settles what the image Rom, of place Place among the images, gets: nothing
// where it is a record's image or romforge NAME reaches a record for it, no
// record where this run's or the database's records write its property file
// already, else its record, from Stella's list where that has it, which is then
// known.
void Judge(Image& Rom, size_t Place, Judging& By) {
  const std::string_view Base = Base_Name(Rom.Name);
  const std::string Unfit = Rom.Spelled ? Unfit_For_A_Record(Rom.Name)
                                        : "cannot be named in the system's code page";
  if (!Unfit.empty()) {
    Rom.Text = About(Rom.Name) + Unfit + ": no record\n";
    return;
  }
  Known_Records& Known = By.Known;
  const bool Of_A_Record = Known.Images_Of_Records.count(Rom.Name) != 0;
  const auto In_Place =
      Of_A_Record ? Known.In_Place.end() : Known.In_Place.find(Rom.Name);
  if (In_Place != Known.In_Place.end()) {
    // A record of it would only stand beside the record that misnames it.
    Rom.Text = About(Rom.Name) + "is the image of the record at line " +
               std::to_string(In_Place->second.first) + ", which names " +
               Quoted_Text(In_Place->second.second) + ": no record\n";
    return;
  }
  if (Of_A_Record || Known.Image_Fields.count(Image_Field_Key(Lookup_Key(Base))) != 0) {
    Rom.Verdict = Image::Reached;
    return;
  }
  // Windows would open another file by the name of its property file; only a
  // short base name gives a short one.
  if (May_Be_Short_Name_Here(Base)) {
    const std::string Property_File = Property_File_Name(Base);
    const std::string Long_Name = Long_Name_Behind(Property_File);
    if (!Long_Name.empty()) {
      Rom.Text = About(Rom.Name) + "would write the property file " +
                 Quoted_Text(Property_File) + ", which" +
                 std::string(Short_Name_Words) + Quoted_Text(Long_Name) +
                 ": no record\n";
      return;
    }
  }
  unsigned long Writer = Known.Property_Files.Writer(Base);
  if (Writer != 0) {
    Rom.Text = About(Rom.Name) + "would write the property file " +
               Quoted_Text(Property_File_Name(Base)) + " of " +
               (Writer <= Known.Last_Line
                    ? "the record at line " + std::to_string(Writer)
                    : Quoted_Text(By.Images[Writer - Known.Last_Line - 1].Name)) +
               ": no record\n";
    return;
  }
  // No device's name is read: it is unfit for a record on every system.
  switch (By.Reader.Read(Rom.Name.c_str())) {
    case Image_Reader::Whole:
      break;
    case Image_Reader::Too_Large:
      Rom.Text = About(Rom.Name) + "is larger than " +
                 std::to_string(Largest_Image / KiB) +
                 " KiB, so not a cartridge image: no record\n";
      return;
    case Image_Reader::Failed:
      Rom.Verdict = Image::Unreadable;
      Rom.Text = About(Rom.Name) + "cannot be read (" +
                 std::strerror(By.Reader.Error()) + "): no record\n";
      return;
  }
  const std::string_view Bytes = By.Reader.Bytes();
  const std::string_view Eol = Native_Line_End();
  // The MD5 is made only where something is looked up by it: the image's
  // per-ROM file, where the folder holds one, or the list.
  const bool Pro_Here = By.In_Folder.Find(Pro_File_Name(Rom.Name)) != nullptr;
  const std::string Md5 = Pro_Here || By.Lookup != nullptr ? Md5_Hex(Bytes) : "";
  if (Pro_Here && Recorded_From_Pro_File(Rom, Bytes, Md5)) {
    if (Rom.Verdict == Image::Recorded) {
      Known.Property_Files.First_Writer(Base, Known.Last_Line + 1 + Place);
    }
    return;
  }
  const Stella_Record* Stella =
      By.Lookup == nullptr ? nullptr : By.Lookup->Find_By_Md5(Md5);
  if (Stella != nullptr) {
    const Stella_Import Made = From_Stella_Record(*Stella, Rom.Name, Bytes);
    if (!Made.Why.empty()) {
      Rom.Text = About(Rom.Name) + "is found in " + Shown_Text(By.Lookup->Name) +
                 " at line " + std::to_string(Stella->Line) + ", whose " +
                 std::string(Made.Refused_Key) + " " + Quoted_Text(Made.Refused_Value) +
                 " " + Made.Why + ": no record\n";
      return;
    }
    Text_Sink Sink{Rom.Text};
    Add_Record_Text(Made.Comment, Made.Record, Eol, Sink);
    Rom.From = Image::From_List;
  } else {
    Add_Record_From_Size(Rom.Name, Bytes, Eol, Rom.Text);
  }
  Rom.Verdict = Image::Recorded;
  Known.Property_Files.First_Writer(Base, Known.Last_Line + 1 + Place);
}

// What the scan does not read that a collector may take for images: files
// that Stella opens too, and subfolders.
struct Not_Read {
  size_t Rom = 0;
  size_t Zip = 0;
  size_t Subfolders = 0;
};

// The images of the current folder: the regular files whose name ends in .bin
// or .a26, in the order of their names as file systems that ignore case
// compare them; anything else of such a name is no image, and is passed over,
// a folder in silence. The whole folder goes into Entries, and what may be
// taken for images into Passed_Over.
bool List_Images(std::vector<Image>& Images, std::vector<Folder_Entry>& Entries,
                 Not_Read& Passed_Over) {
  if (!Folder_Entries(Entries)) {
    return false;
  }
  for (const Folder_Entry& Entry : Entries) {
    bool Bin = false;
    const bool Image_Name = Is_Image_Name(Entry.Name, Bin);
    if (Entry.Folder) {
      Passed_Over.Subfolders += Image_Name ? 0 : 1;
    } else if (Entry.Regular && !Image_Name) {
      const std::string_view Of_Name = Extension(Entry.Name);
      Passed_Over.Rom += Equal_Ignoring_Case(Of_Name, ".rom") ? 1 : 0;
      Passed_Over.Zip += Equal_Ignoring_Case(Of_Name, ".zip") ? 1 : 0;
    }
    if (Entry.Regular && Image_Name) {
      Image Rom;
      Rom.Key = File_Name_Key(Entry.Name);
      Rom.Name = Entry.Name;
      Rom.Spelled = Entry.Spelled;
      Rom.Bin = Bin;
      Images.push_back(std::move(Rom));
    }
  }
  std::sort(Images.begin(), Images.end(), [](const Image& Left, const Image& Right) {
    return Left.Key != Right.Key ? Left.Key < Right.Key : Left.Name < Right.Name;
  });
  return true;
}

// "1 image", "2 images".
std::string Count_Of(size_t Count, std::string_view One, std::string_view Many) {
  return std::to_string(Count) + " " + std::string(Count == 1 ? One : Many);
}

// Tells, before anything else, that standard output is the database itself,
// not opened to append to it: the shell emptied it before the run began, if it
// held anything, which the run cannot know.
void Warn_Of_Emptied_Database() {
  bool Appending = false;
  if (Standard_Output_Is(Database_Name, Appending) && !Appending) {
    std::fprintf(stderr,
                 "romforge: standard output is %s: if it held records, the shell "
                 "emptied it before romforge started; >> appends\n",
                 Database_Name);
  }
}

// Tells on standard error what the scan did not read that may be taken for
// images: "romforge: not read: .rom: 2, .zip: 1, subfolders: 3", without the
// counts of none.
void Tell_Not_Read(const Not_Read& Passed_Over) {
  std::string Line;
  for (auto [What, Count] :
       {std::pair<std::string_view, size_t>{".rom", Passed_Over.Rom},
        {".zip", Passed_Over.Zip},
        {"subfolders", Passed_Over.Subfolders}}) {
    if (Count > 0) {
      Line.append(Line.empty() ? "romforge: not read: " : ", ")
          .append(What)
          .append(": ")
          .append(std::to_string(Count));
    }
  }
  if (!Line.empty()) {
    Line += '\n';
    std::fputs(Line.c_str(), stderr);
  }
}

int Scan(const char* Stella_File, Cart_Database& romforge_cfg, Progress& At) {
  Warn_Of_Emptied_Database();
  Stella_Lookup Lookup;
  bool Clean = true;
  if (Stella_File[0] != '\0') {
    At.Set(Stella_File, "read", Stella_File);
    const List_Read Read = Read_List(Stella_File, Lookup);
    if (Is_Unread(Read)) {
      return End_On_Unread_List(Stella_File, Read);
    }
    Clean = Read == List_Read::Clean;
  }

  At.Set(romforge_cfg.Name, "scan", "the folder");
  std::vector<Folder_Entry> Entries;
  std::vector<Image> Images;
  Not_Read Passed_Over;
  if (!List_Images(Images, Entries, Passed_Over)) {
    std::fputs("romforge: the current folder cannot be listed\n", stderr);
    return 1;
  }
  Folder_Images In_Folder(Entries);
  Entries = std::vector<Folder_Entry>();

  Known_Records Known;
  At.Set(romforge_cfg.Name, "scan", romforge_cfg.Name, &romforge_cfg.Line_Number);
  Record_Problem Stops;
  if (!Read_Known_Records(romforge_cfg, In_Folder, Known, Stops)) {
    return End_On_Problem(stderr, romforge_cfg.Name, Stops);
  }

  // Where two images would write the same property file, the .bin one has the
  // record: the lookup of either finds it.
  At.Set(romforge_cfg.Name, "scan", "the folder");
  Image_Reader Reader{};
  Judging By{Known, Images, In_Folder, Stella_File[0] != '\0' ? &Lookup : nullptr,
             Reader};
  for (bool Bin : {true, false}) {
    for (size_t Place = 0; Place < Images.size(); ++Place) {
      if (Images[Place].Bin == Bin) {
        At.Scanning(Images[Place].Name);
        Judge(Images[Place], Place, By);
      }
    }
  }
  At.At_Image = false;
  if (Lookup.Failed()) {
    return End_On_Read_Error(stderr, Stella_File);
  }

  Report_Text Out(stdout);
  bool First = true;
  int Status = Known.Problems || !Clean ? 1 : 0;
  size_t Counts[3] = {};  // of the records from the images' sizes, the list, .pro files
  for (const Image& Rom : Images) {
    std::fputs(Rom.Pro_Passed_Over.c_str(), stderr);
    if (Rom.Verdict == Image::Recorded) {
      if (First && !Known.Last_Line_Ended) {
        Out.Add(
            Native_Line_End());  // so that the first record starts a line of its own
      }
      First = false;
      Out.Add(Rom.Text);
      ++Counts[Rom.From];
    } else if (Rom.Verdict != Image::Reached) {
      std::fputs(Rom.Text.c_str(), stderr);
      Status = Rom.Verdict == Image::Unreadable ? 1 : Status;
    }
  }
  Tell_Not_Read(Passed_Over);
  const size_t Elsewhere = Known.Elsewhere;
  if (Elsewhere > 0) {
    std::fprintf(stderr, "romforge: the %s of %s of %s %s not in the folder\n",
                 Elsewhere == 1 ? "image" : "images",
                 Count_Of(Elsewhere, "record", "records").c_str(), Database_Name,
                 Elsewhere == 1 ? "is" : "are");
  }
  if (!First && Known.End_Mark) {
    std::fputs(
        "romforge: ROMFORGE.CFG ends its data at a 0x1A byte: records appended to it are "
        "never read\n",
        stderr);
  }
  if (Stella_File[0] != '\0') {
    const size_t From_Size = Counts[Image::From_Size];
    const size_t From_Pro = Counts[Image::From_Pro];
    std::fprintf(stderr, "romforge: %s found in %s, %s read from %s size%s\n",
                 Count_Of(Counts[Image::From_List], "image", "images").c_str(),
                 Shown_Text(Stella_File).c_str(), std::to_string(From_Size).c_str(),
                 From_Size == 1 ? "its" : "their",
                 From_Pro == 0 ? ""
                               : (", " + std::to_string(From_Pro) +
                                  (From_Pro == 1 ? " from its .pro file"
                                                 : " from their .pro files"))
                                     .c_str());
  }
  Out.Write_Out();
  return Status;
}
}  // namespace

int Scan_Folder(const char* Stella_File) {
  // Standard output is records, to be appended to the database: what ends the
  // run goes to standard error.
  Progress At;
  At.Set(Database_Name, "scan", Database_Name);
  Cart_Database romforge_cfg;  // its line is told, should memory run out
  if (!Hold_Memory_For_The_End()) {
    return End_Without_Memory(stderr, At);
  }
  try {
    return Scan(Stella_File, romforge_cfg, At);
  } catch (const std::bad_alloc&) {
    return End_Without_Memory(stderr, At);
  }
}
