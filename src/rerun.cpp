#include "rerun.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "ending.h"
#include "judges.h"
#include "names.h"
#include "platform.h"
#include "proentry.h"
#include "profile.h"
#include "report.h"
#include "romimage.h"
#include "stellalist.h"
#include "vcsfile.h"
#include "written.h"

namespace {

enum class Outcome { Created, Replaced, Unchanged, Kept, Not_Written, Count };

// What a rerun did, or would do, with one property file.
struct Done_With_File {
  Outcome Done = Outcome::Created;
  std::string Why;        // where the line says why: "it could not be read to compare"
  bool Compared = false;  // the old text was read, and differs
};

// What a kind of file gives one record: its text, or why none is written, and
// where a file is there to be replaced, why and what that changes.
struct File_Text {
  std::string Text;
  std::string Not_Written;  // why the file is not to be written; empty where it is
  std::string Replaced;     // what the line of a replacement adds, where anything
  std::string Changes;      // the lines under a replacement
};

// A kind of file the reruns write beside each image: .VCS files or Stella's
// per-ROM files. The one loop of the reruns asks it for each file's name, text
// and change lines, and tells it which it writes.
class File_Kind {
 public:
  File_Kind(std::string_view File, std::string_view Files, size_t Largest)
      : File(File), Files(Files), Largest(Largest) {}
  virtual ~File_Kind() = default;
  File_Kind(const File_Kind&) = delete;
  File_Kind& operator=(const File_Kind&) = delete;

  // The name of Record's file, whose image the folder holds as Image.
  virtual std::string Name_Of(const ConfigDataStruct& Record,
                              const std::string& Image) const = 0;
  // Record's file, where Old is the file there now, read Largest bytes at most
  // and one more.
  virtual void Text_Of(const ConfigDataStruct& Record, const std::string& Image,
                       std::optional<std::string_view> Old, File_Text& Made) = 0;
  // Tells on standard error what the file Name of the record at Line, written or
  // to be written as Text_Of last made it, leaves out of the record.
  virtual void Tell_Written(unsigned long, const std::string&) {}

  const std::string_view File;   // as a line names one: "VCS file"
  const std::string_view Files;  // as the summary names them
  const size_t Largest;
};

// The lines of Text, each less its CR, one at a time.
template <typename Each_Line>
void For_Each_Line(std::string_view Text, Each_Line Each) {
  for (size_t Start = 0; Start < Text.size();) {
    size_t End = Text.find('\n', Start);
    End = End == std::string_view::npos ? Text.size() : End;
    std::string_view Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') {
      Line.remove_suffix(1);
    }
    Each(Line);
    Start = End + 1;
  }
}

// The field whose value Line gives, "KEY = VALUE", and the value; false for
// any other line.
bool Field_Line(std::string_view Line, size_t& Index, std::string_view& Value) {
  for (Index = 0; Index < Field_Count; ++Index) {
    std::string_view Key = Fields[Index].Key;
    if (Line.size() >= Key.size() + 3 && Line.substr(0, Key.size()) == Key &&
        Line.substr(Key.size(), 3) == " = ") {
      Value = Line.substr(Key.size() + 3);
      return true;
    }
  }
  return false;
}

// Why the permissions stop a write of File, or nothing where they let it through.
std::string_view Permission_Stops(const char* File) {
  switch (Permission_To_Write(File)) {
    case Write_Permission::Allowed:
      break;
    case Write_Permission::Denied_File:
      return "it may not be written";
    case Write_Permission::Denied_Folder:
      return "the folder may not be written";
    case Write_Permission::Denied_Sticky_Folder:
      return "it is another user's, and the folder's sticky bit lets only them replace it";
  }
  return {};
}

// What became of a file whose write, meant to do Done, ended in Result.
Done_With_File Done_By_Write(Write_Result Result, const Done_With_File& Done) {
  switch (Result) {
    case Write_Result::Written:
      return Done;
    case Write_Result::Exists:
      // Only a create meets a file that is there: it keeps it.
      return {Outcome::Kept, {}, false};
    case Write_Result::Open_Failed:
      return {Outcome::Not_Written, "it could not be opened for writing", false};
    case Write_Result::Write_Failed:
      break;
  }
  return {Outcome::Not_Written, "it could not be written whole", false};
}

// Does with the file Name of Record, whose image the folder holds as Image,
// what a rerun does, its text and what a replacement changes from Kind into
// Made; Old gets the old text where it is read, and Notes what the write noted.
Done_With_File Rerun_One(const std::string& Name, File_Kind& Kind,
                         const ConfigDataStruct& Record, const std::string& Image,
                         Rerun How, std::string& Old, File_Text& Made,
                         Write_Notes& Notes) {
  const char* File = Name.c_str();
  Done_With_File Done;
  if (Is_Device_Name(File)) {
    return {Outcome::Not_Written, "Windows keeps its name for a device", false};
  }
  auto Made_From = [&](std::optional<std::string_view> Old_Text) {
    Made = File_Text();
    Kind.Text_Of(Record, Image, Old_Text, Made);
    return Made.Not_Written.empty();
  };
  if (How == Rerun::New) {
    if (!Made_From(std::nullopt)) {
      return {Outcome::Not_Written, Made.Not_Written, false};
    }
    // New keeps a file that is there whatever the permissions, so the create
    // itself tells whether one is, and only its failure asks them why.
    Write_Result Result = Write_New_File(File, Made.Text, Notes);
    std::string_view Why =
        Result == Write_Result::Open_Failed ? Permission_Stops(File) : "";
    return Why.empty() ? Done_By_Write(Result, Done)
                       : Done_With_File{Outcome::Not_Written, std::string(Why), false};
  }
  const Read_Result Read = Read_Regular_File(File, Kind.Largest, Old);
  if (Read == Read_Result::Directory) {
    return {Outcome::Not_Written, "it is a folder", false};
  }
  if (Read == Read_Result::Device) {
    return {Outcome::Not_Written, "it is a device", false};
  }
  if (!Made_From(Read == Read_Result::Read ? std::optional<std::string_view>(Old)
                                           : std::nullopt)) {
    return {Outcome::Not_Written, Made.Not_Written, false};
  }
  switch (Read) {
    case Read_Result::Read:
      if (Old == Made.Text) {
        return {Outcome::Unchanged, {}, false};
      }
      Done = {Outcome::Replaced, Made.Replaced, true};
      break;
    case Read_Result::Not_Regular:
      Done = {Outcome::Replaced,
              "it is not a regular file, so it is not read to compare", false};
      break;
    case Read_Result::Unreadable:
      Done = {Outcome::Replaced, "it could not be read to compare", false};
      break;
    case Read_Result::Missing:
    case Read_Result::Directory:
    case Read_Result::Device:
      break;
  }
  // Told alike before a dry run and an update: what the permissions stop.
  std::string_view Why = Permission_Stops(File);
  if (!Why.empty()) {
    return {Outcome::Not_Written, std::string(Why), false};
  }
  if (How == Rerun::Dry_Run) {
    return Done;
  }
  return Done_By_Write(Done.Done == Outcome::Created
                           ? Write_New_File(File, Made.Text, Notes)
                           : Replace_File(File, Made.Text, Notes),
                       Done);
}

// A value as a change line shows it: a space that is all the change shows only
// between quotes.
std::string Shown_Value(std::string_view Value) {
  return !Value.empty() && (Value.front() == ' ' || Value.back() == ' ')
             ? Quoted_Text(Value)
             : Shown_Text(Value);
}

// Adds the line "  KEY: OLD -> NEW", a value not there "(none)".
void Add_Change_Line(std::string& Lines, std::string_view Key,
                     std::optional<std::string_view> Old,
                     std::optional<std::string_view> New) {
  Lines.append("  ").append(Key).append(": ");
  Lines.append(Old ? Shown_Value(*Old) : "(none)").append(" -> ");
  Lines.append(New ? Shown_Value(*New) : "(none)").append("\n");
}

// The property files (.VCS) of the records.
class VCS_Files final : public File_Kind {
 public:
  VCS_Files() : File_Kind("VCS file", "VCS files", Largest_Property_File) {}

  std::string Name_Of(const ConfigDataStruct& Record,
                      const std::string&) const override {
    return Property_File_Name(Base_Name(Record.Cart_Image));
  }
  void Text_Of(const ConfigDataStruct& Record, const std::string&,
               std::optional<std::string_view> Old, File_Text& Made) override {
    Dos_Text Text;
    VCS_File_Text(Record, Text);
    Made.Text.assign(Text.Bytes());
    if (Old && *Old != Made.Text) {
      Made.Changes = Changes_Between(*Old, Made.Text);
    }
  }
};

// Stella's per-ROM files (.pro) of the records' images, each begun from the
// file there where it is the image's, else from List's entry, else from
// Stella's defaults.
class Pro_Files final : public File_Kind {
 public:
  Pro_Files(const char* Database, const Stella_Lookup* List)
      : File_Kind(".pro file", ".pro files", Largest_Pro_File),
        Database(Database),
        List(List) {}

  std::string Name_Of(const ConfigDataStruct&,
                      const std::string& Image) const override {
    return Pro_File_Name(Image);
  }
  void Text_Of(const ConfigDataStruct& Record, const std::string& Image,
               std::optional<std::string_view> Old, File_Text& Made) override {
    Mapping = Pro_Mapping();
    switch (Reader.Read(Image.c_str())) {
      case Image_Reader::Whole:
        break;
      case Image_Reader::Too_Large:
        Made.Not_Written = "its image is larger than " + Size_Words(Largest_Image) +
                           ", so not a cartridge image";
        return;
      case Image_Reader::Device:
        Made.Not_Written = "its image names a device of the system, not a file";
        return;
      case Image_Reader::Failed:
        Made.Not_Written = std::string("its image cannot be read (") +
                           std::strerror(Reader.Error()) + ")";
        return;
    }
    Pro_File Pro = Make_Pro_File(Record, Reader.Bytes(), Old, List);
    if (Pro.Old == Old_Pro::Not_A_Record) {
      Made.Not_Written =
          "it " + Pro.Why +
          ": not a Stella properties record, which romforge never replaces";
      return;
    }
    Made.Text = std::move(Pro.Text);
    if (Pro.Old == Old_Pro::Other_Image) {
      Made.Replaced =
          "its Cart.MD5 " + Quoted_Text(Pro.Other_Md5) + " is another image's";
    }
    if (Old && *Old != Made.Text) {
      for (const Pro_Change& Change : Pro.Changes) {
        Add_Change_Line(Made.Changes, Change.Key, Change.Old, Change.New);
      }
    }
    Mapping = std::move(Pro.Mapping);
  }
  void Tell_Written(unsigned long Line, const std::string& Name) override {
    const bool Tell_Display = Mapping.Loses_Display_Or_Timer && !Display_Told;
    if (Mapping.Notes.empty() && !Tell_Display) {
      return;
    }
    std::fflush(stdout);
    Report_Text Said(stderr);
    for (const Pro_Note& Note : Mapping.Notes) {
      Add_Report_Line(Said, Database, Line, 0, "warning", Quoted{Name}, ": ",
                      Pro_Note_Words(Note));
    }
    if (Tell_Display) {
      Said.Add("romforge: ");
      Said.Add(Lost_Display_Words());
      Said.Add('\n');
      Display_Told = true;  // once in a run
    }
    Said.Write_Out();
  }

 private:
  const char* Database;
  const Stella_Lookup* List;  // nullptr for none
  Image_Reader Reader;
  Pro_Mapping Mapping;  // of the file Text_Of made last
  bool Display_Told = false;
};

// Tells on standard error why the record of Problem is passed over, as the
// check tells it: the check's errors of the line where the walk met it, with
// their columns, causes and guesses at the slip, or, where the line is gone or
// the check finds none there, the problem as the check tells it. Judged is the
// check's own count of property files.
void Tell_Passed_Over(const Record_Problem& Problem, const Placement* Line,
                      Written_Files& Judged, Check_Report& Told) {
  std::fflush(stdout);
  const unsigned long Errors_Before = Told.Error_Count();
  if (Line != nullptr) {
    Judge_Placed_Line(*Line, Judged, Told);
  }
  if (Told.Error_Count() == Errors_Before) {
    Told.Error(Problem);
  }
  Told.Write_Out();
}

// The summary's count of the records without their image, and where none has
// its image, what writes them: -a, unless a record passed over for an error of
// the database would stop it.
void Tell_Without_Image(unsigned long Without_Image, unsigned long Records,
                        unsigned long Passed_Over) {
  if (Without_Image == 0) {
    return;
  }
  std::printf(Without_Image == 1 ? ", %lu record has no image in this folder"
                                 : ", %lu records have no image in this folder",
              Without_Image);
  if (Without_Image == Records) {
    std::printf(Passed_Over > 0 ? ": romforge --check tells what stops romforge -a"
                                : ": romforge -a writes them all");
  }
}

}  // namespace

std::string Changes_Between(std::string_view Old, std::string_view New) {
  if (Old.size() > Largest_Property_File) {
    return "  it is larger than 64 KiB, so it is not romforge's text: its values are "
           "not compared\n";
  }
  // Each key's value where the old text first gives it, and how often it does.
  std::string_view Old_Values[Field_Count];
  unsigned long Times[Field_Count] = {};
  For_Each_Line(Old, [&](std::string_view Line) {
    size_t Index;
    std::string_view Value;
    if (Field_Line(Line, Index, Value) && Times[Index]++ == 0) {
      Old_Values[Index] = Value;
    }
  });
  // The old values, to tell whether the rest of the old text is romforge's.
  ConfigDataStruct Old_Record;
  bool Romforge_Text = true;
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    const std::string_view Value = Old_Values[Index];
    Romforge_Text = Times[Index] == 1 && Value.find('\0') == std::string_view::npos &&
                    Put_Field(Old_Record, Index, Value);
    if (!Romforge_Text) {
      break;
    }
  }
  std::string Changes;
  // The keys in the order the property file has them.
  For_Each_Line(New, [&](std::string_view Line) {
    size_t Index;
    std::string_view New_Value;
    if (!Field_Line(Line, Index, New_Value)) {
      return;
    }
    std::string_view Key = Fields[Index].Key;
    if (Times[Index] == 0 || Old_Values[Index] != New_Value) {
      Add_Change_Line(Changes, Key,
                      Times[Index] == 0
                          ? std::nullopt
                          : std::optional<std::string_view>(Old_Values[Index]),
                      New_Value);
    }
    if (Times[Index] > 1) {
      Changes += "  its key ";
      Changes += Key;
      Changes += " stands ";
      Changes += std::to_string(Times[Index]);
      Changes += " times\n";
    }
  });
  if (Romforge_Text) {
    Dos_Text Text;
    VCS_File_Text(Old_Record, Text);
    Romforge_Text = Text.Bytes() == Old;
  }
  if (!Romforge_Text) {
    Changes +=
        "  its other lines are not romforge's text: edited by hand, or of another "
        "program\n";
  }
  return Changes;
}

namespace {

// The rerun How of the files of Kind; Clean where what was read before, Stella's
// list, had no problem.
int Rerun_All(ConfigDataStruct& ConfigData, Rerun How, File_Kind& Kind, bool Clean,
              Cart_Database& romforge_cfg, std::string& File_Name) {
  {
    if (!Open_Database(romforge_cfg)) {
      return End_On_Missing_Database(stdout, romforge_cfg.Name);
    }
    std::vector<Folder_Entry> Entries;
    if (!Folder_Entries(Entries)) {
      std::fputs("romforge: the current folder cannot be listed\n", stderr);
      return 1;
    }
    const Folder_Images Images(Entries);
    Entries = std::vector<Folder_Entry>();
    Record_Walk Walk(romforge_cfg, Record_Walk::In_Step);
    Written_Files Written;
    const auto Told = std::make_unique<Check_Report>(romforge_cfg.Name, stderr, true);
    Written_Files Judged;
    unsigned long Count[static_cast<int>(Outcome::Count)] = {};  // of each outcome
    unsigned long Records = 0;
    unsigned long Without_Image = 0;
    unsigned long Left_Out = 0;
    unsigned long Passed_Over = 0;
    Record_Problem Problem;
    Record_Walk::Result Got;
    std::string Old;
    File_Text Made;
    const bool Dry = How == Rerun::Dry_Run;
    while ((Got = Walk.Next(ConfigData, Problem)) != Record_Walk::End) {
      File_Name.clear();
      if (Got == Record_Walk::Problem) {
        // What cannot be read on ends the run; a record's problem passes it over.
        if (Problem.Kind == Read_Error || Problem.Kind == Nul_Byte_Met) {
          return End_On_Problem(stdout, romforge_cfg.Name, Problem);
        }
        Tell_Passed_Over(Problem, Walk.Problem_Line(), Judged, *Told);
        ++Passed_Over;
        continue;
      }
      ++Records;
      const std::string* Image = Images.Find(ConfigData.Cart_Image);
      if (Image == nullptr) {
        ++Without_Image;
        continue;
      }
      const unsigned long Record_Line = Walk.Record_Line();
      File_Name = Kind.Name_Of(ConfigData, *Image);
      unsigned long First_Line = Written.First_Writer(File_Name, Record_Line);
      if (First_Line != Record_Line) {
        // Written over, one record's file would become another's in silence.
        Tell_Same_File(romforge_cfg.Name, Record_Line, First_Line, File_Name);
        ++Left_Out;
        continue;
      }
      Write_Notes Notes;
      Done_With_File Done =
          Rerun_One(File_Name, Kind, ConfigData, *Image, How, Old, Made, Notes);
      ++Count[static_cast<int>(Done.Done)];
      static const char* const Done_Texts[2][static_cast<int>(Outcome::Count)] = {
          {"was created", "was replaced", "", "", "could not be written"},
          {"would be created", "would be replaced", "", "", "could not be written"}};
      if (Done.Done == Outcome::Unchanged || Done.Done == Outcome::Kept) {
        continue;  // only counted
      }
      const std::string Shown_Name = Shown_Text(File_Name);
      std::printf("\n%.*s '%s' %s%s%s.\n", static_cast<int>(Kind.File.size()),
                  Kind.File.data(), Shown_Name.c_str(),
                  Done_Texts[Dry ? 1 : 0][static_cast<int>(Done.Done)],
                  Done.Why.empty() ? "" : ": ", Done.Why.c_str());
      if (Done.Compared) {
        std::fputs(Made.Changes.c_str(), stdout);
      }
      if (Done.Done == Outcome::Not_Written) {
        Tell_Not_Written(romforge_cfg.Name, Record_Line, File_Name, Done.Why);
        Tell_Write_Notes(File_Name, Notes);
      } else {
        Kind.Tell_Written(Record_Line, File_Name);
      }
    }
    unsigned long Created = Count[static_cast<int>(Outcome::Created)];
    unsigned long Replaced = Count[static_cast<int>(Outcome::Replaced)];
    unsigned long Unchanged = Count[static_cast<int>(Outcome::Unchanged)];
    unsigned long Not_Written = Count[static_cast<int>(Outcome::Not_Written)];
    const int Files = static_cast<int>(Kind.Files.size());
    switch (How) {
      case Rerun::New:
        std::printf("\n%.*s: %lu created, %lu kept", Files, Kind.Files.data(), Created,
                    Count[static_cast<int>(Outcome::Kept)]);
        break;
      case Rerun::Update:
        std::printf("\n%.*s: %lu created, %lu replaced, %lu unchanged", Files,
                    Kind.Files.data(), Created, Replaced, Unchanged);
        break;
      case Rerun::Dry_Run:
        std::printf("\n%.*s: %lu to create, %lu to replace, %lu unchanged", Files,
                    Kind.Files.data(), Created, Replaced, Unchanged);
        break;
    }
    if (Not_Written > 0) {
      std::printf(", %lu could not be written", Not_Written);
    }
    if (Left_Out > 0) {
      std::printf(", %lu left out as an earlier record writes the same file", Left_Out);
    }
    if (Passed_Over > 0) {
      std::printf(", %lu passed over for an error of the database", Passed_Over);
    }
    Tell_Without_Image(Without_Image, Records, Passed_Over);
    std::printf(Dry ? "; nothing was written.\n" : ".\n");
    return Not_Written + Left_Out + Passed_Over > 0 || !Clean ? 1 : 0;
  }
}

// The rerun How of the .VCS files, or where List is given, of the .pro files,
// each begun from List's entry of its image where LIST names a list.
int Rerun_Files(ConfigDataStruct& ConfigData, Rerun How, const char* List) {
  Cart_Database romforge_cfg;
  std::string File_Name;  // the file at hand, for a lack of memory
  Progress At;
  At.Line = &romforge_cfg.Line_Number;
  At.File = &File_Name;
  if (!Hold_Memory_For_The_End()) {
    return End_Without_Memory(stdout, At);
  }
  try {
    if (List == nullptr) {
      VCS_Files Kind;
      return Rerun_All(ConfigData, How, Kind, true, romforge_cfg, File_Name);
    }
    Stella_Lookup Lookup;
    List_Read Read = List_Read::Clean;
    if (List[0] != '\0') {
      At.Set(List, "read", List);
      Read = Read_List(List, Lookup);
      if (Not_Read(Read)) {
        return End_On_Unread_List(List, Read);
      }
      At.Set(Database_Name, nullptr, Database_Name, &romforge_cfg.Line_Number);
    }
    Pro_Files Kind(romforge_cfg.Name, List[0] != '\0' ? &Lookup : nullptr);
    return Rerun_All(ConfigData, How, Kind, Read == List_Read::Clean, romforge_cfg,
                     File_Name);
  } catch (const std::bad_alloc&) {
    return End_Without_Memory(stdout, At);
  }
}

}  // namespace

int Rerun_All_VCS_Files(ConfigDataStruct& ConfigData, Rerun How) {
  return Rerun_Files(ConfigData, How, nullptr);
}

int Rerun_All_Pro_Files(ConfigDataStruct& ConfigData, Rerun How, const char* List) {
  return Rerun_Files(ConfigData, How, List);
}
