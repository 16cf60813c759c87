/*
 * Checks how a Text_Reader splits a file into lines by DOS rules: CRs are dropped, a 0x1A byte
 * ends the text, a UTF-8 byte order mark is skipped at the start only, and a NUL byte stops the
 * reading. Read_Lines serves the tests that compare whole files; the others call Read_Line
 * themselves to see the CR positions or the result that ends the reading.
 */
#include "dostext.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Writes Bytes to a scratch file and reads it back as DOS text, line by line; a
// line holding a NUL byte ends the reading as "<NUL>".
std::vector<std::string> Read_Lines(const std::string& Bytes) {
  // An array and not a pointer to a literal, because mkstemp writes the name it chose over the
  // X's.
  char Name[] = "/tmp/romforge-reader-XXXXXX";
  int File = mkstemp(Name);
  EXPECT_GE(File, 0);
  EXPECT_EQ(write(File, Bytes.data(), Bytes.size()),
            static_cast<ssize_t>(Bytes.size()));
  close(File);
  Text_Reader Reader;
  EXPECT_TRUE(Reader.Open(Name));
  std::vector<std::string> Lines;
  std::string_view Line;
  Text_Reader::Result Result;
  while ((Result = Reader.Read_Line(Line)) == Text_Reader::Line) {
    // Copies the text out of the view before the next read.
    Lines.emplace_back(Line);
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

// Literals are split after \x1a because a following b or c would be read as part of the escape.
// Texts with a NUL give their length, as they would otherwise end at it. A lone CR still makes one
// empty line, while a lone 0x1A or byte order mark makes none.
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

TEST(TextReader, LongLinesStayWholeAcrossReads) {
  // Lines far longer than one read, and lines straddling the read boundary.
  std::string Long(300000, 'x');
  std::string Bytes = "#" + Long + "\r\nshort\n";
  Lines Want = {"#" + Long, "short"};
  // The numbers make a lost, doubled or joined line show up.
  for (int Index = 0; Index < 40000; ++Index) {
    std::string Line = "line " + std::to_string(Index);
    Bytes += Line + "\r\n";
    Want.push_back(Line);
  }
  EXPECT_EQ(Read_Lines(Bytes), Want);
}

TEST(TextReader, TellsWhereCrsWereDroppedFromInsideALine) {
  char Name[] = "/tmp/romforge-reader-XXXXXX";
  int File = mkstemp(Name);
  ASSERT_GE(File, 0);
  // Positions count in the line without its CRs: one CR after "a" gives 1, two after "b" give 2
  // twice, and the first after "c" gives 3.
  const std::string Bytes = "a\rb\r\rc\r\r\nplain\r\n\rx\n";
  ASSERT_EQ(write(File, Bytes.data(), Bytes.size()),
            static_cast<ssize_t>(Bytes.size()));
  close(File);
  Text_Reader Reader;
  ASSERT_TRUE(Reader.Open(Name));
  std::string_view Line;
  ASSERT_EQ(Reader.Read_Line(Line), Text_Reader::Line);
  EXPECT_EQ(Line, "abc");
  // The CR before the LF ends the line; the one before it was inside.
  EXPECT_EQ(Reader.Crs_Dropped(), (std::vector<size_t>{1, 2, 2, 3}));
  ASSERT_EQ(Reader.Read_Line(Line), Text_Reader::Line);
  EXPECT_EQ(Line, "plain");
  // The positions belong to the latest line alone, so those of "abc" must be gone.
  EXPECT_TRUE(Reader.Crs_Dropped().empty());
  ASSERT_EQ(Reader.Read_Line(Line), Text_Reader::Line);
  EXPECT_EQ(Reader.Crs_Dropped(), (std::vector<size_t>{0}));
  unlink(Name);
}

TEST(TextReader, NulEndsAnEndlessLineAtOnce) {
  Text_Reader Reader;
  // The device gives NULs without end and never an LF, so a reader that looked for the end of the
  // line first would not return.
  ASSERT_TRUE(Reader.Open("/dev/zero"));
  std::string_view Line;
  EXPECT_EQ(Reader.Read_Line(Line), Text_Reader::Nul_Byte);
}

TEST(TextReader, ReadErrorIsNotTheEnd) {
  Text_Reader Reader;
  // The result of opening is left unchecked, since reading must give Error either way.
  Reader.Open("/");  // a directory may open, but cannot be read
  std::string_view Line;
  EXPECT_EQ(Reader.Read_Line(Line), Text_Reader::Error);
}

TEST(TextReader, MissingFileDoesNotOpen) {
  Text_Reader Reader;
  EXPECT_FALSE(Reader.Open("/nonexistent/ROMFORGE.CFG"));
  EXPECT_TRUE(Reader.Not_Found());
}

}  // namespace
