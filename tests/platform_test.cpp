#include "platform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// A run of whole lines as the lines the reader would deliver one by one: split
// at each LF, every CR dropped.
void Add_Run(std::string_view Run, std::vector<std::string>& Lines) {
  EXPECT_FALSE(Run.empty());
  EXPECT_EQ(Run.find('\0'), std::string_view::npos);
  while (!Run.empty()) {
    size_t Lf = Run.find('\n');
    std::string Line;
    for (char Letter : Run.substr(0, Lf)) {
      if (Letter != '\r') {
        Line += Letter;
      }
    }
    Lines.push_back(Line);
    Run.remove_prefix(Lf == std::string_view::npos ? Run.size() : Lf + 1);
  }
}

enum class Reading { By_Line, In_Runs, In_Traded_Runs };

// Writes Bytes to a scratch file and reads it back as DOS text, line by line or
// a run of lines at a time; a line holding a NUL byte ends the reading as
// "<NUL>". Traded runs are read in small pieces, each into a buffer of its own
// that is traded in before the read and kept after it: every run is taken apart
// only at the end, so that one that a later read overwrote shows.
std::vector<std::string> Read_Lines(const std::string& Bytes,
                                    Reading How = Reading::By_Line) {
  char Name[] = "/tmp/romforge-reader-XXXXXX";
  int File = mkstemp(Name);
  EXPECT_GE(File, 0);
  EXPECT_EQ(write(File, Bytes.data(), Bytes.size()),
            static_cast<ssize_t>(Bytes.size()));
  close(File);
  Text_Reader Reader;
  EXPECT_TRUE(Reader.Open(Name));
  constexpr size_t Piece = 16;
  if (How == Reading::In_Traded_Runs) {
    Reader.Read_In_Pieces_Of(Piece);
  }
  struct Kept_Run {
    std::unique_ptr<char[]> Buffer;
    std::string_view Run;
  };
  std::vector<Kept_Run> Kept;
  std::vector<std::string> Lines;
  std::string_view Line;
  Text_Reader::Result Result;
  for (;;) {
    std::unique_ptr<char[]> Spare(new char[2 * Piece + 64]);
    size_t Capacity = 2 * Piece;
    if (How == Reading::In_Traded_Runs) {
      Reader.Trade_Buffer(Spare, Capacity);
    }
    Result = How == Reading::By_Line ? Reader.Read_Line(Line) : Reader.Read_Lines(Line);
    if (Result != Text_Reader::Line) {
      break;
    }
    if (How == Reading::By_Line) {
      Lines.emplace_back(Line);
      continue;
    }
    EXPECT_EQ(Reader.Last_Line_Ended(), Line.back() == '\n');
    if (How == Reading::In_Traded_Runs) {
      Reader.Trade_Buffer(Spare, Capacity);
      Kept.push_back({std::move(Spare), Line});
    } else {
      Add_Run(Line, Lines);
    }
  }
  for (const Kept_Run& Earlier : Kept) {
    Add_Run(Earlier.Run, Lines);
  }
  if (Result == Text_Reader::Nul_Byte) {
    Lines.emplace_back("<NUL>");
  }
  unlink(Name);
  return Lines;
}

using Lines = std::vector<std::string>;

struct Reader_Case {
  std::string Bytes;
  std::vector<std::string> Want;
};

std::vector<Reader_Case> Dos_Cases() {
  return {

      {"", {}},
      {"\n", {""}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"last line without end", {"last line without end"}},
      {"a\r\r\nb\rc\r", {"a", "bc"}},
      {"\r", {""}},
      {"a\n\x1a"
       "b\n",
       {"a"}},
      {"ab\x1a"
       "cd\nef\n",
       {"ab"}},
      {"\x1a", {}},
      {"\xEF\xBB\xBF# comment\n", {"# comment"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"a\n\xEF\xBB\xBF\n", {"a", "\xEF\xBB\xBF"}},
      {std::string("ok\na\0b\nc\n", 9), {"ok", "<NUL>"}},
      {std::string("\0", 1), {"<NUL>"}},
  };
}

TEST(TextReader, DosConventions) {
  for (const auto& Case : Dos_Cases()) {
    EXPECT_EQ(Read_Lines(Case.Bytes), Case.Want) << testing::PrintToString(Case.Bytes);
  }
}

TEST(TextReader, RunsOfLinesAgreeWithLines) {
  for (const auto& Case : Dos_Cases()) {
    EXPECT_EQ(Read_Lines(Case.Bytes, Reading::In_Runs), Case.Want)
        << testing::PrintToString(Case.Bytes);
    EXPECT_EQ(Read_Lines(Case.Bytes, Reading::In_Traded_Runs), Case.Want)
        << testing::PrintToString(Case.Bytes);
  }
}

TEST(TextReader, LongLinesStayWholeAcrossReads) {
  // Lines far longer than one read, and lines straddling the read boundary.
  std::string Long(300000, 'x');
  std::string Bytes = "#" + Long + "\r\nshort\n";
  Lines Want = {"#" + Long, "short"};
  for (int Index = 0; Index < 40000; ++Index) {
    std::string Line = "line " + std::to_string(Index);
    Bytes += Line + "\r\n";
    Want.push_back(Line);
  }
  EXPECT_EQ(Read_Lines(Bytes), Want);
  EXPECT_EQ(Read_Lines(Bytes, Reading::In_Runs), Want);
  EXPECT_EQ(Read_Lines(Bytes, Reading::In_Traded_Runs), Want);
}

TEST(TextReader, NulEndsAnEndlessLineAtOnce) {
  Text_Reader Reader;
  ASSERT_TRUE(Reader.Open("/dev/zero"));
  std::string_view Line;
  EXPECT_EQ(Reader.Read_Line(Line), Text_Reader::Nul_Byte);
}

TEST(TextReader, ReadErrorIsNotTheEnd) {
  Text_Reader Reader;
  ASSERT_TRUE(Reader.Open("/"));  // a directory opens, but cannot be read
  std::string_view Line;
  EXPECT_EQ(Reader.Read_Line(Line), Text_Reader::Error);
}

TEST(TextReader, MissingFileDoesNotOpen) {
  Text_Reader Reader;
  EXPECT_FALSE(Reader.Open("/nonexistent/ROMFORGE.CFG"));
}

// Names that are one file where case is ignored, and names that are not.
TEST(FileNameKey, SameExactlyWhereTheFileSystemFoldsCase) {
  const struct {
    const char* One;
    const char* Other;
    bool Same;
  } Cases[] = {
      {"game.VCS", "GAME.vcs", true},
      {"GAME1.VCS", "GAME2.VCS", false},
      {"", "", true},
      {"\xC3\xA9T\xC3\xA9.BIN", "\xC3\x89T\xC3\x89.BIN",
       true},                                          // \u00e9T\u00e9, \u00c9T\u00c9
      {"\xCF\x83\xCE\xB9", "\xCE\xA3\xCE\x99", true},  // Greek, two bytes each
      {"\xD0\xB6\xE2\x82\xAC", "\xD0\x96\xE2\x82\xAC", true},  // Cyrillic, and a euro
      {"STRA\xC3\x9F"
       "E",
       "STRASSE", false},               // no single upper case
      {"\xC3\xA9", "\xC3\xA8", false},  // \u00e9 is not \u00e8
      // Not UTF-8, so a to z only: Latin-1's \xE9 and \xC9, a stray byte after a
      // valid character, an overlong form of A and a.
      {"\xE9t\xE9.bin", "\xE9T\xE9.BIN", true},
      {"\xE9T\xE9.BIN", "\xC9T\xC9.BIN", false},
      {"\xC3\xA9x\xFF", "\xC3\x89X\xFF", false},
      {"\xC3\xA9x\xFF", "\xC3\xA9X\xFF", true},
      {"\xC1\x81", "\xC1\xA1", false},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(File_Name_Key(Case.One) == File_Name_Key(Case.Other), Case.Same)
        << Case.One << " and " << Case.Other;
  }
}

// The key's locale is its own: the program's stays as it was.
TEST(FileNameKey, LeavesTheProgramsLocale) {
  const std::string Before = std::setlocale(LC_ALL, nullptr);
  File_Name_Key("\xC3\xA9");
  EXPECT_EQ(std::setlocale(LC_ALL, nullptr), Before);
  EXPECT_EQ(std::toupper(0xE9), 0xE9);
}

}  // namespace
