#include "rerun.h"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ending.h"
#include "judges.h"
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

// Does with the property file Name, whose text is Text, what a rerun does;
// Old gets the old text where it is read, and Notes what the write noted.
Done_With_File Rerun_One(const std::string& Name, std::string_view Text, Rerun How,
                         std::string& Old, Write_Notes& Notes) {
  const char* File = Name.c_str();
  Done_With_File Done;
  if (Names_A_Device_Here(Name)) {
    return {Outcome::Not_Written, "Windows keeps its name for a device", false};
  }
  if (How == Rerun::New) {
    // New keeps a file that is there whatever the permissions, so the create
    // itself tells whether one is, and only its failure asks them why.
    Write_Result Result = Write_New_File(File, Text, Notes);
    std::string_view Why =
        Result == Write_Result::Open_Failed ? Permission_Stops(File) : "";
    return Why.empty() ? Done_By_Write(Result, Done)
                       : Done_With_File{Outcome::Not_Written, Why, false};
  }
  switch (Read_Regular_File(File, Largest_Property_File, Old)) {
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
  // Told alike before a dry run and an update: what the permissions stop.
  std::string_view Why = Permission_Stops(File);
  if (!Why.empty()) {
    return {Outcome::Not_Written, Why, false};
  }
  if (How == Rerun::Dry_Run) {
    return Done;
  }
  return Done_By_Write(Done.Done == Outcome::Created ? Write_New_File(File, Text, Notes)
                                                     : Replace_File(File, Text, Notes),
                       Done);
}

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
  // A space that is all the change shows only between quotes.
  auto Shown_Value = [](std::string_view Value) {
    return !Value.empty() && (Value.front() == ' ' || Value.back() == ' ')
               ? Quoted_Text(Value)
               : Shown_Text(Value);
  };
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
      Changes += "  ";
      Changes += Key;
      Changes += ": ";
      Changes += Times[Index] == 0 ? "(none)" : Shown_Value(Old_Values[Index]);
      Changes += " -> ";
      Changes += Shown_Value(New_Value);
      Changes += '\n';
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

int Rerun_All_VCS_Files(ConfigDataStruct& ConfigData, Rerun How) {
  Cart_Database romforge_cfg;
  std::string VcsFilename;  // the file at hand, for a lack of memory
  Progress At;
  At.Line = &romforge_cfg.Line_Number;
  At.File = &VcsFilename;
  if (!Hold_Memory_For_The_End()) {
    return End_Without_Memory(stdout, At);
  }
  try {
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
    unsigned long Other_Extension = 0;  // of an image the folder holds as the other
    unsigned long Left_Out = 0;
    unsigned long Short_Names = 0;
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
          return End_On_Problem(stdout, romforge_cfg.Name, Problem);
        }
        Tell_Passed_Over(Problem, Walk.Problem_Line(), Judged, *Told);
        ++Passed_Over;
        continue;
      }
      ++Records;
      if (Images.Find(ConfigData.Cart_Image) == nullptr) {
        // Its file would name an image the folder does not hold.
        const std::string* Other = Images.Find_Other(ConfigData.Cart_Image);
        if (Other != nullptr) {
          std::printf(
              "\n%s: the folder holds %s\n",
              Shown_Text(Without_Trailing_Spaces(ConfigData.Cart_Image)).c_str(),
              Shown_Text(*Other).c_str());
        }
        ++(Other != nullptr ? Other_Extension : Without_Image);
        continue;
      }
      const unsigned long Record_Line = Walk.Record_Line();
      const std::string BinFileName(Base_Name(ConfigData.Cart_Image));
      VcsFilename = Property_File_Name(BinFileName);
      // Windows would open another file by that name, whichever record writes it.
      const std::string Long_Name = Long_Name_Behind(VcsFilename);
      if (!Long_Name.empty()) {
        Tell_Short_Name(romforge_cfg.Name, Record_Line, VcsFilename, Long_Name);
        ++Short_Names;
        continue;
      }
      unsigned long First_Line = Written.First_Writer(BinFileName, Record_Line);
      if (First_Line != Record_Line) {
        // Written over, one record's file would become another's in silence.
        Tell_Same_File(romforge_cfg.Name, Record_Line, First_Line, VcsFilename);
        ++Left_Out;
        continue;
      }
      Dos_Text Text;
      VCS_File_Text(ConfigData, Text);
      Write_Notes Notes;
      Done_With_File Done = Rerun_One(VcsFilename, Text.Bytes(), How, Old, Notes);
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
        Tell_Write_Notes(VcsFilename, Notes);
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
    if (Short_Names > 0) {
      std::printf(Short_Names == 1 ? ", %lu left out as its property file is Windows' "
                                     "short name of another"
                                   : ", %lu left out as their property files are "
                                     "Windows' short names of others",
                  Short_Names);
    }
    if (Passed_Over > 0) {
      std::printf(", %lu passed over for an error of the database", Passed_Over);
    }
    if (Other_Extension > 0) {
      std::printf(
          Other_Extension == 1
              ? ", %lu record names .bin or .a26 where the folder holds the other"
              : ", %lu records name .bin or .a26 where the folder holds the other",
          Other_Extension);
    }
    Tell_Without_Image(Without_Image, Records, Passed_Over);
    std::printf(Dry ? "; nothing was written.\n" : ".\n");
    return Not_Written + Left_Out + Short_Names + Passed_Over > 0 ? 1 : 0;
  } catch (const std::bad_alloc&) {
    return End_Without_Memory(stdout, At);
  }
}
