#include "cartdb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "romforge.h"

namespace {

TEST(IsLineOfData, Classes) {
  const struct {
    const char* Line;
    int Want;
  } Cases[] = {
      {"", 0},          {"   ", 0},         {"#", 0},   {"    # comment", 0},
      {"GAME.BIN;", 1}, {"  GAME.BIN;", 1}, {"\t#", 1}, {"x", 1},
      {";", 1},         {" ;", 1},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Is_Line_Of_Data(Case.Line), Case.Want) << '"' << Case.Line << '"';
  }
}

TEST(TakeFields, SplitsAtSemicolons) {
  std::string_view Line = "  4K ;;  My Game  ;\tx;rest";
  std::string_view Values[16];
  size_t PtrLine = 0;
  ASSERT_EQ(Take_Fields(Line, PtrLine, Values, 16), 4U);
  EXPECT_EQ(Values[0], "4K ");
  EXPECT_EQ(Values[1], "");
  EXPECT_EQ(Values[2], "My Game  ");
  EXPECT_EQ(Values[3], "\tx");
  EXPECT_EQ(Line.substr(PtrLine), "rest");
  // No more fields: nothing taken, nothing moved.
  EXPECT_EQ(Take_Fields(Line, PtrLine, Values, 16), 0U);
  EXPECT_EQ(Line.substr(PtrLine), "rest");
}

TEST(TakeFields, TakesNoMoreThanAsked) {
  std::string_view Line = "a;b;c;";
  std::string_view Values[16];
  size_t PtrLine = 0;
  ASSERT_EQ(Take_Fields(Line, PtrLine, Values, 2), 2U);
  EXPECT_EQ(Values[1], "b");
  EXPECT_EQ(Line.substr(PtrLine), "c;");
}

// Every line of up to 20 bytes of a, ';', ':' (one bit off a semicolon) and
// space, from every start, for every number of fields asked, split as a plain
// loop over the bytes splits it.
TEST(TakeFields, SplitsAsThePlainLoop) {
  const char Letters[] = {'a', ';', ':', ' '};
  std::string Line;
  for (unsigned Seed = 0; Seed < 4000; ++Seed) {
    Line.clear();
    unsigned Mix = Seed * 2654435761U;
    for (size_t Size = Seed % 21; Line.size() < Size;
         Mix = Mix * 1103515245U + 12345U) {
      Line += Letters[(Mix >> 16) % 4];
    }
    for (size_t Start = 0; Start <= Line.size(); ++Start) {
      for (size_t Most : {1, 2, 3, 16}) {
        std::vector<std::string_view> Want;
        size_t Field_Start = Start;
        for (size_t At = Start; At < Line.size() && Want.size() < Most; ++At) {
          if (Line[At] == ';') {
            std::string_view Value(Line.data() + Field_Start, At - Field_Start);
            Want.push_back(
                Value.substr(std::min(Value.find_first_not_of(' '), Value.size())));
            Field_Start = At + 1;
          }
        }
        std::string_view Values[16];
        size_t PtrLine = Start;
        ASSERT_EQ(Take_Fields(Line, PtrLine, Values, Most), Want.size()) << Line;
        EXPECT_EQ(PtrLine, Field_Start) << Line;
        for (size_t Index = 0; Index < Want.size(); ++Index) {
          EXPECT_EQ(Values[Index], Want[Index]) << Line;
          EXPECT_EQ(Values[Index].data() + Values[Index].size(),
                    Want[Index].data() + Want[Index].size());
        }
      }
    }
  }
}

TEST(TakeFields, EndOfLine) {
  std::string_view Values[16];
  size_t PtrLine = 0;
  EXPECT_EQ(Take_Fields("", PtrLine, Values, 16), 0U);
  EXPECT_EQ(Take_Fields("   ", PtrLine, Values, 16), 0U);
  PtrLine = 9;
  EXPECT_EQ(Take_Fields("GAME.BIN;Game", PtrLine, Values, 16), 0U);
  EXPECT_EQ(PtrLine, 9U);
}

TEST(InitDefaultVcs, DefaultsForEveryField) {
  ConfigDataStruct ConfigData;
  std::memset(&ConfigData, 'x', sizeof ConfigData);  // what an earlier record left
  Init_Default_VCS("game", ConfigData);
  EXPECT_STREQ(ConfigData.Cart_Name, "game.BIN");
  EXPECT_STREQ(ConfigData.Cart_Image, "game.BIN");
  EXPECT_STREQ(ConfigData.Cart_Type, "2K");
  EXPECT_STREQ(ConfigData.Dsp_FrameRate, "60");
  EXPECT_STREQ(ConfigData.Dsp_YStart, "38");
  EXPECT_STREQ(ConfigData.Dsp_Height, "200");
  EXPECT_STREQ(ConfigData.Dsp_XStart, "0");
  EXPECT_STREQ(ConfigData.Dsp_Width, "160");
  EXPECT_STREQ(ConfigData.Con_LeftDiff, "B");
  EXPECT_STREQ(ConfigData.Con_RightDiff, "B");
  EXPECT_STREQ(ConfigData.Con_TVType, "Color");
  EXPECT_STREQ(ConfigData.Ctrl_Paddle0, "None");
  EXPECT_STREQ(ConfigData.Ctrl_Paddle1, "None");
  EXPECT_STREQ(ConfigData.Ctrl_Paddle2, "None");
  EXPECT_STREQ(ConfigData.Ctrl_Paddle3, "None");
  EXPECT_STREQ(ConfigData.Ctrl_Joy0, "0");
  EXPECT_STREQ(ConfigData.Ctrl_Joy1, "1");
  EXPECT_STREQ(ConfigData.Timer_Adj, "0");
}

TEST(InitDefaultVcs, EmptyAndLongestBaseNames) {
  ConfigDataStruct ConfigData;
  Init_Default_VCS("", ConfigData);
  EXPECT_STREQ(ConfigData.Cart_Name, ".BIN");
  const std::string Longest(75, 'L');
  Init_Default_VCS(Longest, ConfigData);
  EXPECT_EQ(std::string(ConfigData.Cart_Image), Longest + ".BIN");
}

TEST(FormatFilename, TakesOffTheExtension) {
  const struct {
    const char* Name;
    const char* Want;
  } Cases[] = {
      {"GAME", "GAME"},
      {"GAME.BIN", "GAME"},
      {"game.bin", "game"},
      {"A.B.C", "A.B"},
      {".BIN", ""},
      {"GAME.", "GAME"},
      {"A:GAME.BIN", "A:GAME"},
      {"", ""},
      {"-H", "-H"},
      {"Mr. Do! (1983) (CBS Electronics).bin", "Mr. Do! (1983) (CBS Electronics)"},
      {"Qb (V2.09) (PAL).bin", "Qb (V2.09) (PAL)"},
      {"..", "."},
  };
  for (const auto& Case : Cases) {
    std::string Name = Case.Name;
    Format_Filename(Name);
    EXPECT_EQ(Name, Case.Want) << Case.Name;
  }
}

TEST(BaseName, CutsAtTheLastDot) {
  const struct {
    const char* Name;
    const char* Base;
  } Cases[] = {
      {"GAME.BIN", "GAME"},
      {"GAME.", "GAME"},
      {".bin", ""},
      {"GAME", "GAME"},
      {"", ""},
      {"Mr. Do! (1983).bin", "Mr. Do! (1983)"},
      {"A.B.C", "A.B"},
      {"..", "."},
      {"Space Game.a26", "Space Game"},
      {"GAME.BIN ", "GAME"},
      {"GAME.TOOLONG", "GAME"},
      {"Ms. Pac-Man (1982) (Atari) [!]", "Ms. Pac-Man (1982) (Atari) [!]"},
      {"Qb (V2.09) (PAL)", "Qb (V2.09) (PAL)"},
      {"a.b-c", "a.b-c"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Base_Name(Case.Name), Case.Base) << '"' << Case.Name << '"';
  }
}

TEST(FormatFilename, RefusesAnyPath) {
  for (const char* Path : {"sub/GAME", "sub\\GAME", "/?", "/A", "GAME.x/y", "\\"}) {
    std::string Name = Path;
    EXPECT_EXIT(Format_Filename(Name), testing::ExitedWithCode(1), "") << Path;
  }
}

TEST(IsValidValue, TheHintsOfThePropertyFile) {
  const struct {
    Field_Index Field;
    std::string_view Value;
    bool Want;
  } Cases[] = {
      {Cartridge_Name, "", true},
      {Cartridge_Image, "x y;z", true},
      {Cartridge_Type, "2K", true},
      {Cartridge_Type, "FASC", true},
      {Cartridge_Type, "F4SC", true},
      {Cartridge_Type, "F4", false},
      {Cartridge_Type, "2k", false},
      {Cartridge_Type, "2K, 4K", false},
      {Cartridge_Type, "", false},
      {Cartridge_Type, "4K ", false},
      {Cartridge_Type, "F8SCF8SC", false},
      {Display_FrameRate, "10", true},
      {Display_FrameRate, "60", true},
      {Display_FrameRate, "50", false},
      {Display_FrameRate, "6", false},
      {Display_YStart, "0", true},
      {Display_YStart, "9999", true},
      {Display_YStart, "-1", false},
      {Display_YStart, "+1", false},
      {Display_YStart, "", false},
      {Display_YStart, "1 ", false},
      {Display_Height, "200", true},
      {Display_Height, "0200", true},
      {Display_Height, "201", false},
      {Display_Height, "0000200", true},
      {Display_Height, "0000201", false},
      {Display_Height, "00000200", true},
      {Display_Height, "00000201", false},
      {Display_Width, "1x", false},
      {Display_Width, "/", false},
      {Display_Width, ":", false},
      {Display_Width, "1\xB1", false},
      {Display_Width, "1234567", true},
      {Display_Width, "12345678", true},
      {Display_Width, "1234567x", false},
      {Console_LeftDifficulty, "A", true},
      {Console_RightDifficulty, "B", true},
      {Console_LeftDifficulty, "b", false},
      {Console_TelevisionType, "Color", true},
      {Console_TelevisionType, "Mono", true},
      {Console_TelevisionType, "Colour", false},
      {Console_TelevisionType, "Colo", false},
      {Console_TelevisionType, "ColorColo", false},
      {Console_TelevisionType, std::string_view("Mono\0", 5), false},
      {Console_TelevisionType, std::string_view("Mon\0", 4), false},
      {Controller_Paddle0, "None", true},
      {Controller_Paddle3, "3", true},
      {Controller_Paddle1, "4", false},
      {Controller_Paddle2, "none", false},
      {Controller_Joystick0, "None", true},
      {Controller_Joystick1, "1", true},
      {Controller_Joystick1, "2", false},
      {Timer_Adjustment, "0", true},
      {Timer_Adjustment, "-63", true},
      {Timer_Adjustment, "+7", true},
      {Timer_Adjustment, "+", false},
      {Timer_Adjustment, "--1", false},
      {Timer_Adjustment, "1-", false},
      {Timer_Adjustment, "-1234567", true},
      {Timer_Adjustment, "-1234567x", false},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Is_Valid_Value(Case.Field, Case.Value), Case.Want)
        << Fields[Case.Field].Key << " " << Case.Value;
  }
}

TEST(Fields, DefaultsAreValidAndFit) {
  for (size_t Index = First_Line_Fields; Index < Field_Count; ++Index) {
    EXPECT_TRUE(Is_Valid_Value(Index, Fields[Index].Default)) << Fields[Index].Key;
    EXPECT_LT(std::strlen(Fields[Index].Default), Fields[Index].Size)
        << Fields[Index].Key;
  }
}

}  // namespace
