/*
 * Checks the text that VCS_File_Text builds from a ConfigDataStruct. Each test starts from the
 * "GAME" defaults, changes fields where needed, and renders through Text_Of. The default output
 * must equal a golden file byte for byte, while the other tests search the text for exact CRLF
 * fragments, so changes to spacing or line order can fail them.
 */
#include "vcsfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string Text_Of(const ConfigDataStruct& ConfigData) {
  Dos_Text Text;
  VCS_File_Text(ConfigData, Text);
  return std::string(Text.Bytes());
}

ConfigDataStruct Defaults() {
  ConfigDataStruct ConfigData;
  Init_Default_VCS("GAME", ConfigData);
  return ConfigData;
}

const char* const Turns =
    "# Players alternate turns so let them use the same \"physical\" controller\r\n";

TEST(VcsFileText, DefaultsMatchTheGoldenFile) {
  // Binary mode keeps the CRLF pairs intact on platforms that translate line ends. The directory
  // macro must be a string literal, since it is joined to the file name at compile time.
  std::ifstream Golden(ROMFORGE_GOLDEN_DIR "/GAME.VCS", std::ios::binary);
  ASSERT_TRUE(Golden);
  std::stringstream Want;
  Want << Golden.rdbuf();
  const std::string Text = Text_Of(Defaults());
  EXPECT_EQ(Text, Want.str());
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\n'), 66);
  EXPECT_EQ(std::count(Text.begin(), Text.end(), '\r'), 66);
}

TEST(VcsFileText, AlternateTurnsComments) {
  // A comment is expected when the first two values match and are not exactly "None": "0"/"0" gets
  // one, "1"/"2" does not.
  const struct {
    const char *Paddle0, *Paddle1, *Paddle2, *Joy0, *Joy1;
    bool Paddle_Comment, Joystick_Comment;
  } Cases[] = {
      {"None", "None", "None", "0", "1", false, false},
      {"0", "0", "None", "0", "1", true, false},
      {"1", "2", "1", "0", "1", false, false},  // only the first two paddles count
      {"None", "None", "None", "0", "0", false, true},
      {"none", "none", "None", "none", "none", true, true},  // "None" is exact
      {"None", "None", "None", "None", "None", false, false},
      {"3", "3", "3", "1", "1", true, true},
  };
  for (const auto& Case : Cases) {
    ConfigDataStruct ConfigData = Defaults();
    std::strcpy(ConfigData.Ctrl_Paddle0, Case.Paddle0);
    std::strcpy(ConfigData.Ctrl_Paddle1, Case.Paddle1);
    std::strcpy(ConfigData.Ctrl_Paddle2, Case.Paddle2);
    std::strcpy(ConfigData.Ctrl_Joy0, Case.Joy0);
    std::strcpy(ConfigData.Ctrl_Joy1, Case.Joy1);
    const std::string Text = Text_Of(ConfigData);
    const std::string Paddles = std::string("#\r\n") + std::string(78, '#') +
                                "\r\n\r\n" + Turns +
                                "Controller.Paddle0 = " + Case.Paddle0 + "\r\n";
    // No case sets Paddle3, so its default line anchors the search just before the joystick
    // section.
    const std::string Joysticks = std::string("Controller.Paddle3 = None\r\n\r\n") +
                                  Turns + "Controller.Joystick0 = " + Case.Joy0 +
                                  "\r\n";
    EXPECT_EQ(Text.find(Paddles) != std::string::npos, Case.Paddle_Comment)
        << Case.Paddle0 << "/" << Case.Paddle1;
    EXPECT_EQ(Text.find(Joysticks) != std::string::npos, Case.Joystick_Comment)
        << Case.Joy0 << "/" << Case.Joy1;
    const size_t Lines = std::count(Text.begin(), Text.end(), '\n');
    // A paddle match adds two lines and a joystick match one, so the last case expects 66 + 2 + 1
    // = 69.
    EXPECT_EQ(Lines,
              66u + (Case.Paddle_Comment ? 2 : 0) + (Case.Joystick_Comment ? 1 : 0));
  }
}

TEST(VcsFileText, ValuesStandAsTheyAre) {
  ConfigDataStruct ConfigData = Defaults();
  std::strcpy(ConfigData.Cart_Name, "  My Game \t ");
  std::strcpy(ConfigData.Timer_Adj, "");
  const std::string Text = Text_Of(ConfigData);
  EXPECT_NE(Text.find("\r\nCartridge.Name =   My Game \t \r\n"), std::string::npos);
  // The 23 characters are the whole expected ending, so an empty value must still leave its key
  // and the space after the equals sign.
  EXPECT_EQ(Text.substr(Text.size() - 23), "\r\nTimer.Adjustment = \r\n");
}

}  // namespace
