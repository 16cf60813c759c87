/*
 * Renders one cartridge record as the text of a Stella property file and puts it on disk, for a
 * single record or for a whole database. The text is built completely in memory first, and only
 * then is a file created or, after a yes at the question, replaced. The outcome travels back in a
 * Made_File, which the caller hands to End_On_Not_Created when its Done is not Created. The batch
 * run walks the database record by record through the same steps and ends at the first file that
 * is not made.
 */
#include "vcsfile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "ending.h"
#include "names.h"
#include "platform.h"
#include "report.h"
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
  // The comparison is of exact text: "0" and "0" share a controller, "0" and "1" do not, and two
  // players both set to "None" have no controller to share.
  return std::strcmp(First, Second) == 0 && std::strcmp(First, "None") != 0;
}

}  // namespace

void VCS_File_Text(const ConfigDataStruct& ConfigData, Dos_Text& Out) {
  auto Line = [&Out](std::string_view Text) { Out.Add_Line(Text); };
  // Key and value are both looked up by the one Index, so a line cannot pair a key with another
  // field's value.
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
  // Only paddles 0 and 1 are compared; equal values in paddles 2 and 3 bring no reminder. The
  // blank line belongs to the reminder here, while the joysticks below already have one before
  // them.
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

Made_File Make_VCS_File(const std::string& BinFilename,
                        const ConfigDataStruct& ConfigData, bool Name_At_Question) {
  // Made starts as Created and Written, so the paths below set only what differs from success.
  Made_File Made;
  Made.Name = Property_File_Name(BinFilename);
  const char* VcsFilename = Made.Name.c_str();
  Dos_Text Text;
  VCS_File_Text(ConfigData, Text);
  // A device is never opened: its name cannot be a file's.
  Made.Result = Names_A_Device_Here(Made.Name)
                    ? Write_Result::Open_Failed
                    : Write_New_File(VcsFilename, Text.Bytes(), Made.Notes);
  // Only an existing file leads to the question. A device name gives Open_Failed, so it skips the
  // question and ends as Not_Written.
  if (Made.Result == Write_Result::Exists) {
    if (Name_At_Question) {
      // The question's own words name no file: in a batch, which one it is.
      std::fflush(stdout);
      const std::string Long_Name = Long_Name_Behind(Made.Name);
      if (Long_Name.empty()) {
        std::fprintf(stderr, "romforge: %s exists\n", Shown_Text(Made.Name).c_str());
      } else {
        const std::string Line = "romforge: " + Shown_Text(Made.Name) + " exists: it" +
                                 std::string(Short_Name_Words) + Shown_Text(Long_Name) +
                                 "\n";
        std::fputs(Line.c_str(), stderr);
      }
    }
    // The prompt has no line end; Read_Key flushes standard output before it waits, which makes it
    // show.
    std::printf("\nVCS file already exists in current directory. Overwrite? (Y-N):");
    int resp = Read_Key();
    // Anything but Y or y refuses: Enter, the end of input (EOF), or an arrow key, which Read_Key
    // gives as 0. Result still says Exists on this path, so callers must look at Done first.
    if (resp != 'Y' && resp != 'y') {
      Made.Done = Made_File::Refused;
      return Made;
    }
    Made.Result = Replace_File(VcsFilename, Text.Bytes(), Made.Notes);
  }
  if (Made.Result != Write_Result::Written) {
    Made.Done = Made_File::Not_Written;
    return Made;
  }
  std::printf("\nVCS file '%s' was created.\n", Shown_Text(Made.Name).c_str());
  return Made;
}

// Call this only when Done is not Created: whatever is not Refused is reported as a failed write.
int End_On_Not_Created(const Made_File& Made) {
  if (Made.Done == Made_File::Refused) {
    return End_With(stdout, "\nVCS file not created.\n");
  }
  return End_On_Write_Failure(Made.Name, Made.Result, Made.Notes);
}

int Make_All_VCS_Files(ConfigDataStruct& ConfigData) {
  Cart_Database romforge_cfg;
  Progress At;
  // At points to the line counter rather than copying it, so the handler below sees the line
  // reached when memory ran out. For that, romforge_cfg must be declared outside the try block.
  At.Line = &romforge_cfg.Line_Number;
  if (!Hold_Memory_For_The_End()) {
    return End_Without_Memory(stdout, At);
  }
  try {
    if (!Open_Database(romforge_cfg)) {
      return End_On_Missing_Database(stdout, romforge_cfg.Name);
    }
    Record_Walk Walk(romforge_cfg, Record_Walk::As_Batch);
    Record_Problem Problem;
    Record_Walk::Result Got = Record_Walk::End;
    // Got outlives the loop because it tells a finished walk from one stopped by a bad record.
    while ((Got = Walk.Next(ConfigData, Problem)) == Record_Walk::Record) {
      const Made_File Made = Make_VCS_File(
          std::string(Base_Name(ConfigData.Cart_Image)), ConfigData, true);
      if (Made.Done != Made_File::Created) {
        // A refusal ends the whole batch: N at the third record's question leaves the first two
        // files in place and the fourth is never tried.
        return End_On_Not_Created(Made);
      }
    }
    if (Got == Record_Walk::Problem) {
      return End_On_Problem(stdout, romforge_cfg.Name, Problem);
    }
  } catch (const std::bad_alloc&) {
    return End_Without_Memory(stdout, At);
  }
  std::printf("\nAll defined VCS files have been generated.");
  return 0;
}
