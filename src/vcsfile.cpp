#include "vcsfile.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "ending.h"
#include "fatal.h"
#include "platform.h"
#include "version.h"
#include "written.h"

namespace {

constexpr std::string_view Separator =
    "##############################################################################";
constexpr std::string_view Alternate_Turns =
    "# Players alternate turns so let them use the same \"physical\" controller";

// Players who take turns share one physical controller; the emulator's users are
// reminded of that where the record maps both players to the same one.
bool Shares_Controller(const char* First, const char* Second) {
  return std::strcmp(First, Second) == 0 && std::strcmp(First, "None") != 0;
}

}  // namespace

void VCS_File_Text(const ConfigDataStruct& ConfigData, Dos_Text& Out) {
  auto Line = [&Out](std::string_view Text) { Out.Add_Line(Text); };
  auto Value = [&Out, &ConfigData](Field_Index Index) {
    Out.Add(Fields[Index].Key);
    Out.Add(" = ");
    Out.Add_Line(Field_Text(ConfigData, Index));
  };

  Line("Stella96");
  Line("");
  Line(Separator);
  Out.Add("# This file was generated using ROMFORGE.EXE version ");
  Line(Romforge_Version);
  Line(Separator);
  Line("");
  Line(Separator);
  Line("# Game information");
  Line("#");
  Line("#   Cartridge type should be: 2K, 4K, E0, E7, F6, F8, FE,");
  Line("#                             F4SC, F6SC, F8SC or FASC");
  Line("#");
  Line("#   See the Bank Switching document on the Stella 96 home page if you");
  Line("#   don't know what to put for the cartridge type");
  Line("#");
  Line(Separator);
  Value(Cartridge_Name);
  Value(Cartridge_Image);
  Value(Cartridge_Type);
  Line("");

  Line(Separator);
  Line("# Display information");
  Line("#");
  Line("#   Frame rate should be: 10, 15, 20, 30, or 60");
  Line("#   Height should not exceed 200");
  Line("#");
  Line(Separator);
  Value(Display_FrameRate);
  Value(Display_YStart);
  Value(Display_Height);
  Value(Display_XStart);
  Value(Display_Width);
  Line("");

  Line(Separator);
  Line("# Console default settings");
  Line("#");
  Line("#   Difficulty should be: A or B");
  Line("#   Television type should be: Color or Mono");
  Line("#");
  Line(Separator);
  Value(Console_LeftDifficulty);
  Value(Console_RightDifficulty);
  Value(Console_TelevisionType);
  Line("");

  Line(Separator);
  Line("# Controller information");
  Line("#");
  Line("#   Paddles should be: None or the \"physical\" paddle to use (0, 1, 2 or 3)");
  Line("#   Joysticks should be: None or the \"physical\" joystick to use (0 or 1)");
  Line("#");
  Line(Separator);
  if (Shares_Controller(ConfigData.Ctrl_Paddle0, ConfigData.Ctrl_Paddle1)) {
    Line("");
    Line(Alternate_Turns);
  }
  Value(Controller_Paddle0);
  Value(Controller_Paddle1);
  Value(Controller_Paddle2);
  Value(Controller_Paddle3);
  Line("");
  if (Shares_Controller(ConfigData.Ctrl_Joy0, ConfigData.Ctrl_Joy1)) {
    Line(Alternate_Turns);
  }
  Value(Controller_Joystick0);
  Value(Controller_Joystick1);
  Line("");

  Line(Separator);
  Line("#");
  Line("# Timer.Adjustment - allows you to fix the screen jitters in some games");
  Line("#                    it should be some integer value probably less than 64 ");
  Line("#");
  Line(Separator);
  Value(Timer_Adjustment);
}

namespace {

// Ends the run over a file that could not be written.
void Write_Failed(Write_Result Result, const std::string& VcsFilename) {
  switch (Result) {
    case Write_Result::Open_Failed:
      Fatal("Could not open file '%s'.", VcsFilename.c_str());
    case Write_Result::Write_Failed:
      Fatal("Could not write file '%s'.", VcsFilename.c_str());
    case Write_Result::Exists:
    case Write_Result::Written:
      break;
  }
}

// Whether the file Name holds exactly Text; false too when it cannot be read.
bool Holds_Text(const char* Name, std::string_view Text) {
  std::FILE* File = std::fopen(Name, "rb");
  if (File == nullptr) {
    return false;
  }
  // A byte more than Text, to tell a longer file.
  std::string Bytes(Text.size() + 1, '\0');
  size_t Count = std::fread(Bytes.data(), 1, Bytes.size(), File);
  bool Same = Count == Text.size() && std::ferror(File) == 0 &&
              std::string_view(Bytes.data(), Count) == Text;
  std::fclose(File);
  return Same;
}

}  // namespace

void Make_VCS_File(const std::string& BinFilename, const ConfigDataStruct& ConfigData) {
  const std::string VcsFilename = BinFilename + ".VCS";
  Dos_Text Text;
  VCS_File_Text(ConfigData, Text);
  Write_Result Result = Write_New_File(VcsFilename.c_str(), Text.Bytes());
  if (Result == Write_Result::Exists) {
    std::printf("\nVCS file already exists in current directory. Overwrite? (Y-N):");
    int resp = Read_Key();
    if (resp != 'Y' && resp != 'y') {
      Fatal("\nVCS file not created.\n");
    }
    Result = Replace_File(VcsFilename.c_str(), Text.Bytes());
  }
  Write_Failed(Result, VcsFilename);
  std::printf("\nVCS file '%s' was created.\n", VcsFilename.c_str());
}

void Make_All_VCS_Files(ConfigDataStruct& ConfigData) {
  Cart_Database romforge_cfg;
  if (!Open_Database(romforge_cfg)) {
    End_On_Missing_Database(romforge_cfg.Name);
  }
  Record_Walk Walk(romforge_cfg, Record_Walk::As_Batch);
  Record_Problem Problem;
  Record_Walk::Result Got;
  while ((Got = Walk.Next(ConfigData, Problem)) == Record_Walk::Record) {
    Make_VCS_File(std::string(Base_Name(ConfigData.Cart_Image)), ConfigData);
  }
  if (Got == Record_Walk::Problem) {
    End_On_Problem(romforge_cfg.Name, Problem);
  }
  std::printf("\nAll defined VCS files have been generated.");
}

namespace {

enum class Outcome { Created, Replaced, Unchanged, Kept };

// Does with the property file Name, whose text is Text, what a rerun does:
// Update and Dry_Run compare an existing file with its new text, Dry_Run
// touches nothing.
Outcome Rerun_One(const std::string& Name, std::string_view Text, Rerun How) {
  const char* File = Name.c_str();
  if (How == Rerun::Dry_Run) {
    return !Is_Entry(File)          ? Outcome::Created
           : Holds_Text(File, Text) ? Outcome::Unchanged
                                    : Outcome::Replaced;
  }
  Write_Result Result = Write_Result::Exists;
  // A file that is there already is never created, so Update looks first.
  if (How == Rerun::New || !Is_Entry(File)) {
    Result = Write_New_File(File, Text);
    Write_Failed(Result, Name);
  }
  if (Result == Write_Result::Written) {
    return Outcome::Created;
  }
  if (How == Rerun::New) {
    return Outcome::Kept;
  }
  if (Holds_Text(File, Text)) {
    return Outcome::Unchanged;
  }
  Write_Failed(Replace_File(File, Text), Name);
  return Outcome::Replaced;
}

}  // namespace

int Rerun_All_VCS_Files(ConfigDataStruct& ConfigData, Rerun How) {
  Cart_Database romforge_cfg;
  if (!Open_Database(romforge_cfg)) {
    End_On_Missing_Database(romforge_cfg.Name);
  }
  Record_Walk Walk(romforge_cfg, Record_Walk::In_Step);
  Written_Files Written;
  unsigned long Count[4] = {};  // of each outcome
  unsigned long Left_Out = 0;
  unsigned long Passed_Over = 0;
  Record_Problem Problem;
  Record_Walk::Result Got;
  while ((Got = Walk.Next(ConfigData, Problem)) != Record_Walk::End) {
    if (Got == Record_Walk::Problem) {
      // What cannot be read at all ends the run; a record's problem passes it over.
      if (Problem.Kind == Read_Error || Problem.Kind == Nul_Byte_Met) {
        End_On_Problem(romforge_cfg.Name, Problem);
      }
      Tell_Problem(romforge_cfg.Name, Problem);
      ++Passed_Over;
      continue;
    }
    const unsigned long Record_Line = Walk.Record_Line();
    const std::string BinFileName(Base_Name(ConfigData.Cart_Image));
    const std::string VcsFilename = BinFileName + ".VCS";
    unsigned long First_Line = Written.First_Writer(BinFileName, Record_Line);
    if (First_Line != Record_Line) {
      // Written over, one record's file would become another's in silence.
      Tell_Same_File(romforge_cfg.Name, Record_Line, First_Line, VcsFilename);
      ++Left_Out;
      continue;
    }
    Dos_Text Text;
    VCS_File_Text(ConfigData, Text);
    Outcome Done = Rerun_One(VcsFilename, Text.Bytes(), How);
    ++Count[static_cast<int>(Done)];
    static const char* const Done_Texts[2][4] = {
        {"was created", "was replaced", "is unchanged", "is kept as it is"},
        {"would be created", "would be replaced", "is unchanged", ""}};
    std::printf("\nVCS file '%s' %s.\n", VcsFilename.c_str(),
                Done_Texts[How == Rerun::Dry_Run ? 1 : 0][static_cast<int>(Done)]);
  }
  unsigned long Created = Count[static_cast<int>(Outcome::Created)];
  unsigned long Replaced = Count[static_cast<int>(Outcome::Replaced)];
  unsigned long Unchanged = Count[static_cast<int>(Outcome::Unchanged)];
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
      std::printf("\nVCS files: %lu to create, %lu to replace, %lu unchanged", Created,
                  Replaced, Unchanged);
      break;
  }
  if (Left_Out > 0) {
    std::printf(", %lu left out as an earlier record writes the same file", Left_Out);
  }
  if (Passed_Over > 0) {
    std::printf(", %lu passed over for an error of the database", Passed_Over);
  }
  std::printf(How == Rerun::Dry_Run ? "; nothing was written.\n" : ".\n");
  return Left_Out + Passed_Over > 0 ? 1 : 0;
}
