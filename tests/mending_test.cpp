#include "mending.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The values of the second line as it was meant, each ended by its semicolon.
const std::string S = "2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;";

// Where Part, a piece of Line, starts in it; -1 for a piece of another text.
long Offset_In(std::string_view Line, std::string_view Part) {
  if (Part.data() < Line.data() ||
      Part.data() + Part.size() > Line.data() + Line.size()) {
    return -1;
  }
  return static_cast<long>(Part.data() - Line.data());
}

std::string Joined(const std::string_view* Values) {
  std::string Line;
  for (size_t Index = 0; Index < Second_Line_Fields; ++Index) {
    Line.append(Values[Index]);
    Line += ';';
  }
  return Line;
}

TEST(MendFirstLine, FindsTheSlip) {
  using Slip = Mended_First_Line::Slip_Kind;
  const struct {
    const char* Line;
    Slip Want;
    const char* Image;
    const char* Name;
    long Where;  // where the message points, in the line
    size_t Where_Size;
  } Cases[] = {
      {"GAME.BIN Game;", Mended_First_Line::Joined, "GAME.BIN", "Game", 8, 1},
      {"GAME.BIN   Game  ;", Mended_First_Line::Joined, "GAME.BIN", "Game  ", 8, 1},
      {"  GAME.BIN Game;", Mended_First_Line::Joined, "GAME.BIN", "Game", 10, 1},
      {"GAME.BIN,Game;", Mended_First_Line::Replaced, "GAME.BIN", "Game", 8, 1},
      {"GAME.BIN:  Game;", Mended_First_Line::Replaced, "GAME.BIN", "Game", 8, 1},
      {"GAME.BIN;;Game;", Mended_First_Line::Doubled, "GAME.BIN", "Game", 9, 0},
      {"GAME.BIN;; Game;", Mended_First_Line::Doubled, "GAME.BIN", "Game", 9, 0},
      // A dot of the name's own, in the image or after it.
      {"Mr. Do!.bin Mr. Do!;", Mended_First_Line::Joined, "Mr. Do!.bin", "Mr. Do!", 11,
       1},
      {"GAME.BIN Mr. Do!;", Mended_First_Line::Joined, "GAME.BIN", "Mr. Do!", 8, 1},
      {"A..BIN,Game;", Mended_First_Line::Replaced, "A..BIN", "Game", 6, 1},
      {"GAME.A26 Game;", Mended_First_Line::Joined, "GAME.A26", "Game", 8, 1},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    Taken_Fields Taken;
    std::string_view Line = Case.Line;
    Take(Line, Taken);
    Mended_First_Line Mended;
    ASSERT_TRUE(Mend_First_Line(Taken, Mended));
    EXPECT_EQ(Mended.Slip, Case.Want);
    EXPECT_EQ(Mended.Image, Case.Image);
    EXPECT_EQ(Mended.Name, Case.Name);
    EXPECT_EQ(Offset_In(Line, Mended.Where), Case.Where);
    EXPECT_EQ(Mended.Where.size(), Case.Where_Size);
  }
}

// Disabled while the guess takes the first dot followed by a letter or digit
// for the image's extension: here it guesses a ")" typed for the semicolon,
// after "Qb (V2.09", and the check tells that, with a warning that the image
// "Qb (V2.09" is not of the form NAME.bin.
TEST(MendFirstLine, AVersionNumberInTheImageEndsNoExtension) {
  Taken_Fields Taken;
  Take("Qb (V2.09) (PAL).bin Qb (V2.09) (PAL);", Taken);
  Mended_First_Line Mended;
  ASSERT_TRUE(Mend_First_Line(Taken, Mended));
  EXPECT_EQ(Mended.Slip, Mended_First_Line::Joined);
  EXPECT_EQ(Mended.Image, "Qb (V2.09) (PAL).bin");
  EXPECT_EQ(Mended.Name, "Qb (V2.09) (PAL)");
}

// Lines where the batch run's reading, an empty or missing name or the first
// two fields as they stand, is likeliest.
TEST(MendFirstLine, NoSlipToFind) {
  const std::string Long_Name(80, 'N');
  const std::string Cases[] = {
      "GAME.BIN;",                     // the name left out
      "GAME;",                         // no extension to end the image at
      "GAME Game;",                    // nor here
      "GAME.BIN ;",                    // nothing after it
      "GAME.BIN, ;",                   //
      "GAME. Game;",                   // a dot with no extension after it
      "GAME.BIN.Game;",                // a dot after the extension is the name's own
      "GAME.BIN;;;",                   // doubled, but no name after it
      "GAME.BIN;;" + Long_Name + ";",  // a name too long for its field
      "GAME.BIN;Game;x;",              // the third is not the name
      "GAME.BIN;Game;",
      "",
  };
  for (const std::string& Line : Cases) {
    Taken_Fields Taken;
    Take(Line, Taken);
    Mended_First_Line Mended;
    EXPECT_FALSE(Mend_First_Line(Taken, Mended)) << Line;
  }
}

struct Mended_Case {
  std::string Line;
  Mended_Line::Slip_Kind Want;
  size_t At;
  long Where;  // where the message points, in the line
  const char* Where_Text;
  const char* Before;
  std::string Values = S;
};

TEST(MendShortLine, FindsTheSlip) {
  const Mended_Case Cases[] = {
      {"2K;60;38;200;0;160B;B;Color;None;None;None;None;0;1;0;", Mended_Line::Joined, 6,
       18, "B", "160"},
      {"2K;60;38;200;0;160;B B;Color;None;None;None;None;0;1;0;", Mended_Line::Joined,
       7, 20, " ", "B"},
      {"2K;60;38;200;0;160  B;B;Color;None;None;None;None;0;1;0;", Mended_Line::Joined,
       6, 18, " ", "160"},
      {"2K;60;38;200;0;160,B;B;Color;None;None;None;None;0;1;0;", Mended_Line::Replaced,
       6, 18, ",", "160"},
      {"2K60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;", Mended_Line::Joined, 1,
       2, "6", "2K"},
      // Between two numbers the values as their fields mostly hold them.
      {"2K;60;38;2000;160;B;B;Color;None;None;None;None;0;1;0;", Mended_Line::Joined, 4,
       12, "0", "200"},
      {"2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;10;", Mended_Line::Joined,
       15, 52, "0", "1"},
      // A value left out with its semicolon: the message points at the value
      // it was left out before.
      {"2K;60;38;200;0;160;B;Color;None;None;None;None;0;1;0;", Mended_Line::Missing, 7,
       21, "Color", "", "2K;60;38;200;0;160;B;;Color;None;None;None;None;0;1;0;"},
      {"60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;", Mended_Line::Missing, 0,
       0, "60", "", ";60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;"},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Line);
    Taken_Fields Taken;
    Take(Case.Line, Taken);
    ASSERT_EQ(Taken.Count, Second_Line_Fields - 1);
    Mended_Line Mended;
    ASSERT_TRUE(Mend_Short_Line(Case.Line, Taken, Mended));
    EXPECT_EQ(Mended.Slip, Case.Want);
    EXPECT_EQ(Mended.At, Case.At);
    EXPECT_EQ(Offset_In(Case.Line, Mended.Where), Case.Where);
    EXPECT_EQ(Mended.Where, Case.Where_Text);
    if (Case.Want != Mended_Line::Missing) {
      EXPECT_EQ(Mended.Before, Case.Before);
    }
    EXPECT_EQ(Joined(Mended.Values), Case.Values);
  }
}

TEST(MendShortLine, TheBatchReadingIsLikeliest) {
  const std::string Cases[] = {
      // The last semicolon left out: the batch run reads the value all the same.
      S.substr(0, S.size() - 1),
      S.substr(0, S.size() - 1) + "   ",
      S.substr(0, S.size() - 2) + "  0",
      // The last value left out: no other place for it is likelier.
      S.substr(0, S.size() - 2),
      S.substr(0, S.size() - 2) + "  ",
  };
  for (const std::string& Line : Cases) {
    Taken_Fields Taken;
    Take(Line, Taken);
    ASSERT_EQ(Taken.Count, Second_Line_Fields - 1) << Line;
    Mended_Line Mended;
    EXPECT_FALSE(Mend_Short_Line(Line, Taken, Mended)) << Line;
  }
}

// The sixteen fields and the seventeenth, as the check takes them.
void Take_Long(std::string_view Line, Taken_Fields& Taken, Taken_Fields& More) {
  Take(Line, Taken);
  size_t PtrLine = Taken.End;
  More.Count = Take_Fields(Line, PtrLine, More.Values, Second_Line_Fields);
  More.End = PtrLine;
}

TEST(MendLongLine, FindsTheSlip) {
  const struct {
    Mended_Case Case;
    // The batch run's reading holds a value too long for its field: "Color"
    // shifted into a paddle's.
    bool Stops;
  } Cases[] = {
      {{"2K;60;;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;",
        Mended_Line::Doubled, 2, 6, "", ""},
       true},
      {{";2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;",
        Mended_Line::Doubled, 0, 0, "", ""},
       true},
      {{"2K;60;38;200;0;160;B;B;Color;None;None;;None;None;0;1;0;",
        Mended_Line::Doubled, 11, 39, "", ""},
       false},
      {{"2K;7;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;", Mended_Line::Extra,
        1, 3, "7", ""},
       true},
      {{"2K;60;38;200;0;160;B;B;Color;None;None;9;None;None;0;1;0;", Mended_Line::Extra,
        11, 39, "9", ""},
       false},
  };
  for (const auto& [Case, Stops] : Cases) {
    SCOPED_TRACE(Case.Line);
    Taken_Fields Taken;
    Taken_Fields More;
    Take_Long(Case.Line, Taken, More);
    ASSERT_EQ(Taken.Count, Second_Line_Fields);
    ASSERT_EQ(More.Count, 1U);
    Mended_Line Mended;
    bool Stopped = !Stops;
    ASSERT_TRUE(Mend_Long_Line(Taken, More, Mended, Stopped));
    EXPECT_EQ(Stopped, Stops);
    EXPECT_EQ(Mended.Slip, Case.Want);
    EXPECT_EQ(Mended.At, Case.At);
    EXPECT_EQ(Offset_In(Case.Line, Mended.Where), Case.Where);
    EXPECT_EQ(Mended.Where, Case.Where_Text);
    EXPECT_EQ(Joined(Mended.Values), Case.Values);
  }
}

TEST(MendLongLine, TheBatchReadingIsLikeliest) {
  const std::string Cases[] = {
      // A seventeenth field the batch run ignores: empty, or a value no field
      // would rather hold.
      S + ";",
      S + "  ;",
      S + "x;",
      S + "Color;",
      // A value too many at the end: the last two are equally likely the slip.
      "2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;7;0;",
  };
  for (const std::string& Line : Cases) {
    Taken_Fields Taken;
    Taken_Fields More;
    Take_Long(Line, Taken, More);
    ASSERT_EQ(Taken.Count, Second_Line_Fields) << Line;
    ASSERT_EQ(More.Count, 1U) << Line;
    Mended_Line Mended;
    bool Stops = true;
    EXPECT_FALSE(Mend_Long_Line(Taken, More, Mended, Stops)) << Line;
    EXPECT_FALSE(Stops) << Line;
  }
}

}  // namespace
