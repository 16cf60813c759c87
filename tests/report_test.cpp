#include "report.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Quoting_Case {
  std::string Value, Shown, Quoted;
};

void Expect_Quoting(const Quoting_Case& Case) {
  EXPECT_EQ(Shown_Text(Case.Value), Case.Shown) << Case.Value;
  EXPECT_EQ(Quoted_Text(Case.Value), Case.Quoted) << Case.Value;
}

TEST(Quoting, NoControlByteReachesTheTerminal) {
  const Quoting_Case Cases[] = {
      {"Space Game", "Space Game", "\"Space Game\""},
      {"", "", "\"\""},
      {"a \"b\" c\\", "a \"b\" c\\", "\"a \\\"b\\\" c\\\\\""},
      {"\x1b[2J\ttab\x7f", "\"\\x1B[2J\\ttab\\x7F\"", "\"\\x1B[2J\\ttab\\x7F\""},
      // Characters past the C1 controls, and bytes of no character past 0x9F.
      {"\xc2\xa0\xc3\xa9", "\xc2\xa0\xc3\xa9", "\"\xc2\xa0\xc3\xa9\""},
      {"\xe9t\xe9\xa0\xff", "\xe9t\xe9\xa0\xff", "\"\xe9t\xe9\xa0\xff\""},
      {"\xc2"
       "A",
       "\xc2"
       "A",
       "\"\xc2"
       "A\""},
      {"\xe2\x80\x9b", "\xe2\x80\x9b",
       "\"\xe2\x80\x9b\""},  // a 0x9B inside a character
  };
  for (const auto& Case : Cases) {
    Expect_Quoting(Case);
  }
}

#if !defined(_WIN32)  // Windows shows them as the characters of its code page
TEST(Quoting, C1ControlsAreEscapedAsBytesAndAsCharacters) {
  const Quoting_Case Cases[] = {
      {"a\x9b"
       "2J",
       "\"a\\x9B2J\"", "\"a\\x9B2J\""},  // CSI
      {"\x80\x9f", "\"\\x80\\x9F\"", "\"\\x80\\x9F\""},
      {"a\xc2\x9b"
       "2J",
       "\"a\\xC2\\x9B2J\"", "\"a\\xC2\\x9B2J\""},
      {"\xc2\x80\xc2\x9f", "\"\\xC2\\x80\\xC2\\x9F\"", "\"\\xC2\\x80\\xC2\\x9F\""},
      {"\xc3\xa9\x85", "\"\xc3\xa9\\x85\"", "\"\xc3\xa9\\x85\""},
  };
  for (const auto& Case : Cases) {
    Expect_Quoting(Case);
  }
}
#endif

std::string Times(int Count, const std::string& Text) {
  std::string All;
  for (int Index = 0; Index < Count; ++Index) {
    All += Text;
  }
  return All;
}

// Shown cut: Shown in quotes, then "..." and the length Size.
std::string Cut(const std::string& Shown, const char* Size) {
  std::string Text = "\"";
  Text += Shown;
  Text += "...\" (";
  Text += Size;
  Text += " bytes)";
  return Text;
}

TEST(Quoting, AValueOver200BytesIsCutAndItsLengthTold) {
  const std::string A200(200, 'A');
  const struct {
    std::string Value, Quoted;
  } Cases[] = {
      {A200 + "B", Cut(A200, "201")},
      {std::string(1000, 'A'), Cut(A200, "1,000")},
      {std::string(1048576, 'A'), Cut(A200, "1,048,576")},
      // Whole characters only, escaped as ever.
      {Times(199, "A") + "\xc3\xa9" + A200, Cut(Times(199, "A"), "401")},
      {Times(198, "A") + "\xc3\xa9" + A200, Cut(Times(198, "A") + "\xc3\xa9", "400")},
      {Times(199, "\"") + "\x1b" + A200, Cut(Times(199, "\\\"") + "\\x1B", "400")},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Quoted_Text(Case.Value), Case.Quoted) << Case.Value.size();
    // Shown quotes a value too long to show whole, control byte or not.
    EXPECT_EQ(Shown_Text(Case.Value),
              Case.Value.size() > 200 ? Case.Quoted : Case.Value);
  }
  EXPECT_EQ(Shown_Text(A200), A200);  // 200 bytes are shown whole
}

}  // namespace
