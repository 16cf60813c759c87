/*
 * Pins the exact report Changes_Between gives for an old property text and the new one. Text_Of
 * makes texts with the program's own writer, With_Line adds lines to them, and the table pairs
 * each old text with the report it must yield. A report lists changed values as old -> new, then a
 * key that stands more than once, then a closing line where the old text is not in the program's
 * own form.
 */
#include "rerunfiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vcsfile.h"

namespace {

// Starts from the defaults, so two texts differ just by the name and height passed. strcpy checks
// no length: both must fit their fields with the closing NUL.
std::string Text_Of(const char* Name, const char* Height = "200") {
  ConfigDataStruct ConfigData;
  Init_Default_VCS("GAME", ConfigData);
  std::strcpy(ConfigData.Cart_Name, Name);
  std::strcpy(ConfigData.Dsp_Height, Height);
  Dos_Text Text;
  VCS_File_Text(ConfigData, Text);
  return std::string(Text.Bytes());
}

// Old with Line put before the line that begins with Before (at the end where
// Before is empty).
std::string With_Line(std::string Old, const std::string& Line,
                      const std::string& Before = {}) {
  // The first match counts, wherever it stands. Before must occur in Old: a failed find gives
  // npos, and insert then throws std::out_of_range.
  size_t At = Before.empty() ? Old.size() : Old.find(Before);
  return Old.insert(At, Line);
}

const std::string Not_Ours =
    "  its other lines are not romforge's text: edited by hand, or of another program\n";
// Expected alone, in place of the value lines, while Not_Ours follows them.
const std::string Too_Large =
    "  it is larger than 64 KiB, so it is not romforge's text: its values are not "
    "compared\n";

TEST(ChangesBetween, ReadsTheOldFileWholeWhateverItsLength) {
  const std::string New = Text_Of("GAME");
  const std::string Comment = "# my own note\r\n";
  // romforge's text and a comment, 64 KiB exactly
  const std::string Padded =
      With_Line(New, std::string(Largest_Property_File - New.size() - 2, '#') + "\r\n");
  // The '#' run is the limit less New's size less 2 for CR LF, so the sum is the limit itself. The
  // case with one more "#" relies on this to be a single byte over.
  ASSERT_EQ(Padded.size(), Largest_Property_File);
  const struct {
    const char* Name;
    std::string Old;
    // A repeated key is compared by its first value: with 190 at the top, 200 in the text and 180
    // at the end, the report says 190 -> 200 and counts 3. With 200 twice no change line appears,
    // just the count.
    std::string Want;
  } Cases[] = {
      {"the same text", New, ""},
      {"a value that gets shorter", Text_Of("A LONGER NAME OF THE GAME"),
       "  Cartridge.Name: A LONGER NAME OF THE GAME -> GAME\n"},
      {"a value that gets longer", Text_Of("G"), "  Cartridge.Name: G -> GAME\n"},
      {"two values", Text_Of("A LONGER NAME", "190"),
       "  Cartridge.Name: A LONGER NAME -> GAME\n  Display.Height: 190 -> 200\n"},
      {"a comment at the top", With_Line(New, Comment, "Stella96"), Not_Ours},
      {"a comment in the middle", With_Line(New, Comment, "Display.Height"), Not_Ours},
      {"a comment at the end", With_Line(New, Comment), Not_Ours},
      {"LF line ends", "Cartridge.Name = GAME\nDisplay.Height = 190\n",
       "  Cartridge.Image: (none) -> GAME.BIN\n"
       "  Cartridge.Type: (none) -> 2K\n"
       "  Display.FrameRate: (none) -> 60\n"
       "  Display.YStart: (none) -> 38\n"
       "  Display.Height: 190 -> 200\n"
       "  Display.XStart: (none) -> 0\n"
       "  Display.Width: (none) -> 160\n"
       "  Console.LeftDifficulty: (none) -> B\n"
       "  Console.RightDifficulty: (none) -> B\n"
       "  Console.TelevisionType: (none) -> Color\n"
       "  Controller.Paddle0: (none) -> None\n"
       "  Controller.Paddle1: (none) -> None\n"
       "  Controller.Paddle2: (none) -> None\n"
       "  Controller.Paddle3: (none) -> None\n"
       "  Controller.Joystick0: (none) -> 0\n"
       "  Controller.Joystick1: (none) -> 1\n"
       "  Timer.Adjustment: (none) -> 0\n" +
           Not_Ours},
      {"a key missing", New.substr(0, New.find("Timer.Adjustment")),
       "  Timer.Adjustment: (none) -> 0\n" + Not_Ours},
      {"a key twice, the same value at the end",
       With_Line(New, "Display.Height = 200\r\n"),
       "  its key Display.Height stands 2 times\n" + Not_Ours},
      {"a key three times, another value first",
       With_Line(With_Line(New, "Display.Height = 190\r\n", "Stella96"),
                 "Display.Height = 180\r\n"),
       "  Display.Height: 190 -> 200\n  its key Display.Height stands 3 times\n" +
           Not_Ours},
      {"a value no record holds",
       Text_Of("GAME").replace(New.find("= 2K"), 4, "= F8SCXX"),
       "  Cartridge.Type: F8SCXX -> 2K\n" + Not_Ours},
      {"a value with a control byte", Text_Of("GA\x1bME"),
       "  Cartridge.Name: \"GA\\x1BME\" -> GAME\n"},
      {"a space that is all the change", Text_Of("GAME", "20  "),
       "  Display.Height: \"20  \" -> 200\n"},
      {"a space at the start", Text_Of(" GAME"),
       "  Cartridge.Name: \" GAME\" -> GAME\n"},
      {"64 KiB", Padded, Not_Ours},
      {"a byte over 64 KiB", Padded + "#", Too_Large},
      {"1 MiB", With_Line(New, std::string(1024 * 1024, '#') + "\r\n", "Stella96"),
       Too_Large},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Changes_Between(Case.Old, New), Case.Want) << Case.Name;
  }
}

}  // namespace
