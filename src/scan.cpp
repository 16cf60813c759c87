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
#include "fatal.h"
#include "fields.h"
#include "md5.h"
#include "platform.h"
#include "report.h"
#include "romimage.h"
#include "stellafile.h"
#include "stellarecord.h"
#include "written.h"

namespace {

// What a run is at, for the message that ends it where memory runs out. It
// outlives what the run was reading: it holds its own copy of the image's name.
struct Progress {
  const char* Input = Database_Name;  // what the mode reads, as its read error names it
  const char* Verb = "scan";
  const char* What = Database_Name;     // a file or the folder
  const unsigned long* Line = nullptr;  // the line of What at hand, where it has lines
  unsigned long Record_Line = 0;        // a line that Line may point to
  bool At_Image = false;
  char Image[1024] = {};  // the image at hand, as much of its name as fits

  void Set(const char* Now_Input, const char* Now_Verb, const char* Now_What,
           const unsigned long* Now_Line = nullptr) {
    Input = Now_Input;
    Verb = Now_Verb;
    What = Now_What;
    Line = Now_Line;
  }
  void Scanning(const std::string& Name) {
    At_Image = true;
    std::snprintf(Image, sizeof Image, "%s", Name.c_str());
  }
};

// Ends the run where the file Name cannot be read.
[[noreturn]] void End_On_Read_Error(const char* Name) {
  Record_Problem Problem;
  Problem.Kind = Problem.Stops_As = Read_Error;
  End_On_Problem(Name, Problem);
}

// Ends a run that could not go on for want of memory: what it was at, then the
// read error of what it reads. Nothing here takes memory of its own.
[[noreturn]] void End_Without_Memory(const Progress& At) {
  std::fflush(stdout);
  Report_Text Said(stderr);
  Said.Add("romforge: not enough memory to ");
  if (At.At_Image) {
    Said.Add("scan the image ");
    Append(Said, Quoted{At.Image});
  } else {
    Said.Add(At.Verb);
    Said.Add(' ');
    if (At.Line != nullptr) {
      Said.Add("line ");
      Append(Said, static_cast<unsigned long long>(*At.Line));
      Said.Add(" of ");
    }
    Append(Said, Shown{At.What});
  }
  Said.Add('\n');
  Said.Write_Out();
  End_On_Read_Error(At.Input);
}

// Adds the line "NAME:LINE: TEXT" about line Line of the list Name, its text
// made of Pieces.
template <typename... Piece>
void Add_List_Line(Report_Text& Said, std::string_view Name, unsigned long Line,
                   const Piece&... Pieces) {
  Append(Said, Name);
  Said.Add(':');
  Append(Said, static_cast<unsigned long long>(Line));
  Said.Add(": ");
  (Append(Said, Pieces), ...);
  Said.Add('\n');
}

// Opens the Stella properties file Name. Where it is missing or cannot be
// opened, the run ends as the check of a draft ends.
std::FILE* Open_Stella_File(const char* Name) {
  std::FILE* File = std::fopen(Name, "rb");
  if (File == nullptr) {
    if (errno == ENOENT && !Is_Directory(Name)) {
      End_On_Missing_Database(Name);
    }
    End_On_Read_Error(Name);
  }
  return File;
}

// The file File, closed as the run ends or goes on past it.
struct Closed_At_End {
  explicit Closed_At_End(std::FILE* File) : File(File) {}
  ~Closed_At_End() { std::fclose(File); }
  Closed_At_End(const Closed_At_End&) = delete;
  Closed_At_End& operator=(const Closed_At_End&) = delete;
  std::FILE* File;
};

// A Stella properties file read whole, its records found by their MD5.
struct Stella_Lookup {
  const char* Name = nullptr;
  Stella_List List;
  // The records by their MD5, letters in upper case: where two records have
  // one, the later, as a later record adds to the list.
  std::unordered_map<std::string, size_t> By_Md5;

  // The record of the image whose bytes are Image; nullptr where none is.
  const Stella_Record* Find(std::string_view Image) const {
    auto Found = By_Md5.find(Upper_Cased(Md5_Hex(Image)));
    return Found == By_Md5.end() ? nullptr : &List.Records[Found->second];
  }
};

// Tells on standard error the problems of the list Lookup.Name; false where
// there is one.
bool Tell_List_Problems(const Stella_Lookup& Lookup) {
  std::fflush(stdout);
  const std::string Name = Shown_Text(Lookup.Name);
  Report_Text Said(stderr);
  for (const Stella_Problem& Problem : Lookup.List.Problems) {
    Add_Report_Line(Said, Name, Problem.Line, 0, "error",
                    Stella_Problem_Words(Problem.What));
  }
  Said.Write_Out();
  return Lookup.List.Problems.empty();
}

// Reads the list File, its records found by their MD5; false where it has a
// problem, told on standard error.
bool Read_List(const char* File, Stella_Lookup& Lookup) {
  Lookup.Name = File;
  const Closed_At_End List_File{Open_Stella_File(File)};
  Stella_Reader Reader(List_File.File);
  Lookup.List = Read_Stella_List(Reader);
  if (Reader.Read_Failed()) {
    End_On_Read_Error(File);
  }
  for (size_t Index = 0; Index < Lookup.List.Records.size(); ++Index) {
    Lookup.By_Md5[Upper_Cased(Lookup.List.Records[Index].Value(Stella_Key::Md5))] =
        Index;
  }
  return Tell_List_Problems(Lookup);
}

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
  // The records of the database whose image is not in the folder.
  size_t Elsewhere = 0;
  bool Last_Line_Ended = true;
  bool End_Mark = false;
  bool Problems = false;  // records passed over
};

// Reads the whole database as the check pairs it, passing over a record it
// cannot read, told on standard error: without its records the scan cannot
// know which images they reach. Where the database cannot be read on, the run
// ends. A missing database is an empty one.
void Read_Known_Records(Cart_Database& romforge_cfg, Folder_Images& In_Folder,
                        Known_Records& Known) {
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
    Known.Elsewhere += In_Folder.Find(ConfigData.Cart_Image) == nullptr ? 1 : 0;
  }
  Known.Last_Line = romforge_cfg.Line_Number;
  Known.Last_Line_Ended = romforge_cfg.Reader.Last_Line_Ended();
  Known.End_Mark = romforge_cfg.Reader.Bytes_After_End_Mark() >= 0;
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
  bool From_List = false;  // a record found in Stella's list
};

// Whether Name's extension is .bin or .a26, in any case.
bool Is_Image_Name(std::string_view Name, bool& Bin) {
  Bin = Equal_Ignoring_Case(Extension(Name), ".bin");
  return Bin || Equal_Ignoring_Case(Extension(Name), ".a26");
}

// The start of a line about an image on standard error.
std::string About(std::string_view Name) {
  return "romforge: " + Quoted_Text(Name) + " ";
}

// A text that records are added to, as they are to a report.
struct Text_Sink {
  std::string& Text;
  void Add(std::string_view Part) { Text.append(Part); }
  void Add(char Letter) { Text.push_back(Letter); }
};

// The record as the database holds it: its comment line, Comment, then its two
// lines of fields. Out is a report or a text.
template <typename Sink>
void Add_Record_Text(std::string_view Comment, const ConfigDataStruct& Record,
                     std::string_view Eol, Sink& Out) {
  Out.Add(Comment);
  Out.Add(Eol);
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    Out.Add(Field_Text(Record, Index));
    Out.Add(';');
    if (Index + 1 == First_Line_Fields || Index + 1 == Field_Count) {
      Out.Add(Eol);
    }
  }
}

// The record of the image Name, whose bytes are Bytes, from their size and
// code: its base name for the cartridge's name, every field but the type at
// its default.
void Add_Record_From_Size(std::string_view Name, std::string_view Bytes,
                          std::string_view Eol, std::string& Out) {
  const std::string Base(Base_Name(Name));
  const Type_Guess Guess = Guess_Type(Bytes);
  ConfigDataStruct Record;
  Init_Default_VCS(Base, Record, Name);
  std::memcpy(Record.Cart_Name, Base.c_str(), Base.size() + 1);
  std::memcpy(Record.Cart_Type, Guess.Type.data(), Guess.Type.size());
  Record.Cart_Type[Guess.Type.size()] = '\0';
  Text_Sink Sink{Out};
  Add_Record_Text("# " + std::to_string(Bytes.size()) + " bytes" + Guess.How, Record,
                  Eol, Sink);
}

// What the judging of the images shares.
struct Judging {
  Known_Records& Known;
  const std::vector<Image>& Images;
  const Stella_Lookup* Lookup;  // nullptr without a list
  Image_Reader& Reader;
};

// Settles what the image Rom, of place Place among the images, gets: nothing
// where a record of the database reaches it, no record where this run's or the
// database's records write its property file already, else its record, from
// Stella's list where that has it, which is then known.
void Judge(Image& Rom, size_t Place, Judging& By) {
  const std::string_view Base = Base_Name(Rom.Name);
  const std::string Unfit = Rom.Spelled ? Unfit_For_A_Record(Rom.Name)
                                        : "cannot be named in the system's code page";
  if (!Unfit.empty()) {
    Rom.Text = About(Rom.Name) + Unfit + ": no record\n";
    return;
  }
  Known_Records& Known = By.Known;
  if (Known.Image_Fields.count(Image_Field_Key(Lookup_Key(Base))) != 0 ||
      Known.Image_Fields.count(Image_Field_Key(Rom.Name)) != 0) {
    Rom.Verdict = Image::Reached;
    return;
  }
  unsigned long Writer = Known.Property_Files.Writer(Base);
  if (Writer != 0) {
    Rom.Text = About(Rom.Name) + "would write the property file " +
               Quoted_Text(std::string(Base) + ".VCS") + " of " +
               (Writer <= Known.Last_Line
                    ? "the record at line " + std::to_string(Writer)
                    : Quoted_Text(By.Images[Writer - Known.Last_Line - 1].Name)) +
               ": no record\n";
    return;
  }
  switch (By.Reader.Read(Rom.Name.c_str())) {
    case Image_Reader::Whole:
      break;
    case Image_Reader::Device:
      Rom.Text =
          About(Rom.Name) + "names a device of the system, not a file: no record\n";
      return;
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
  const Stella_Record* Stella = By.Lookup == nullptr ? nullptr : By.Lookup->Find(Bytes);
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
    Rom.From_List = true;
  } else {
    Add_Record_From_Size(Rom.Name, Bytes, Eol, Rom.Text);
  }
  Rom.Verdict = Image::Recorded;
  Known.Property_Files.First_Writer(Base, Known.Last_Line + 1 + Place);
}

// The images of the current folder: the regular files whose name ends in .bin
// or .a26, in the order of their names as file systems that ignore case
// compare them; anything else of such a name is no image, and is passed over.
// The whole folder goes into In_Folder.
bool List_Images(std::vector<Image>& Images, std::vector<Folder_Entry>& Entries) {
  if (!Folder_Entries(Entries)) {
    return false;
  }
  for (const Folder_Entry& Entry : Entries) {
    bool Bin = false;
    if (Entry.Regular && Is_Image_Name(Entry.Name, Bin)) {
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
// which the shell emptied before the run began where it was not opened to
// append to it.
void Warn_Of_Emptied_Database() {
  bool Appending = false;
  if (Standard_Output_Is(Database_Name, Appending) && !Appending) {
    std::fprintf(stderr,
                 "romforge: standard output is %s itself, which the shell emptied "
                 "before romforge started: its records are lost; >> %s appends to it\n",
                 Database_Name, Database_Name);
  }
}

int Scan(const char* Stella_File, Cart_Database& romforge_cfg, Progress& At) {
  Warn_Of_Emptied_Database();
  Stella_Lookup Lookup;
  bool Clean = true;
  if (Stella_File[0] != '\0') {
    At.Set(Stella_File, "read", Stella_File);
    Clean = Read_List(Stella_File, Lookup);
  }

  At.Set(romforge_cfg.Name, "scan", "the folder");
  std::vector<Folder_Entry> Entries;
  std::vector<Image> Images;
  if (!List_Images(Images, Entries)) {
    std::fputs("romforge: the current folder cannot be listed\n", stderr);
    return 1;
  }
  Folder_Images In_Folder(Entries);
  Entries = std::vector<Folder_Entry>();

  Known_Records Known;
  At.Set(romforge_cfg.Name, "scan", romforge_cfg.Name, &romforge_cfg.Line_Number);
  Read_Known_Records(romforge_cfg, In_Folder, Known);

  // Where two images would write the same property file, the .bin one has the
  // record: the lookup of either finds it.
  At.Set(romforge_cfg.Name, "scan", "the folder");
  Image_Reader Reader{};
  Judging By{Known, Images, Stella_File[0] != '\0' ? &Lookup : nullptr, Reader};
  for (bool Bin : {true, false}) {
    for (size_t Place = 0; Place < Images.size(); ++Place) {
      if (Images[Place].Bin == Bin) {
        At.Scanning(Images[Place].Name);
        Judge(Images[Place], Place, By);
      }
    }
  }
  At.At_Image = false;

  Report_Text Out(stdout);
  bool First = true;
  int Status = Known.Problems || !Clean ? 1 : 0;
  size_t From_List = 0;
  size_t From_Size = 0;
  for (const Image& Rom : Images) {
    if (Rom.Verdict == Image::Recorded) {
      if (First && !Known.Last_Line_Ended) {
        Out.Add(
            Native_Line_End());  // so that the first record starts a line of its own
      }
      First = false;
      Out.Add(Rom.Text);
      ++(Rom.From_List ? From_List : From_Size);
    } else if (Rom.Verdict != Image::Reached) {
      std::fputs(Rom.Text.c_str(), stderr);
      Status = Rom.Verdict == Image::Unreadable ? 1 : Status;
    }
  }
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
    std::fprintf(stderr, "romforge: %s found in %s, %s read from %s size\n",
                 Count_Of(From_List, "image", "images").c_str(),
                 Shown_Text(Stella_File).c_str(), std::to_string(From_Size).c_str(),
                 From_Size == 1 ? "its" : "their");
  }
  Out.Write_Out();
  return Status;
}

// Standard error's lines of a run, made only where there is one to tell: most
// runs tell none, and a report's room is a large piece of memory to take.
class Told_Lines {
 public:
  Report_Text& Lines() {
    if (!Made) {
      Made.emplace(stderr);
    }
    return *Made;
  }
  void Write_Out() {
    if (Made) {
      Made->Write_Out();
    }
  }

 private:
  std::optional<Report_Text> Made;
};

int Import(const char* File, Report_Text& Out, Told_Lines& Said, Progress& At) {
  At.Set(File, "read", File);
  const Closed_At_End List_File{Open_Stella_File(File)};
  const std::string Name = Shown_Text(File);
  const std::string_view Eol = Native_Line_End();
  // Each record is printed as it is read: a list of any length takes no more
  // memory than its bytes and the names of its property files.
  Stella_Reader Reader(List_File.File);
  Stella_Record Stella;
  Stella_Problem Problem{};
  std::string Image_Name;
  Stella_Import Made;
  Written_Files Property_Files;
  std::vector<unsigned long> Lines;  // of the records printed, by their place
  bool Clean = true;
  At.Set(File, "import", File, &At.Record_Line);
  for (;;) {
    const Stella_Reader::Result Got = Reader.Next(Stella, Problem);
    if (Got == Stella_Reader::End) {
      break;
    }
    if (Got == Stella_Reader::Problem) {
      Add_Report_Line(Said.Lines(), Name, Problem.Line, 0, "error",
                      Stella_Problem_Words(Problem.What));
      Clean = false;
      continue;
    }
    const unsigned long Line = At.Record_Line = Stella.Line;
    // Named as Stella's audit of ROMs names an image: its cartridge name.
    Image_Name.assign(Stella.Value(Stella_Key::Name)).append(".bin");
    From_Stella_Record(Stella, Image_Name, Made);
    if (!Made.Why.empty()) {
      Add_List_Line(Said.Lines(), Name, Line, Made.Refused_Key, " ",
                    Quoted{Made.Refused_Value}, " ", Made.Why, ": no record");
      continue;
    }
    // A record is known by its place: two may share a line.
    const std::string_view Base = Base_Name(Image_Name);
    const unsigned long First = Property_Files.First_Writer(Base, Lines.size() + 1);
    if (First != Lines.size() + 1) {
      Add_List_Line(Said.Lines(), Name, Line, Quoted{Image_Name},
                    " would write the property file ",
                    Quoted{std::string(Base) + ".VCS"}, " of the record at line ",
                    static_cast<unsigned long long>(Lines[First - 1]), ": no record");
      continue;
    }
    Lines.push_back(Line);
    Add_Record_Text(Made.Comment, Made.Record, Eol, Out);
  }
  Said.Write_Out();
  Out.Write_Out();
  if (Reader.Read_Failed()) {
    End_On_Read_Error(File);
  }
  return Clean ? 0 : 1;
}

}  // namespace

int Scan_Folder(const char* Stella_File) {
  // Standard output is records, to be appended to the database.
  Fatal_To_Standard_Error();
  Progress At;
  Cart_Database romforge_cfg;  // its line is told, should memory run out
  try {
    return Scan(Stella_File, romforge_cfg, At);
  } catch (const std::bad_alloc&) {
    End_Without_Memory(At);
  }
}

int Import_Stella_List(const char* File) {
  Fatal_To_Standard_Error();
  Progress At;
  // Records go out whole, a piece of the list at a time: where memory runs
  // out, those made so far go out too, and no record is cut.
  Report_Text Out(stdout);
  Told_Lines Said;
  try {
    return Import(File, Out, Said, At);
  } catch (const std::bad_alloc&) {
    Out.Write_Out();
    Said.Write_Out();
    End_Without_Memory(At);
  }
}

void Tell_Image_Type(std::string_view Image_Field) {
  std::vector<Folder_Entry> Entries;
  if (!Folder_Entries(Entries)) {
    return;
  }
  Folder_Images In_Folder(Entries);
  const std::string* Name = In_Folder.Find(Image_Field);
  Image_Reader Reader;
  if (Name == nullptr || Reader.Read(Name->c_str()) != Image_Reader::Whole) {
    return;
  }
  const Type_Guess Guess = Guess_Type(Reader.Bytes());
  std::fflush(stdout);
  std::fprintf(stderr,
               "romforge: the image %s is %zu bytes%s; the property file has the "
               "default type %s\n",
               Quoted_Text(*Name).c_str(), Reader.Bytes().size(), Guess.How.c_str(),
               Fields[Cartridge_Type].Default);
}
