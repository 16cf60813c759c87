#include "rerun.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "ending.h"
#include "fatal.h"
#include "names.h"
#include "platform.h"
#include "vcsfile.h"
#include "written.h"

namespace {

enum class Outcome { Created, Replaced, Unchanged, Kept, Not_Written, Count };

// What a rerun did, or would do, with one property file.
struct Done_With_File {
  Outcome Done = Outcome::Created;
  std::string_view Why;   // where the line says why: "it could not be read to compare"
  bool Compared = false;  // the old text was read, and differs
};

// The value of Key in the property file Text: what follows "KEY = " on the first
// line that begins so, less its CR; false where no line does.
bool Value_In(std::string_view Text, std::string_view Key, std::string_view& Value) {
  for (size_t Start = 0; Start < Text.size();) {
    size_t End = Text.find('\n', Start);
    End = End == std::string_view::npos ? Text.size() : End;
    std::string_view Line = Text.substr(Start, End - Start);
    if (!Line.empty() && Line.back() == '\r') {
      Line.remove_suffix(1);
    }
    if (Line.size() >= Key.size() + 3 && Line.substr(0, Key.size()) == Key &&
        Line.substr(Key.size(), 3) == " = ") {
      Value = Line.substr(Key.size() + 3);
      return true;
    }
    Start = End + 1;
  }
  return false;
}

// Does with the property file Name, whose text is Text, what a rerun does;
// Old gets the old text where it is read.
Done_With_File Rerun_One(const std::string& Name, std::string_view Text, Rerun How,
                         std::string& Old) {
  const char* File = Name.c_str();
  Done_With_File Done;
  if (Is_Device_Name(File)) {
    return {Outcome::Not_Written, "Windows keeps its name for a device", false};
  }
  if (How != Rerun::New) {
    switch (Read_Regular_File(File, Text.size(), Old)) {
      case Read_Result::Missing:
        break;
      case Read_Result::Read:
        if (Old == Text) {
          return {Outcome::Unchanged, {}, false};
        }
        Done = {Outcome::Replaced, {}, true};
        break;
      case Read_Result::Directory:
        return {Outcome::Not_Written, "it is a folder", false};
      case Read_Result::Device:
        return {Outcome::Not_Written, "it is a device", false};
      case Read_Result::Not_Regular:
        Done = {Outcome::Replaced,
                "it is not a regular file, so it is not read to compare", false};
        break;
      case Read_Result::Unreadable:
        Done = {Outcome::Replaced, "it could not be read to compare", false};
        break;
    }
  }
  // Told alike before a dry run and an update: what the permissions stop. New
  // keeps a file that is there, writable or not.
  switch (Permission_To_Write(File)) {
    case Write_Permission::Allowed:
      break;
    case Write_Permission::Denied_File:
      if (How == Rerun::New) {
        break;
      }
      return {Outcome::Not_Written, "it may not be written", false};
    case Write_Permission::Denied_Folder:
      return {Outcome::Not_Written, "the folder may not be written", false};
  }
  if (How == Rerun::Dry_Run) {
    return Done;
  }
  Write_Result Result = Done.Done == Outcome::Created ? Write_New_File(File, Text)
                                                      : Replace_File(File, Text);
  switch (Result) {
    case Write_Result::Written:
      return Done;
    case Write_Result::Exists:
      // Only New creates where a file is there: it keeps it.
      return {Outcome::Kept, {}, false};
    case Write_Result::Open_Failed:
      return {Outcome::Not_Written, "it could not be opened for writing", false};
    case Write_Result::Write_Failed:
      break;
  }
  return {Outcome::Not_Written, "it could not be written whole", false};
}

// The entries of the current folder, where the records' images are looked
// for. Ends the run where the folder cannot be listed.
std::vector<Folder_Entry> Entries_Here() {
  std::vector<Folder_Entry> Entries;
  if (!Folder_Entries(Entries)) {
    std::fputs("romforge: the current folder cannot be listed\n", stderr);
    Exit_Program(1);
  }
  return Entries;
}

// The summary's count of the records without their image.
void Tell_Without_Image(unsigned long Without_Image, unsigned long Records) {
  if (Without_Image == 0) {
    return;
  }
  std::printf(Without_Image == 1 ? ", %lu record has no image in this folder"
                                 : ", %lu records have no image in this folder",
              Without_Image);
  if (Without_Image == Records) {
    std::printf(": romforge -a writes them all");
  }
}

}  // namespace

std::string Changes_Between(std::string_view Old, std::string_view New) {
  std::string Changes;
  // The old values, to tell whether the rest of the old text is romforge's.
  ConfigDataStruct Old_Record;
  bool Romforge_Text = true;
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    std::string_view Value;
    Romforge_Text = Romforge_Text && Value_In(Old, Fields[Index].Key, Value) &&
                    Value.find('\0') == std::string_view::npos &&
                    Put_Field(Old_Record, Index, Value);
  }
  // The keys in the order the property file has them.
  for (size_t Start = 0; Start < New.size();) {
    size_t End = New.find('\n', Start);
    End = End == std::string_view::npos ? New.size() : End;
    std::string_view Line = New.substr(Start, End - Start);
    size_t Equals = Line.find(" = ");
    std::string_view Key = Line.substr(0, Equals);
    std::string_view New_Value;
    if (!Line.empty() && Line[0] != '#' && Equals != std::string_view::npos &&
        Value_In(New, Key, New_Value)) {
      std::string_view Old_Value;
      bool Was_There = Value_In(Old, Key, Old_Value);
      if (!Was_There || Old_Value != New_Value) {
        Changes += "  ";
        Changes += Key;
        Changes += ": ";
        Changes += Was_There ? Shown_Text(Old_Value) : "(none)";
        Changes += " -> ";
        Changes += Shown_Text(New_Value);
        Changes += '\n';
      }
    }
    Start = End + 1;
  }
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

int Rerun_All_VCS_Files(ConfigDataStruct& ConfigData, Rerun How) {
  Cart_Database romforge_cfg;
  std::string VcsFilename;  // the file at hand, for a lack of memory
  try {
    if (!Open_Database(romforge_cfg)) {
      End_On_Missing_Database(romforge_cfg.Name);
    }
    const Folder_Images Images(Entries_Here());
    Record_Walk Walk(romforge_cfg, Record_Walk::In_Step);
    Written_Files Written;
    unsigned long Count[static_cast<int>(Outcome::Count)] = {};  // of each outcome
    unsigned long Records = 0;
    unsigned long Without_Image = 0;
    unsigned long Left_Out = 0;
    unsigned long Passed_Over = 0;
    Record_Problem Problem;
    Record_Walk::Result Got;
    std::string Old;
    const bool Dry = How == Rerun::Dry_Run;
    while ((Got = Walk.Next(ConfigData, Problem)) != Record_Walk::End) {
      VcsFilename.clear();
      if (Got == Record_Walk::Problem) {
        // What cannot be read on ends the run; a record's problem passes it over.
        if (Problem.Kind == Read_Error || Problem.Kind == Nul_Byte_Met) {
          End_On_Problem(romforge_cfg.Name, Problem);
        }
        Tell_Problem(romforge_cfg.Name, Problem);
        ++Passed_Over;
        continue;
      }
      ++Records;
      if (Images.Find(ConfigData.Cart_Image) == nullptr) {
        ++Without_Image;
        continue;
      }
      const unsigned long Record_Line = Walk.Record_Line();
      const std::string BinFileName(Base_Name(ConfigData.Cart_Image));
      VcsFilename = Property_File_Name(BinFileName);
      unsigned long First_Line = Written.First_Writer(BinFileName, Record_Line);
      if (First_Line != Record_Line) {
        // Written over, one record's file would become another's in silence.
        Tell_Same_File(romforge_cfg.Name, Record_Line, First_Line, VcsFilename);
        ++Left_Out;
        continue;
      }
      Dos_Text Text;
      VCS_File_Text(ConfigData, Text);
      Done_With_File Done = Rerun_One(VcsFilename, Text.Bytes(), How, Old);
      ++Count[static_cast<int>(Done.Done)];
      static const char* const Done_Texts[2][static_cast<int>(Outcome::Count)] = {
          {"was created", "was replaced", "", "", "could not be written"},
          {"would be created", "would be replaced", "", "", "could not be written"}};
      if (Done.Done == Outcome::Unchanged || Done.Done == Outcome::Kept) {
        continue;  // only counted
      }
      const std::string Shown_Name = Shown_Text(VcsFilename);
      std::printf("\nVCS file '%s' %s%s%.*s.\n", Shown_Name.c_str(),
                  Done_Texts[Dry ? 1 : 0][static_cast<int>(Done.Done)],
                  Done.Why.empty() ? "" : ": ", static_cast<int>(Done.Why.size()),
                  Done.Why.data());
      if (Done.Compared) {
        std::fputs(Changes_Between(Old, Text.Bytes()).c_str(), stdout);
      }
      if (Done.Done == Outcome::Not_Written) {
        Tell_Not_Written(romforge_cfg.Name, Record_Line, VcsFilename, Done.Why);
      }
    }
    unsigned long Created = Count[static_cast<int>(Outcome::Created)];
    unsigned long Replaced = Count[static_cast<int>(Outcome::Replaced)];
    unsigned long Unchanged = Count[static_cast<int>(Outcome::Unchanged)];
    unsigned long Not_Written = Count[static_cast<int>(Outcome::Not_Written)];
    switch (How) {
      case Rerun::New:
        std::printf("\nVCS files: %lu created, %lu kept", Created,
                    Count[static_cast<int>(Outcome::Kept)]);
        break;
      case Rerun::Update:
        std::printf("\nVCS files: %lu created, %lu replaced, %lu unchanged", Created,
                    Replaced, Unchanged);
        break;
      case Rerun::Dry_Run:
        std::printf("\nVCS files: %lu to create, %lu to replace, %lu unchanged",
                    Created, Replaced, Unchanged);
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
    Tell_Without_Image(Without_Image, Records);
    std::printf(Dry ? "; nothing was written.\n" : ".\n");
    return Not_Written + Left_Out + Passed_Over > 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    End_Out_Of_Memory(romforge_cfg.Name, romforge_cfg.Line_Number, VcsFilename);
  }
}
