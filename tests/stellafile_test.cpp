#include "stellafile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::string_literals;

// The MD5s of the records read from Text, in order.
std::vector<std::string> Md5s_Of(const Stella_List& List) {
  std::vector<std::string> Md5s;
  for (const Stella_Record& Record : List.Records) {
    Md5s.emplace_back(Record.Value(Stella_Key::Md5));
  }
  return Md5s;
}

// What the reading of Text passes over, in order: each problem and each record
// without an MD5, with its line.
std::vector<std::string> Passed_Over(const std::string& Text) {
  static constexpr const char* Kinds[] = {"cut off", "open string", "wrong count"};
  std::vector<std::string> Passed;
  Stella_Reader Reader(Text);
  Stella_Record Record;
  Stella_Problem Problem{};
  for (;;) {
    switch (Reader.Next(Record, Problem)) {
      case Stella_Reader::Record:
        break;
      case Stella_Reader::Without_Md5:
        Passed.push_back("no MD5 at " + std::to_string(Record.Line));
        break;
      case Stella_Reader::Problem:
        Passed.push_back(Kinds[Problem.What] + " at "s + std::to_string(Problem.Line) +
                         (Problem.Same_Record ? ", of the same record" : ""));
        break;
      case Stella_Reader::End:
        return Passed;
    }
  }
}

TEST(ReadStellaList, BothSpellingsOfEveryKeyReadAsOne) {
  const std::pair<const char*, std::string_view> Spellings[] = {
      {"Cartridge.MD5", "Cart.MD5"},
      {"Cartridge.Name", "Cart.Name"},
      {"Cartridge.Type", "Cart.Type"},
      {"Cartridge.Manufacturer", "Cart.Manufacturer"},
      {"Cartridge.Invented", "Cart.Invented"},
      {"Console.LeftDifficulty", "Console.LeftDiff"},
      {"Console.RightDifficulty", "Console.RightDiff"},
      {"Console.TelevisionType", "Console.TVType"},
  };
  std::string Older;
  std::string Later;
  for (const auto& [Old, New] : Spellings) {
    const std::string Value = " \"" + std::string(Old) + " value\"\n";
    Older.append("\"").append(Old).append("\"").append(Value);
    Later.append("\"").append(New).append("\"").append(Value);
  }
  for (const std::string& Text : {Older, Later}) {
    Stella_List List = Read_Stella_List(Text + "\"\"\n");
    ASSERT_EQ(List.Records.size(), 1u) << Text;
    EXPECT_TRUE(List.Problems.empty());
    const Stella_Record& Record = List.Records[0];
    EXPECT_EQ(Record.Count(), std::size(Spellings));
    for (const auto& [Old, New] : Spellings) {
      EXPECT_EQ(Record.Value(New), Old + " value"s) << New;
    }
  }
}

TEST(ReadStellaList, AKeyGivenTwiceKeepsItsLastValueInEitherSpelling) {
  Stella_List List = Read_Stella_List(
      "\"Cart.MD5\" \"m\"\n"
      "\"Cart.Name\" \"first\"\n"
      "\"Cartridge.Name\" \"second\"\n"
      "\"Console.TVType\" \"Color\"\n"
      "\"Console.TelevisionType\" \"BW\"\n"
      "\"Cart.Name\" \"third\"\n"
      "\"\"\n");
  ASSERT_EQ(List.Records.size(), 1u);
  const Stella_Record& Record = List.Records[0];
  EXPECT_EQ(Record.Value(Stella_Key::Name), "third");
  EXPECT_EQ(Record.Value(Stella_Key::Television), "BW");
  EXPECT_EQ(Record.Count(), 3u);
}

TEST(ReadStellaList, ARecordOfManyKeysKeepsEachOnceWithItsLastValue) {
  for (size_t Keys : {3, 16, 17, 1000}) {
    std::string Text = "\"Cart.MD5\" \"m\"\n";
    for (const char* Round : {"first", "last"}) {
      for (size_t Key = 0; Key < Keys; ++Key) {
        const std::string Number = std::to_string(Key);
        Text += "\"Cartridge.K" + Number + "\" \"" + Round + Number + "\"\n";
      }
    }
    Text += "\"\"\n";
    Stella_Reader Reader(Text);
    Stella_Record Record;
    Stella_Problem Problem{};
    SCOPED_TRACE(Keys);
    ASSERT_EQ(Reader.Next(Record, Problem), Stella_Reader::Record);
    EXPECT_EQ(Record.Count(), Keys + 1);
    ASSERT_EQ(Record.Others.size(), Keys);
    for (size_t Key = 0; Key < Keys; ++Key) {
      const std::string Number = std::to_string(Key);
      EXPECT_EQ(Record.Others[Key].first, "Cart.K" + Number);
      EXPECT_EQ(Record.Value("Cart.K" + Number), "last" + Number);
    }
    EXPECT_EQ(Record.Value("Cart.K"), "");
  }
}

TEST(ReadStellaList, EscapesCommentsCrsAndTheTextAroundStrings) {
  const struct {
    std::string Text;  // the name's string, and what is around it on its line
    const char* Name;
  } Cases[] = {
      {R"("Say \"Hi\"")", R"(Say "Hi")"},
      {R"("back\\slash")", R"(back\slash)"},
      {R"("ends in \\")", R"(ends in \)"},
      {R"("\\\"")", R"(\")"},
      {R"("a\b\n")", R"(a\b\n)"},  // any other backslash stands as it is
      {R"("semi;colon" ; and a comment "Cart.Name" "not this")", "semi;colon"},
      {R"(stray words "name" more)", "name"},
      {"\"cr\r in\r\" \r", "cr in"},
      {"\"quote after a CR \\\r\"\"", "quote after a CR \""},
      {R"("")", ""},
  };
  for (const auto& Case : Cases) {
    Stella_List List = Read_Stella_List(
        "; a comment \"Cart.MD5\" \"not a record\"\r\n"
        "\"Cart.MD5\" \"m\" ; the image's\r\n"
        "\"Cart.Name\" " +
        Case.Text + "\r\n\"\"\r\n");
    SCOPED_TRACE(Case.Text);
    ASSERT_EQ(List.Records.size(), 1u);
    EXPECT_TRUE(List.Problems.empty());
    EXPECT_EQ(List.Records[0].Value(Stella_Key::Name), Case.Name);
    EXPECT_EQ(List.Records[0].Line, 2u);
  }
}

TEST(ReadStellaList, WhatIsPassedOverAndWhatIsNamed) {
  const std::string Good = "\"Cart.MD5\" \"good\"\n\"\"\n";  // two lines
  const struct {
    std::string Text;
    std::vector<std::string> Md5s;
    std::vector<std::string> Passed;
  } Cases[] = {
      {"", {}, {}},
      {"; only a comment\n\"\"\n\"\"\n", {}, {}},
      {Good + Good, {"good", "good"}, {}},
      // Two records on one line, and one without a line end.
      {R"("Cart.MD5" "a" "" "Cart.MD5" "b" "")", {"a", "b"}, {}},
      // Without an MD5, or with an empty one.
      {"\"Cart.Name\" \"x\"\n\"\"\n" + Good, {"good"}, {"no MD5 at 1"}},
      {Good + "\"Cart.MD5\" \"\"\n\"\"\n", {"good"}, {"no MD5 at 3"}},
      // A comment ends at a CR as at an LF; lines are counted by their LFs.
      {"; CRs only\r\"Cart.MD5\" \"cr\" ; its MD5\r\"\"\r", {"cr"}, {}},
      {"; \"Cart.MD5\" \"c\" \"\"\r\"Cart.MD5\"\n\"cut\"", {}, {"cut off at 1"}},
      // Cut off by the end of the file: named at its first line.
      {Good + "\n\"Cart.MD5\" \"cut\"\n", {"good"}, {"cut off at 4"}},
      {Good + "\"Cart.MD5\"", {"good"}, {"cut off at 3"}},
      // A string left open: its record is passed over, the next one read.
      {"\"Cart.MD5\" \"open\"\n\"Cart.Name\" \"no end\n\"Cart.Type\" \"F8\"\n\"\"\n" +
           Good,
       {"good"},
       {"open string at 2"}},
      {"\"Cart.MD5\" \"open\"\n\"Cart.Name no end\n\"Cart.Type\" \"F8\"\n\"\"\n" + Good,
       {"good"},
       {"open string at 2"}},
      {"\"Cart.MD5\" \"open\"\n\"Cart.Name\" \"ends \\\"\n\"\"\n" + Good,
       {"good"},
       {"open string at 2"}},
      // Two strings left open in one record are two problems of one record.
      {"\"Cart.MD5\" \"open\n\"Cart.Name\" \"no end\n\"\"\n" + Good,
       {"good"},
       {"open string at 1", "open string at 2, of the same record"}},
      // ... and at the end of the file, it is cut off too.
      {Good + "\"Cart.MD5\" \"at the end",
       {"good"},
       {"open string at 3", "cut off at 3, of the same record"}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(Md5s_Of(Read_Stella_List(Case.Text)), Case.Md5s);
    EXPECT_EQ(Passed_Over(Case.Text), Case.Passed);
  }
}

// Everything a record holds and where it stands, as one text to compare.
std::string Told(const Stella_Record& Record) {
  std::string Text = "record at " + std::to_string(Record.Line) + ", byte " +
                     std::to_string(Record.Offset) + ":";
  for (size_t Index = 0; Index < Stella_Key_Count; ++Index) {
    Text.append(" ").append(Record.Read[Index]);
  }
  for (const auto& [Key, Value] : Record.Others) {
    Text.append(" ").append(Key).append("=").append(Value);
  }
  return Text + "\n";
}

// Everything that Reader gives, in order, as one text to compare.
std::string Reading(Stella_Reader& Reader) {
  std::string Text;
  Stella_Record Record;
  Stella_Problem Problem{};
  for (;;) {
    switch (Reader.Next(Record, Problem)) {
      case Stella_Reader::Record:
        Text += Told(Record);
        break;
      case Stella_Reader::Without_Md5:
        Text += "without an MD5, " + Told(Record);
        break;
      case Stella_Reader::Problem:
        Text += "problem " + std::to_string(Problem.What) + " at " +
                std::to_string(Problem.Line) + ": " + std::to_string(Problem.Values) +
                " values for " + std::to_string(Problem.Columns) +
                (Problem.Same_Record ? ", of the same record" : "") + "\n";
        break;
      case Stella_Reader::End:
        return Text;
    }
  }
}

// The list Text in a file of its own, read from its start.
struct List_File {
  explicit List_File(const std::string& Text) : File(std::tmpfile()) {
    EXPECT_NE(File, nullptr);
    EXPECT_EQ(std::fwrite(Text.data(), 1, Text.size(), File), Text.size());
    std::rewind(File);
  }
  ~List_File() { std::fclose(File); }
  List_File(const List_File&) = delete;
  List_File& operator=(const List_File&) = delete;
  std::FILE* File;
};

// A record of many keys, each given twice, whose strings run past a piece of
// the file.
std::string Record_Of_Many_Keys() {
  std::string Text = "\"Cart.MD5\" \"many\"\n";
  for (const char* Round : {"first", "last"}) {
    for (int Key = 0; Key < 40; ++Key) {
      Text += "\"Key" + std::to_string(Key) + "\" \"" + Round + std::string(60, '.') +
              "\"\n";
    }
  }
  return Text + "\"\"\n";
}

TEST(ReadStellaList, AFileReadInPiecesGivesWhatTheBytesReadWholeGive) {
  const std::string Record = "\"Cart.MD5\" \"m\"\n\"Cart.Name\" \"Name\"\n\"\"\n";
  const std::string Texts[] = {
      "",
      Record,
      Record + Record,
      // Escapes, CRs and comments that a piece may cut anywhere.
      "; \"Cart.MD5\" \"not\"\r\n\"Cart.MD5\"\r \"a\\\\b\\\"c\\\r\"\" ; x\r\n"
      "\"Cartridge.Name\" \"cr\r\r in \\q\"\r\n\"Cartridge.Invented\" \"i\"\r\n\"\"\r\n",
      // Two records on a line without a line end, then one cut off.
      "\"Cart.MD5\" \"a\" \"\" \"Cart.MD5\" \"b\" \"\" \"Cart.MD5\" \"c\"",
      // A string left open, and at the end of the file.
      "\"Cart.MD5\" \"o\"\n\"Cart.Name\" \"no end\n\"\"\n" + Record +
          "\"Cart.MD5\" \"e",
      // A record longer than the room of several pieces, and lines longer than a
      // piece.
      "\"Cart.MD5\" \"long\"\n" + std::string(900, ' ') + "\"Cart.Note\" \"" +
          std::string(5000, 'n') + "\"\n; " + std::string(3000, 'c') + "\n\"\"\n" +
          Record,
      Record_Of_Many_Keys() + Record_Of_Many_Keys() + Record,
      // Stella's table, its lines cut by the pieces anywhere.
      "Cart_MD5|Cart_Name|Cart_Note\r\nm1|One|\r\nm2|Two|" + std::string(5000, 'n') +
          "\r\n\nm3|x\n|No MD5|\nm4|Four|four",
      "Cart_MD5|Car",
  };
  for (const std::string& Text : Texts) {
    Stella_Reader Whole_Reader(Text);
    const std::string Whole = Reading(Whole_Reader);
    for (size_t Piece : {1, 2, 3, 7, 64, 4096}) {
      SCOPED_TRACE(Text.substr(0, 60) + " in pieces of " + std::to_string(Piece));
      List_File List(Text);
      Stella_Reader Reader(List.File, Piece);
      EXPECT_EQ(Reading(Reader), Whole);
      EXPECT_FALSE(Reader.Read_Failed());
    }
  }
}

TEST(ReadStellaList, ARecordIsReadAgainFromWhereItStands) {
  const std::string Texts[] = {
      "; a list\n\"Cart.MD5\" \"a\" \"\" \"Cart.MD5\" \"b\" \"\"\r\n" +
          Record_Of_Many_Keys() +
          "\"Cart.MD5\" \"open\n\"\"\n\"Cart.MD5\" \"last\"\n\"\"\n",
      "Cart_MD5|Cart_Name|Cart_Note\r\na|A|\r\n\r\nb|B|x|y\nc|C|n\nd|D|n",
  };
  for (const std::string& Text : Texts) {
    const Stella_List List = Read_Stella_List(Text);
    List_File File(Text);
    Stella_Reader Whole(Text);
    Stella_Reader In_Pieces(File.File, 7);
    EXPECT_FALSE(Whole.Read_From(0, 1));  // before the first line tells the form
    for (Stella_Reader* Reader : {&Whole, &In_Pieces}) {
      Reading(*Reader);
      // Backwards, so that each reading starts elsewhere than the last ended.
      for (size_t Place = List.Records.size(); Place-- > 0;) {
        const Stella_Record& Expected = List.Records[Place];
        SCOPED_TRACE(Told(Expected));
        ASSERT_TRUE(Reader->Read_From(Expected.Offset, Expected.Line));
        Stella_Record Again;
        Stella_Problem Problem{};
        ASSERT_EQ(Reader->Next(Again, Problem), Stella_Reader::Record);
        EXPECT_EQ(Told(Again), Told(Expected));
      }
    }
    EXPECT_EQ(List.Records.size(), 3u + (Text[0] == ';' ? 1 : 0));
    EXPECT_FALSE(Whole.Read_From(Text.size() + 1, 1));
  }
}

TEST(ReadStellaList, StellasTableOfEveryCartridge) {
  const struct {
    std::string Text;
    std::string Told;  // what the reading gives
  } Cases[] = {
      // Each name of the first line is a key with its first _ read as a dot,
      // in either spelling; the values stand as they are, CRs aside.
      {"Cart_MD5|Cartridge_Name|Console_LeftDifficulty|Cart_Odd_Key|Display_Format\r\n"
       "m1|Say \"Hi\"; \\now|A|o|PAL\r\n"
       "m2|Cr\rin|||\n",
       "record at 2, byte 76: m1 Say \"Hi\"; \\now  PAL      A" + std::string(8, ' ') +
           "Cart.Odd_Key=o\n"
           "record at 3, byte 103: m2 Crin" +
           std::string(16, ' ') + "Cart.Odd_Key=\n"},
      // Another count of values is a problem at its line; a line without an MD5
      // or without anything is passed over; the last line needs no line end.
      {"Cart_MD5|Cart_Name\n|No MD5\n\n\r\nm|One|Two\nm3\nm4|Four",
       "without an MD5, record at 2, byte 19:  No MD5" + std::string(15, ' ') +
           "\nproblem 2 at 5: 3 values for 2\nproblem 2 at 6: 1 values for 2\n"
           "record at 7, byte 43: m4 Four" +
           std::string(15, ' ') + "\n"},
      {"Cart_MD5|Cart_Name", ""},
      {"Cart_MD5|Cart_Name\n", ""},
      // A first line of another start is a properties file's.
      {"Cart_MD5\n\"Cart.MD5\" \"p\" \"\"",
       "record at 2, byte 9: p" + std::string(16, ' ') + "\n"},
      {"\nCart_MD5|Cart_Name\nm|Name\n", ""},
      {"cart_md5|Cart_Name\nm|Name\n", ""},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    Stella_Reader Reader(Case.Text);
    EXPECT_EQ(Reading(Reader), Case.Told);
  }
}

TEST(ReadStellaList, EachProblemHasItsWords) {
  for (Stella_Problem::Kind What :
       {Stella_Problem::Cut_Off, Stella_Problem::Unclosed_String,
        Stella_Problem::Wrong_Count}) {
    EXPECT_EQ(Stella_Problem_Words(Stella_Problem{What, 1}).empty(), false);
  }
  EXPECT_EQ(Stella_Problem_Words(Stella_Problem{Stella_Problem::Wrong_Count, 4, 3, 29}),
            "the line has 3 values where the first line names 29, and is passed over");
  EXPECT_EQ(Stella_Problem_Words(Stella_Problem{Stella_Problem::Wrong_Count, 4, 1, 2}),
            "the line has 1 value where the first line names 2, and is passed over");
}

}  // namespace
