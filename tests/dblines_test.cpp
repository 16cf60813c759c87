/*
 * Checks how data lines are paired into records and how a line out of step gets its cause.
 * Pairing_Of drives a pairing as a reader would: comments go to Watch_Comment, data lines through
 * Take to Place, and after the last line come Settle_At_End and, if the data has ended,
 * Unfinished. A line may be placed only when a later one arrives, so the pairing has to keep the
 * text, fields and CR positions of a line it holds. The placements become one string such as "1
 * first, 2 second", which the cases compare.
 */
#include "dblines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string A = "A.BIN;A;";
const std::string B = "B.BIN;B;";
const std::string S = "2K;60;38;200;0;160;B;B;Color;None;None;None;None;0;1;0;";
const std::string S2 = "4K;30;40;190;8;152;A;B;Mono;0;0;None;None;1;1;7;";

const char* Cause_Name(Step_Cause Cause) {
  switch (Cause) {
    case Step_Cause::Stray:
      return "stray";
    case Step_Cause::No_Second_Line:
      return "no-second";
    case Step_Cause::Repeats_First:
      return "repeats-first";
    case Step_Cause::No_First_Line:
      return "no-first";
    case Step_Cause::Repeats_Second:
      return "repeats-second";
  }
  // Reached only by a value outside the enumerators, and then it fails the comparison of the
  // texts.
  return "?";
}

// A line as the reader gives it: its CRs dropped, and where they stood.
struct Read_Line {
  std::string Text;
  std::vector<size_t> Crs;
};

// Each position counts the letters kept before the CR, so it is an index into the text without
// CRs. "no\rte\r one" becomes "note one" with positions 2 and 4.
Read_Line Without_Crs(const std::string& Line) {
  Read_Line Read;
  for (char Letter : Line) {
    if (Letter == '\r') {
      Read.Crs.push_back(Read.Text.size());
    } else {
      Read.Text += Letter;
    }
  }
  return Read;
}

// Feeds Lines (numbered from 1) to a pairing as a walk does, each from a buffer
// of its own that is overwritten and freed once its placements are read, as
// the reader's is: a placement that still points into an earlier line shows
// the wrong text, and a sanitizer sees the read. Every placement must hold its
// own line's text, CRs and fields. Ended: whether the data ends after the last
// line, rather than reading stopping there.
std::string Pairing_Of(const std::vector<std::string>& Lines, bool Ended = true) {
  Record_Pairing Pairing;
  // Refilled for each data line, so the fields of a held line have to be kept apart from it.
  Taken_Fields Taken;
  Placement Placed[Most_Placements];
  std::string Text;
  // One call can give several placements: in A, B, S the line B is first out of step and then a
  // first line. As the lambda returns nothing, it may use ASSERT; a failure leaves only the
  // lambda.
  auto Tell = [&](size_t Count) {
    for (size_t Index = 0; Index < Count; ++Index) {
      const Placement& Place = Placed[Index];
      // Checked first because Number - 1 is used as an index below, and 0 would wrap around.
      ASSERT_GE(Place.Line.Number, 1U);
      ASSERT_LE(Place.Line.Number, Lines.size());
      Read_Line Want = Without_Crs(Lines[Place.Line.Number - 1]);
      EXPECT_EQ(Place.Line.Text, Want.Text) << "line " << Place.Line.Number;
      EXPECT_EQ(*Place.Line.Crs_Dropped, Want.Crs) << "line " << Place.Line.Number;
      // Taken may be null for a line out of step, but the roles of first and second line require
      // it, as checked in the switch.
      if (Place.Taken != nullptr) {
        Taken_Fields Own;
        Take(Want.Text, Own);
        ASSERT_EQ(Place.Taken->Count, Own.Count) << "line " << Place.Line.Number;
        for (size_t Field = 0; Field < Own.Count; ++Field) {
          EXPECT_EQ(Place.Taken->Values[Field], Own.Values[Field])
              << "line " << Place.Line.Number;
        }
      }
      Text += Text.empty() ? "" : ", ";
      Text += std::to_string(Place.Line.Number);
      switch (Place.Role) {
        case Placement::First_Line:
          Text += " first";
          EXPECT_NE(Place.Taken, nullptr);
          break;
        case Placement::Second_Line:
          Text += " second";
          EXPECT_NE(Place.Taken, nullptr);
          break;
        case Placement::Out_Of_Step:
          Text += std::string(" out ") + Cause_Name(Place.Cause) +
                  " record=" + std::to_string(Place.Record_Line);
          if (Place.Commented_Line != 0) {
            Text += " comment=" + std::to_string(Place.Commented_Line);
          }
          break;
      }
    }
  };
  for (size_t Index = 0; Index < Lines.size(); ++Index) {
    Read_Line Read = Without_Crs(Lines[Index]);
    std::unique_ptr<char[]> Buffer(new char[Read.Text.size() + 1]);
    std::copy(Read.Text.begin(), Read.Text.end(), Buffer.get());
    Line_At_Hand Line{std::string_view(Buffer.get(), Read.Text.size()),
                      static_cast<unsigned long>(Index + 1), &Read.Crs};
    // Comments and blank lines get no placement, but the pairing still has to see them: a comment
    // between two equal second lines means that the second is no repeat.
    if (!Is_Line_Of_Data(Line.Text)) {
      Pairing.Watch_Comment(Line);
    } else {
      Take(Line.Text, Taken);
      // Read before the buffer is overwritten, since a placement of the line at hand may point
      // into it.
      Tell(Pairing.Place(Line, Taken, Placed));
    }
    std::fill(Buffer.get(), Buffer.get() + Read.Text.size(), 'X');
    std::fill(Read.Crs.begin(), Read.Crs.end(), 999);
  }
  // A line still held is placed here, when the buffers of all lines are gone.
  Tell(Pairing.Settle_At_End(Ended, Placed));
  Record_Problem Problem;
  Problem.Commented_Line = 12345;  // what an earlier problem left
  // Only asked where the data has ended. Unfinished has to reset Commented_Line itself, or the
  // text would show comment=12345.
  if (Ended && Pairing.Unfinished(Problem)) {
    EXPECT_EQ(Problem.Kind, No_Second_Line);
    EXPECT_EQ(Problem.Line, Problem.Record_Line);
    Text += (Text.empty() ? "" : ", ") + std::string("unfinished record=") +
            std::to_string(Problem.Record_Line);
    if (Problem.Commented_Line != 0) {
      Text += " comment=" + std::to_string(Problem.Commented_Line);
    }
  }
  return Text;
}

struct Pairing_Case {
  const char* Name;
  std::vector<std::string> Lines;
  const char* Want;
  // False stands for reading that stopped early: a last line held between records is then a first
  // line, while at the end of the data it is stray.
  bool Ended = true;
};

TEST(RecordPairing, PlacesEachLine) {
  const Pairing_Case Cases[] = {
      {"clean records", {A, S, B, S2}, "1 first, 2 second, 3 first, 4 second"},
      {"comments, blank and indented lines",
       {"# A.BIN;A;", A, "", "  # " + S, "   " + S, "  " + B, S2},
       "2 first, 5 second, 6 first, 7 second"},
      {"an empty database", {}, ""},
      {"only comments", {"# x;y;", "", "#"}, ""},
      {"a second line a semicolon short, and one a value long",
       {A, S.substr(0, S.size() - 1), B, S + "7;"},
       "1 first, 2 second, 3 first, 4 second"},

      {"a record without its second line, then a first line",
       {A, B, S},
       "1 first, 2 out no-second record=1, 2 first, 3 second"},
      {"its second line commented out",
       {A, "# " + S, B, S},
       "1 first, 3 out no-second record=1 comment=2, 3 first, 4 second"},
      {"its second line commented out, at the end of the data",
       {S, A, "#" + S},
       "1 out no-first record=0, 2 first, unfinished record=2 comment=3"},
      {"the comment of one record is not named for the next",
       {A, "# " + S, S, B, "C.BIN;C;", S},
       "1 first, 3 second, 4 first, 5 out no-second record=4, 5 first, 6 second"},
      {"a record cut off by the end",
       {A, S, B},
       "1 first, 2 second, 3 first, unfinished record=3"},

      {"a first line typed twice",
       {A, A, S},
       "1 first, 2 out repeats-first record=1, 3 second"},
      {"and three times",
       {A, A, A, S},
       "1 first, 2 out repeats-first record=1, 3 out repeats-first record=1, 4 second"},
      {"a first line typed again below its commented-out second line",
       {A, "# " + S, A, S},
       "1 first, 3 out no-second record=1 comment=2, 3 first, 4 second"},

      {"a second line whose first line is commented out",
       {A, S, "#" + B, S2},
       "1 first, 2 second, 4 out no-first record=0 comment=3"},
      {"a second line without a first line",
       {A, S, "", S2},
       "1 first, 2 second, 4 out no-first record=0"},
      {"a commented-out first line is forgotten once a data line follows it",
       {"#" + B, A, S, S2},
       "2 first, 3 second, 4 out no-first record=0"},
      {"a second line at the top",
       {S, S},
       "1 out no-first record=0, 2 out no-first record=0"},

      {"a second line repeated right below",
       {A, S, S, B, S2},
       "1 first, 2 second, 3 out repeats-second record=1, 4 first, 5 second"},
      {"three times",
       {A, S, S, S},
       "1 first, 2 second, 3 out repeats-second record=1, 4 out repeats-second "
       "record=1"},
      {"a copy with a comment between is no repeat",
       {A, S, "# note", S},
       "1 first, 2 second, 4 out no-first record=0"},
      {"a copy of another record's line is no repeat",
       {A, S, B, S2, S},
       "1 first, 2 second, 3 first, 4 second, 5 out no-first record=0"},

      {"a stray line between records",
       {A, S, "see the notes", B, S},
       "1 first, 2 second, 3 out stray record=0, 4 first, 5 second"},
      {"a stray line where a second line is due",
       {A, "to do:", S},
       "1 first, 2 out stray record=1, 3 second"},
      {"a line held before a second line is taken as its first line",
       {A, S, "note", S},
       "1 first, 2 second, 3 first, 4 second"},
      {"a first line a field short or long is taken as one by its second line",
       {"A.BIN A;", S, "B.BIN;;B;", S2},
       "1 first, 2 second, 3 first, 4 second"},

      {"a held line settled at the end of the data",
       {A, S, "the end"},
       "1 first, 2 second, 3 out stray record=0"},
      {"and where reading stops",
       {A, S, "the end"},
       "1 first, 2 second, 3 first",
       false},
      {"a held line settled at the end where a second line is due",
       {A, "to do:"},
       "1 first, 2 second"},

      // Each time the line at hand is held while the one held before it is
      // settled.
      {"a line held, then another in the same feed",
       {A, S, "note one", "note two", B, S},
       "1 first, 2 second, 3 first, 4 second, 5 first, 6 second"},
      {"three held lines inside a record",
       {A, "to do:", "and this", "and that", S},
       "1 first, 2 second, 3 first, 4 out stray record=3, 5 second"},
      {"held lines with CRs of their own",
       {A, S, "no\rte\r one", "n\rote two", "three\r", B, S},
       "1 first, 2 second, 3 first, 4 second, 5 out stray record=0, 6 first, 7 second"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Pairing_Of(Case.Lines, Case.Ended), Case.Want) << Case.Name;
  }
}

// A first line typed twice starts no record of its own; one without its second
// line does.
TEST(RecordPairing, CountsTheRecordsItStarts) {
  Record_Pairing Pairing;
  Taken_Fields Taken;
  Placement Placed[Most_Placements];
  std::vector<size_t> No_Crs;
  unsigned long Number = 0;
  // A, B and C.BIN start the three records. The second A repeats a first line, and the last S
  // repeats a second line, so neither adds to the count.
  for (const std::string& Text : {A, A, S, B, std::string("C.BIN;C;"), S, S}) {
    Take(Text, Taken);
    Pairing.Place({Text, ++Number, &No_Crs}, Taken, Placed);
  }
  EXPECT_EQ(Pairing.Records(), 3U);
}

// The out-of-step placement carries what the message needs.
TEST(StepProblem, TakesTheCauseAndItsLines) {
  // The three line numbers 7, 5 and 6 all differ, so a mix-up between them in the conversion would
  // show.
  Placement Placed;
  std::vector<size_t> No_Crs;
  Placed.Role = Placement::Out_Of_Step;
  Placed.Line = {"B.BIN;B;", 7, &No_Crs};
  Placed.Cause = Step_Cause::No_Second_Line;
  Placed.Record_Line = 5;
  Placed.Commented_Line = 6;
  Record_Problem Problem = Step_Problem(Placed);
  EXPECT_EQ(Problem.Kind, Out_Of_Step);
  EXPECT_EQ(Problem.Line, 7U);
  EXPECT_EQ(Problem.Cause, Step_Cause::No_Second_Line);
  EXPECT_EQ(Problem.Record_Line, 5U);
  EXPECT_EQ(Problem.Commented_Line, 6U);
}

}  // namespace
