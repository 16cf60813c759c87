/*
 * Exercises the cartridge database code from the bottom up: picking out data lines, splitting them
 * into fields, filling in defaults and judging values, then walking and searching whole databases.
 * The walks and lookups run on a fixture that writes the database into a scratch folder, so a test
 * calls Write_Database before it expects to read records. Walk_Of and Problem_Text condense
 * results into a short string, so one comparison checks records, problems, line numbers and their
 * order. The shared lines S and S2 hold different values, which shows whose second line ended up
 * in ConfigData.
 */
#include "cartdb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.h"

namespace {

// Only spaces are skipped in the search for a '#'. A tab counts as data, so "\t#" is a data line
// although it looks like a comment, and a lone semicolon is data too.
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

// A value loses its leading spaces but keeps its trailing ones, and a leading tab stays. The text
// after the last semicolon is no field: "rest" is left over, and PtrLine stops right at its start.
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

// With two fields asked, PtrLine stops at index 4, just behind "b;", so a later call can go on
// with "c;".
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
    // Unsigned arithmetic wraps, so the mixing is well defined and gives the same lines on each
    // run; a failure can be repeated from the line it prints.
    unsigned Mix = Seed * 2654435761U;
    // Seed % 21 gives sizes from 0 to 20, so the empty line is among those tried. Size is set
    // once, while Line grows by one letter a turn.
    for (size_t Size = Seed % 21; Line.size() < Size;
         Mix = Mix * 1103515245U + 12345U) {
      // The letter comes from bits 16 and 17, since the lowest bits of a generator of this kind
      // repeat after a few steps.
      Line += Letters[(Mix >> 16) % 4];
    }
    // Start runs up to and including Line.size(), so a call that begins right at the end of the
    // line is covered as well.
    for (size_t Start = 0; Start <= Line.size(); ++Start) {
      for (size_t Most : {1, 2, 3, 16}) {
        std::vector<std::string_view> Want;
        size_t Field_Start = Start;
        // The loop ends at the end of the line or once Most fields are found. Field_Start is then
        // just behind the last semicolon taken, or still at Start if there was none, which is
        // where PtrLine has to be.
        for (size_t At = Start; At < Line.size() && Want.size() < Most; ++At) {
          if (Line[At] == ';') {
            std::string_view Value(Line.data() + Field_Start, At - Field_Start);
            // For an empty value or one of spaces only, find_first_not_of gives npos. The min
            // turns that into the size, so substr gives an empty view instead of throwing.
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
          // Equal text is not enough: the view has to end at its own semicolon inside Line. This
          // matters most for empty values, which compare equal wherever they point.
          EXPECT_EQ(Values[Index].data() + Values[Index].size(),
                    Want[Index].data() + Want[Index].size());
        }
      }
    }
  }
}

// Without a closing semicolon there is no field, even if text is left. Position 9 in
// "GAME.BIN;Game" is the G of "Game", and the failed take leaves PtrLine there.
TEST(TakeFields, EndOfLine) {
  std::string_view Values[16];
  size_t PtrLine = 0;
  EXPECT_EQ(Take_Fields("", PtrLine, Values, 16), 0U);
  EXPECT_EQ(Take_Fields("   ", PtrLine, Values, 16), 0U);
  PtrLine = 9;
  EXPECT_EQ(Take_Fields("GAME.BIN;Game", PtrLine, Values, 16), 0U);
  EXPECT_EQ(PtrLine, 9U);
}

// The struct is filled with 'x' first and so holds no ending zero. A field that was not written,
// or was written without its zero, fails its comparison. The base name keeps its case and gets
// ".BIN" appended, for the name and the image alike.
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
  EXPECT_TRUE(Init_Default_VCS("", ConfigData));
  EXPECT_STREQ(ConfigData.Cart_Name, ".BIN");
  // 75 letters and ".BIN" make 79 characters, 80 bytes with the ending zero. This is the longest
  // base name accepted.
  const std::string Longest(75, 'L');
  EXPECT_TRUE(Init_Default_VCS(Longest, ConfigData));
  EXPECT_EQ(std::string(ConfigData.Cart_Image), Longest + ".BIN");
  // One more letter, and the names are refused, never cut.
  EXPECT_FALSE(Init_Default_VCS(Longest + "M", ConfigData));
  // A refused name leaves both fields as the last accepted call filled them.
  EXPECT_EQ(std::string(ConfigData.Cart_Image), Longest + ".BIN");
  EXPECT_EQ(std::string(ConfigData.Cart_Name), Longest + ".BIN");
}

// A value is judged as it stands: case counts, and a trailing space spoils it. Leading zeros do no
// harm to a number, so a height of "00000200" passes and "00000201" is over the limit like "201".
// Only the timer takes a sign, and then at least one digit must follow. The characters '/' and ':'
// are the ASCII neighbours of '0' and '9', and \xB1 is '1' with its top bit set.
TEST(IsValidValue, TheHintsOfThePropertyFile) {
  const struct {
    Field_Index Field;
    // A string_view with an explicit length can hold NUL bytes. "Mon\0" has the four bytes of
    // "Mono" in length but not in content, and "Mono\0" has one too many; both must be refused.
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
    // Field serves as the index into Fields here, so a failing case is reported by the field's
    // key.
    EXPECT_EQ(Is_Valid_Value(Case.Field, Case.Value), Case.Want)
        << Fields[Case.Field].Key << " " << Case.Value;
  }
}

// Ties the table of fields to the rules for values: a default that Is_Valid_Value refuses would
// make a record of defaults invalid. Fields below First_Line_Fields are not looked at.
TEST(Fields, DefaultsAreValidAndFit) {
  for (size_t Index = First_Line_Fields; Index < Field_Count; ++Index) {
    EXPECT_TRUE(Is_Valid_Value(Index, Fields[Index].Default)) << Fields[Index].Key;
    // The comparison is strict because strlen leaves out the ending zero: a default as long as
    // Size would have no room for it.
    EXPECT_LT(std::strlen(Fields[Index].Default), Fields[Index].Size)
        << Fields[Index].Key;
  }
}

// The result is the typed name less its trailing spaces where an extension would be cut from it,
// and empty where nothing would. "GAME." and ".bin" count as having one; the dot in "Ms. Pac-Man
// (1982)" does not start one.
TEST(NameRules, WholeBaseNameWhereAnExtensionIsTakenOff) {
  const struct {
    const char* Typed;
    const char* Whole;
  } Cases[] = {
      {"RAM-Pong (NTSC) v1.0", "RAM-Pong (NTSC) v1.0"},
      {"GAME.bin  ", "GAME.bin"},
      {"GAME.", "GAME."},
      {".bin", ".bin"},
      {"GAME", ""},
      {"GAME  ", ""},
      {"Ms. Pac-Man (1982)", ""},
      {"", ""},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Whole_Base_Name(Case.Typed), Case.Whole) << '"' << Case.Typed << '"';
  }
}

// A scratch folder, the current directory while a test runs, where the test
// writes ROMFORGE.CFG: the database is read by its name.
class Database_Folder : public testing::Test {
 protected:
  // Replaces the whole database, so a test can call it once per case. Line N of the file is
  // Lines[N - 1], which is how the expected line numbers are counted.
  static void Write_Database(const std::vector<std::string>& Lines) {
    // Binary mode writes CRs, NULs and line ends byte for byte. The stream closes when the
    // function returns, so the data is in the file before a reader opens it.
    std::ofstream File(Database_Name, std::ios::binary | std::ios::trunc);
    for (const std::string& Line : Lines) {
      File << Line << '\n';
    }
  }

  // googletest builds a new fixture for each test, so no database is left over from another one.
  // Write_Database uses a relative name and depends on this folder being the current directory.
  Scratch_Folder Here{"romforge-walk-"};
};

// Sixteen values, 55 characters in all, the same values that Init_Default_VCS fills in. Cutting
// the last two characters leaves 53, so the missing timer value is reported at column 54.
const std::string S = "2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;";
// Its type 4K and timer 7 differ from both S and the defaults, so they can only come from this
// line.
const std::string S2 = "4K;30;40;190;8;152;A;B;Mono;0;0;None;None;1;1;7;";
// One character more than the 79 that the longest accepted base name puts into the name field.
const std::string Long_Name(80, 'N');

std::string Kind_Name(Problem_Kind Kind) {
  switch (Kind) {
    case Out_Of_Step:
      return "out";
    case Missing_Field:
      return "missing";
    case Value_Too_Long:
      return "too-long";
    case Path_In_Image:
      return "path";
    case No_Second_Line:
      return "no-second";
    case Nul_Byte_Met:
      return "nul";
    case Read_Error:
      return "read-error";
    // A kind without a short name shows up as its number, so it fails the comparison visibly.
    default:
      return "kind " + std::to_string(Kind);
  }
}

// Indexed by the value of Step_Cause, so the order here has to follow the order of its
// enumerators.
const char* const Cause_Names[] = {"stray", "no-second", "repeats-first", "no-first",
                                   "repeats-second"};

// A problem in short: kind@line[:column], the field, the cause, what the
// batch run meets where it differs (where Stops, as a run that stops at the
// problem tells that), and the image of the record passed over.
std::string Problem_Text(const Record_Problem& Problem, bool Stops) {
  // Appended piece by piece: g++ 12 takes a text put before a temporary one for
  // an overlapping copy.
  std::string Text = "!";
  Text.append(Kind_Name(Problem.Kind)).append("@").append(std::to_string(Problem.Line));
  // Column 0 means that the problem concerns the line as a whole; real columns count from 1.
  if (Problem.Column != 0) {
    Text.append(":").append(std::to_string(Problem.Column));
  }
  auto Of_Field = [](Problem_Kind Kind) {
    return Kind == Missing_Field || Kind == Value_Too_Long || Kind == Path_In_Image;
  };
  // Field is meaningful only for these three kinds. An out-of-step line names a field only for a
  // batch run, and only if the problem that run meets is one of them, as in "!out@5 Cartridge.Type
  // no-second".
  if (Of_Field(Problem.Kind) || (Stops && Of_Field(Problem.Stops_As))) {
    Text.append(" ").append(Fields[Problem.Field].Key);
  }
  if (Problem.Kind == Out_Of_Step) {
    Text.append(" ")
        .append(Cause_Names[static_cast<size_t>(Problem.Cause)])
        .append(" record=")
        .append(std::to_string(Problem.Record_Line));
  } else if (Problem.Kind == No_Second_Line) {
    Text.append(" record=").append(std::to_string(Problem.Record_Line));
  }
  // 0 means that no commented-out line was found to explain the problem.
  if (Problem.Commented_Line != 0) {
    Text.append(" comment=").append(std::to_string(Problem.Commented_Line));
  }
  if (Stops &&
      (Problem.Stops_As != Problem.Kind || Problem.Stops_Line != Problem.Line)) {
    Text.append(" stops=")
        .append(Kind_Name(Problem.Stops_As))
        .append("@")
        .append(std::to_string(Problem.Stops_Line));
  }
  // The batch cases expect no image at all, so this also checks that a batch walk leaves Image
  // empty.
  if (!Problem.Image.empty()) {
    Text.append(" image=").append(Problem.Image);
  }
  return Text;
}

// What the walk gives, in short: a record as "IMAGE;NAME;TYPE@LINE", its first
// line by Record_Line; a problem as Problem_Text. As_Batch ends at a problem.
std::string Walk_Of(Record_Walk::Reading How) {
  // Declared before the walk that reads from it, so it is destroyed after the walk.
  Cart_Database romforge_cfg;
  // EXPECT rather than ASSERT, because googletest's fatal assertions can only be used in functions
  // that return void.
  EXPECT_TRUE(Open_Database(romforge_cfg));
  Record_Walk Walk(romforge_cfg, How);
  ConfigDataStruct ConfigData;
  std::string Text;
  // The cap turns a walk that never reaches its end into a failure instead of a hang. The longest
  // table here has 18 lines, far below it.
  for (int Turn = 0; Turn < 100; ++Turn) {
    // A new problem each turn, so a field the walk does not set cannot show a value from the
    // problem before.
    Record_Problem Problem;
    Record_Walk::Result Got = Walk.Next(ConfigData, Problem);
    if (Got == Record_Walk::End) {
      return Text;
    }
    // Added only once the result is known not to be the end, so the text never ends with a comma.
    Text += Text.empty() ? "" : ", ";
    if (Got == Record_Walk::Problem) {
      Text += Problem_Text(Problem, How == Record_Walk::As_Batch);
      if (How == Record_Walk::As_Batch) {
        return Text;
      }
      continue;
    }
    // ConfigData is reused for each record, so it has to be read before the next call to Next.
    // Record_Line gives the first line of the record, not the line read last.
    Text += std::string(ConfigData.Cart_Image) + ";" + ConfigData.Cart_Name + ";" +
            ConfigData.Cart_Type + "@" + std::to_string(Walk.Record_Line());
  }
  ADD_FAILURE() << "the walk does not end";
  return Text;
}

struct Walk_Case {
  const char* Name;
  std::vector<std::string> Lines;
  const char* Want;
};

// One record of each problem a walk passes over, between good records.
const std::vector<std::string> Bad_Records = {
    "ONE.BIN;One;",
    S,
    "LONG.BIN;" + Long_Name + ";",
    S,
    "TWO.BIN;Two;",
    S2,
    "MISS.BIN;Miss;",
    S.substr(0, S.size() - 2),
    "THREE.BIN;Three;",
    S,
    "CUT.BIN;Cut;",
    "# " + S,
    "FOUR.BIN;Four;",
    S,
    "sub/PATH.BIN;Path;",
    S,
    "FIVE.BIN;Five;",
    S,
};

TEST_F(Database_Folder, WalkInStepPassesOverEachBadRecord) {
  const Walk_Case Cases[] = {
      {"every problem a walk passes over", Bad_Records,
       "ONE.BIN;One;2K@1, !too-long@3:10 Cartridge.Name image=LONG.BIN, TWO.BIN;Two;4K@5, "
       "!missing@8:54 Timer.Adjustment image=MISS.BIN, THREE.BIN;Three;2K@9, "
       "!out@13 no-second record=11 comment=12 image=CUT.BIN, FOUR.BIN;Four;2K@13, "
       "!path@15:1 Cartridge.Image image=sub/PATH.BIN, FIVE.BIN;Five;2K@17"},
      {"comments and blank lines between a record's lines",
       {"# GAME.BIN;Game;", "", "  ONE.BIN;One;", "# note", "", S2, "TWO.BIN;Two;", S},
       "ONE.BIN;One;4K@3, TWO.BIN;Two;2K@7"},
      {"an image too long for its field names no image",
       {std::string(80, 'I') + ".BIN;Long;", S, "ONE.BIN;One;", S},
       "!too-long@1:1 Cartridge.Image, ONE.BIN;One;2K@3"},
      {"a first line without its name",
       {"ONE.BIN;", S, "TWO.BIN;Two;", S},
       "!missing@1:9 Cartridge.Name image=ONE.BIN, TWO.BIN;Two;2K@3"},
      {"a first line without a semicolon",
       {"ONE.BIN", S, "TWO.BIN;Two;", S},
       "!missing@1:8 Cartridge.Image, TWO.BIN;Two;2K@3"},
      {"a value too long in a second line",
       {"ONE.BIN;One;", "2K;60;38;200;0;160;B;B;Colour;None;None;None;None;0;1;0;",
        "TWO.BIN;Two;", S},
       "!too-long@2:24 Console.TelevisionType image=ONE.BIN, TWO.BIN;Two;2K@3"},
      // A column counts the CRs dropped before it, also in a line held until
      // the next line places it.
      {"a value too long after a CR",
       {"ONE.BIN;\r" + Long_Name + ";", S},
       "!too-long@1:10 Cartridge.Name image=ONE.BIN"},
      {"a value too long after a CR, in a line held",
       {"ONE.BIN;One;", "x;y;\rColour;", "TWO.BIN;Two;", S},
       "!too-long@2:6 Display.YStart image=ONE.BIN, TWO.BIN;Two;2K@3"},
      {"a stray line between records, and one in a record",
       {"ONE.BIN;One;", S, "see the notes", "TWO.BIN;Two;", "to do:", S},
       "ONE.BIN;One;2K@1, !out@3 stray record=0, !out@5 stray record=4, "
       "TWO.BIN;Two;2K@4"},
      {"a first line typed twice, and a second line",
       {"ONE.BIN;One;", "ONE.BIN;One;", S, S, "TWO.BIN;Two;", S2},
       "!out@2 repeats-first record=1, ONE.BIN;One;2K@1, !out@4 repeats-second record=1, "
       "TWO.BIN;Two;4K@5"},
      {"a second line whose first line is commented out",
       {"ONE.BIN;One;", S, "#TWO.BIN;Two;", S2, "THREE.BIN;Three;", S},
       "ONE.BIN;One;2K@1, !out@4 no-first record=0 comment=3, THREE.BIN;Three;2K@5"},
      {"a record without its second line, where its first line is broken",
       {"ONE.BIN;" + Long_Name + ";", "TWO.BIN;Two;", S},
       "!too-long@1:9 Cartridge.Name image=ONE.BIN, !out@2 no-second record=1, "
       "TWO.BIN;Two;2K@2"},
      {"a record cut off by the end",
       {"ONE.BIN;One;", S, "TWO.BIN;Two;"},
       "ONE.BIN;One;2K@1, !no-second@3 record=3 image=TWO.BIN"},
      {"a record cut off by the end, its second line commented out",
       {"ONE.BIN;One;", S, "TWO.BIN;Two;", "# " + S},
       "ONE.BIN;One;2K@1, !no-second@3 record=3 comment=4 image=TWO.BIN"},
      {"a stray line at the end",
       {"ONE.BIN;One;", S, "the end"},
       "ONE.BIN;One;2K@1, !out@3 stray record=0"},
      {"a NUL byte ends the walk",
       {"ONE.BIN;One;", S, std::string("TWO.BIN;T\0wo;", 13), S},
       "ONE.BIN;One;2K@1, !nul@3"},
  };
  for (const auto& Case : Cases) {
    Write_Database(Case.Lines);
    EXPECT_EQ(Walk_Of(Record_Walk::In_Step), Case.Want) << Case.Name;
  }
}

// A batch run takes data lines strictly in pairs, so one line out of step makes it misread the
// next. With the second line of CUT.BIN commented out, "FOUR.BIN" is read as a cartridge type and
// is too long for it. The expected text names both the cause and the place where the run stops.
TEST_F(Database_Folder, WalkAsBatchStopsAtTheFirstProblemAndNamesItsCause) {
  const Walk_Case Cases[] = {
      {"an overlong value", Bad_Records,
       "ONE.BIN;One;2K@1, !too-long@3:10 Cartridge.Name"},
      {"a missing field, read in step",
       {"ONE.BIN;One;", S.substr(0, S.size() - 2)},
       "!missing@2:54 Timer.Adjustment"},
      {"a commented-out second line: a first line read as the second",
       {"THREE.BIN;Three;", S, "CUT.BIN;Cut;", "# " + S, "FOUR.BIN;Four;", S},
       "THREE.BIN;Three;2K@1, !out@5 Cartridge.Type no-second record=3 comment=4 "
       "stops=too-long@5"},
      {"a second line without its first line: read as a first line",
       {"ONE.BIN;One;", S, "", S2, "TWO.BIN;Two;", S},
       "ONE.BIN;One;2K@1, !out@4 Cartridge.Type no-first record=0 stops=too-long@5"},
      {"a stray line: read as a first line",
       {"ONE.BIN;One;", S, "stray", "TWO.BIN;Two;", S},
       "ONE.BIN;One;2K@1, !out@3 Cartridge.Image stray record=0 stops=missing@3"},
      {"a record cut off by the end, its second line commented out",
       {"ONE.BIN;One;", S, "CUT.BIN;Cut;", "# " + S},
       "ONE.BIN;One;2K@1, !no-second@3 record=3 comment=4"},
      {"a path in an image",
       {"ONE.BIN;One;", S, "sub/PATH.BIN;Path;", S},
       "ONE.BIN;One;2K@1, !path@3:1 Cartridge.Image"},
      {"a NUL byte",
       {"ONE.BIN;One;", S, std::string("TWO.BIN;T\0wo;", 13), S},
       "ONE.BIN;One;2K@1, !nul@3"},
      {"clean records",
       {"ONE.BIN;One;", S, "# x", "TWO.BIN;Two;", "", S2},
       "ONE.BIN;One;2K@1, TWO.BIN;Two;4K@4"},
  };
  for (const auto& Case : Cases) {
    Write_Database(Case.Lines);
    EXPECT_EQ(Walk_Of(Record_Walk::As_Batch), Case.Want) << Case.Name;
  }
}

// The lookup of a ROM as typed takes a record exactly when the record's image
// has the key of the name typed (a .a26 name), or of its base name with .bin.
TEST_F(Database_Folder, LookupAgreesWithTheNameRules) {
  // Each spelling serves both as the image in the database and as the name asked for, so that
  // case, trailing spaces, a tab, a space before the dot and a double extension are tried against
  // each other.
  const char* const Images[] = {"GAME.BIN", "game.bin  ", "Game.Bin",    "GAME.BIN.A26",
                                "GAME.A26", "GAME .bin",  "Mr. Do!.bin", "GAME.BIN\t"};
  for (const char* Written : Images) {
    Write_Database({"# " + std::string(Written) + ";Commented;", S,
                    std::string(Written) + ";Found;", S});
    for (const char* Asked : Images) {
      if (!Lookup_Reaches(Asked)) {
        continue;
      }
      std::string Base(Base_Name(Without_Trailing_Spaces(Asked)));
      // Only a .a26 name is handed over as typed; an empty view means that there is none.
      std::string_view Typed = Has_Extension(Asked, ".a26") ? Asked : "";
      ConfigDataStruct ConfigData;
      Record_Problem Problem;
      // The expected answer is worked out from the key functions alone. Asked for "GAME.A26", the
      // base is "GAME": a record GAME.A26 matches by the first half, GAME.BIN by the second.
      bool Same =
          (!Typed.empty() && Image_Field_Key(Written) == Image_Field_Key(Typed)) ||
          Image_Field_Key(Written) == Image_Field_Key(Lookup_Key(Base));
      EXPECT_EQ(Get_Config_Data(Base, ConfigData, Problem, Typed),
                Same ? Lookup::Found : Lookup::Defaults)
          << '"' << Written << "\" asked as \"" << Asked << '"';
      if (Same) {
        EXPECT_STREQ(ConfigData.Cart_Name, "Found");
      }
    }
  }
}

// Where no record has the base name of the name typed, the first record of the
// whole name's image with .bin or .a26 is taken, wherever it stands before or
// after another; what the lookup gives is what it would give in one pass.
TEST_F(Database_Folder, LookupTakesTheWholeNameWhereNoRecordHasItsBaseName) {
  // The length is given because the text holds a NUL byte, at which a plain literal would be cut
  // short.
  const std::string Nul("X.BIN;\0;", 8);
  const struct {
    const char* Name;
    std::vector<std::string> Lines;
    const char* Typed;
    const char* Want;  // the name of the record found, or Problem_Text
  } Cases[] = {
      {"the whole name",
       {"# v1", "v1.00.BIN;V1;", S, "v1.0.bin;Whole;", S2},
       "v1.0",
       "Whole"},
      {"its .a26 image, in any case", {"V1.0.A26;Whole;", S2}, "v1.0", "Whole"},
      {"the base name's first", {"v1.0.bin;Whole;", S2, "v1.bin;V1;", S}, "v1.0", "V1"},
      {"the first of the whole name's images",
       {"v1.0.a26;A26;", S2, "v1.0.bin;Bin;", S},
       "v1.0",
       "A26"},
      {"a .a26 image as typed, then the base name's .bin, then the whole name",
       {"v1.a26.bin;Whole;", S2, "v1.bin;Bin;", S, "v1.a26;A26;", S},
       "v1.a26",
       "A26"},
      {"the base name's .bin before the whole name for a .a26 image",
       {"v1.a26.bin;Whole;", S2, "v1.bin;Bin;", S},
       "v1.a26",
       "Bin"},
      {"a broken record of the whole name passed over",
       {"v1.0.bin;Cut;", "v1.bin;V1;", S},
       "v1.0",
       "V1"},
      {"a broken record of the whole name",
       {"# v1", "v1.0.bin;Cut;"},
       "v1.0",
       "!no-second@2 record=2"},
      {"a NUL byte after the whole name's record",
       {"v1.0.bin;Whole;", S2, Nul, "v1.bin;V1;", S},
       "v1.0",
       "!nul@3"},
      {"no extension taken off: no whole name",
       {"Mr. Do.a26;A26;", S},
       "Mr. Do",
       "defaults"},
      {"a longer name is no whole name", {"v1.0.bin;Whole;", S2}, "v1", "defaults"},
  };
  for (const auto& Case : Cases) {
    Write_Database(Case.Lines);
    const std::string Base(Base_Name(Case.Typed));
    std::string_view Typed_Image = Has_Extension(Case.Typed, ".a26") ? Case.Typed : "";
    ConfigDataStruct ConfigData;
    Record_Problem Problem;
    std::string Got;
    // A result without a case here would leave Got empty, which equals none of the expected texts.
    switch (Get_Config_Data(Base, ConfigData, Problem, Typed_Image,
                            Whole_Base_Name(Case.Typed))) {
      case Lookup::Found:
        Got = ConfigData.Cart_Name;
        if (Got == "Whole") {
          // S and the defaults both have 2K, so 4K proves that the first line was joined with its
          // own second line.
          EXPECT_STREQ(ConfigData.Cart_Type, "4K") << Case.Name;  // its second line
        }
        break;
      case Lookup::Defaults:
        Got = "defaults";
        break;
      case Lookup::Problem:
        // Without the batch part, since a lookup passes over bad records rather than stopping at
        // them.
        Got = Problem_Text(Problem, false);
        break;
      case Lookup::Name_Too_Long:
        Got = "too long";
        break;
      case Lookup::No_Database:
        Got = "no database";
    }
    EXPECT_EQ(Got, Case.Want) << Case.Name;
  }
}

// The order of calls matters: the first two lookups run before there is a database. The first
// shows that the length of the name is checked ahead of the file, as it gives Name_Too_Long and
// not No_Database.
TEST_F(Database_Folder, LookupTellsWhatItFound) {
  ConfigDataStruct ConfigData;
  Record_Problem Problem;
  EXPECT_EQ(Get_Config_Data(std::string(76, 'L'), ConfigData, Problem),
            Lookup::Name_Too_Long);
  EXPECT_EQ(Get_Config_Data("GAME", ConfigData, Problem), Lookup::No_Database);
  Write_Database({"CUT.BIN;Cut;", "# " + S, "GAME.BIN;Game;", S2});
  EXPECT_EQ(Get_Config_Data("game", ConfigData, Problem), Lookup::Found);
  // The image is the one written in the record; the defaults would have given "game.BIN".
  EXPECT_STREQ(ConfigData.Cart_Image, "GAME.BIN");
  EXPECT_STREQ(ConfigData.Timer_Adj, "7");
  // The incomplete record of CUT.BIN does not disturb a lookup for another name; only asking for
  // CUT itself reports it.
  EXPECT_EQ(Get_Config_Data("NEW", ConfigData, Problem), Lookup::Defaults);
  EXPECT_STREQ(ConfigData.Cart_Image, "NEW.BIN");
  EXPECT_EQ(Get_Config_Data("CUT", ConfigData, Problem), Lookup::Problem);
  EXPECT_EQ(Problem_Text(Problem, true),
            "!out@3 Cartridge.Type no-second record=1 comment=2 stops=too-long@3");
}

}  // namespace
