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
#include "report.h"
#include "rerunfiles.h"
#include "stellalist.h"
#include "written.h"

namespace {

enum class Outcome { Created, Replaced, Unchanged, Kept, Not_Written, Count };

// What a rerun did, or would do, with one property file.
struct Done_With_File {
  Outcome Done = Outcome::Created;
  std::string Why;        // where the line says why: "it could not be read to compare"
  bool Compared = false;  // the old text was read, and differs
};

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
  if (Names_A_Device_Here(Name)) {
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

// The rerun How of the files of Kind; Clean where what was read before, Stella's
// list, had no problem.
int Rerun_All(ConfigDataStruct& ConfigData, Rerun How, File_Kind& Kind, bool Clean,
              Cart_Database& romforge_cfg, std::string& File_Name) {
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
      // Its file would name an image the folder does not hold.
      const std::string* Other = Images.Find_Other(ConfigData.Cart_Image);
      if (Other != nullptr) {
        std::printf("\n%s: the folder holds %s\n",
                    Shown_Text(Without_Trailing_Spaces(ConfigData.Cart_Image)).c_str(),
                    Shown_Text(*Other).c_str());
      }
      ++(Other != nullptr ? Other_Extension : Without_Image);
      continue;
    }
    const unsigned long Record_Line = Walk.Record_Line();
    File_Name = Kind.Name_Of(ConfigData, *Image);
    // Windows would open another file by that name, whichever record writes it.
    const std::string Long_Name = Long_Name_Behind(File_Name);
    if (!Long_Name.empty()) {
      Tell_Short_Name(romforge_cfg.Name, Record_Line, File_Name, Long_Name);
      ++Short_Names;
      continue;
    }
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
  return Not_Written + Left_Out + Short_Names + Passed_Over > 0 || !Clean ? 1 : 0;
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
      Read = Read_List(List, Lookup, true);
      if (Is_Unread(Read)) {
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
