#include "dostext.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "scratch_folder.h"

namespace {

// Writes Bytes to the file Name, false where it cannot.
bool Write_File(const char* Name, const std::string& Bytes) {
  std::FILE* File = std::fopen(Name, "wb");
  if (File == nullptr) {
    return false;
  }
  const bool Written = std::fwrite(Bytes.data(), 1, Bytes.size(), File) == Bytes.size();
  return std::fclose(File) == 0 && Written;
}

// Writes Bytes to a scratch file and reads it back as DOS text, line by line; a
// line holding a NUL byte ends the reading as "<NUL>".
std::vector<std::string> Read_Lines(const std::string& Bytes) {
  Scratch_Folder Here("romforge-reader-");
  EXPECT_TRUE(Write_File("lines", Bytes));
  Text_Reader Reader;
  EXPECT_TRUE(Reader.Open("lines"));
  std::vector<std::string> Lines;
  std::string_view Line;
  Text_Reader::Result Result;
  while ((Result = Reader.Read_Line(Line)) == Text_Reader::Line) {
    Lines.emplace_back(Line);
  }
  if (Result == Text_Reader::Nul_Byte) {
    Lines.emplace_back("<NUL>");
  }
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
  Scratch_Folder Here("romforge-reader-");
  ASSERT_TRUE(Write_File("lines", "a\rb\r\rc\r\r\nplain\r\n\rx\n"));
  Text_Reader Reader;
  ASSERT_TRUE(Reader.Open("lines"));
  std::string_view Line;
  ASSERT_EQ(Reader.Read_Line(Line), Text_Reader::Line);
  EXPECT_EQ(Line, "abc");
  // The CR before the LF ends the line; the one before it was inside.
  EXPECT_EQ(Reader.Crs_Dropped(), (std::vector<size_t>{1, 2, 2, 3}));
  ASSERT_EQ(Reader.Read_Line(Line), Text_Reader::Line);
  EXPECT_EQ(Line, "plain");
  EXPECT_TRUE(Reader.Crs_Dropped().empty());
  ASSERT_EQ(Reader.Read_Line(Line), Text_Reader::Line);
  EXPECT_EQ(Reader.Crs_Dropped(), (std::vector<size_t>{0}));
}

TEST(TextReader, NulEndsAnEndlessLineAtOnce) {
#if defined(_WIN32)
  GTEST_SKIP() << "Windows has no endless file of NUL bytes";
#else
  Text_Reader Reader;
  ASSERT_TRUE(Reader.Open("/dev/zero"));
  std::string_view Line;
  EXPECT_EQ(Reader.Read_Line(Line), Text_Reader::Nul_Byte);
#endif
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
