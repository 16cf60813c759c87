#include "utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One character's bytes read from the start of Text, or none: Length 0 where
// the bytes there are no character.
struct Decode_Case {
  std::string Text;
  char32_t Character;
  size_t Length;
};

const Decode_Case Decode_Cases[] = {
    // The shortest and the longest character of each length.
    {std::string(1, '\0'), 0x00, 1},
    {"\x7F", 0x7F, 1},
    {"\xC2\x80", 0x80, 2},
    {"\xDF\xBF", 0x7FF, 2},
    {"\xE0\xA0\x80", 0x800, 3},
    {"\xEF\xBF\xBF", 0xFFFF, 3},
    {"\xF0\x90\x80\x80", 0x10000, 4},
    {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
    // Next to the surrogates, which are no characters.
    {"\xED\x9F\xBF", 0xD7FF, 3},
    {"\xEE\x80\x80", 0xE000, 3},
    // Only the first character is read.
    {"\xC3\xA9"
     "A",
     0xE9, 2},
    // Overlong forms: a slash in two bytes, and the least of each longer form.
    {"\xC0\xAF", 0, 0},
    {"\xC1\xBF", 0, 0},
    {"\xE0\x9F\xBF", 0, 0},
    {"\xF0\x8F\xBF\xBF", 0, 0},
    // The surrogates, high and low.
    {"\xED\xA0\x80", 0, 0},
    {"\xED\xBF\xBF", 0, 0},
    // Beyond U+10FFFF, and leads that no character has.
    {"\xF4\x90\x80\x80", 0, 0},
    {"\xF5\x80\x80\x80", 0, 0},
    {"\xFF", 0, 0},
    // A continuation byte with no lead.
    {"\x80", 0, 0},
    {"\xBF", 0, 0},
    // Cut short by the text's end, or by a byte that does not continue it.
    {"\xC3", 0, 0},
    {"\xE2\x82", 0, 0},
    {"\xF0\x9F\x98", 0, 0},
    {"\xE2"
     "A\xAC",
     0, 0},
    {"\xF0\x9F\x98"
     "A",
     0, 0},
    {"\xC3\xC3\xA9", 0, 0},
};

TEST(Utf8, DecodesOneCharacterOrRejectsTheBytes) {
  for (const Decode_Case& Case : Decode_Cases) {
    size_t Index = 0;
    char32_t Character = 0;
    bool Decoded = Decode_Utf8(Case.Text, Index, Character);
    EXPECT_EQ(Decoded, Case.Length > 0) << testing::PrintToString(Case.Text);
    if (Decoded) {
      EXPECT_EQ(Character, Case.Character) << testing::PrintToString(Case.Text);
      EXPECT_EQ(Index, Case.Length) << testing::PrintToString(Case.Text);
    }
  }
}

// Each character reads back as the bytes it was read from, so that a folded
// name is spelled as the system spells it.
TEST(Utf8, EncodesACharacterAsTheBytesItIsReadFrom) {
  for (const Decode_Case& Case : Decode_Cases) {
    if (Case.Length > 0) {
      // Appended to what the text holds already.
      std::string Text = "<";
      Encode_Utf8(Case.Character, Text);
      std::string Want = "<";
      Want.append(Case.Text, 0, Case.Length);
      EXPECT_EQ(Text, Want) << "U+" << std::hex
                            << static_cast<unsigned long>(Case.Character);
    }
  }
}

// The text ends where its view ends, whatever bytes lie beyond.
TEST(Utf8, RejectsACharacterCutByTheEndOfTheText) {
  const std::string Euro = "\xE2\x82\xAC";
  for (size_t Length = 1; Length < Euro.size(); ++Length) {
    size_t Index = 0;
    char32_t Character = 0;
    EXPECT_FALSE(
        Decode_Utf8(std::string_view(Euro).substr(0, Length), Index, Character))
        << Length;
  }
}

// A text is read character by character from where the last one ended.
TEST(Utf8, ReadsOnFromWhereTheLastCharacterEnded) {
  const std::string Text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
  const char32_t Want[] = {U'a', 0xE9, 0x20AC, 0x1F600};
  size_t Index = 0;
  for (char32_t Character : Want) {
    char32_t Read = 0;
    ASSERT_TRUE(Decode_Utf8(Text, Index, Read));
    EXPECT_EQ(Read, Character);
  }
  EXPECT_EQ(Index, Text.size());
}

// What the Windows calls take, and what they give back.
TEST(Utf8, InUtf16AndBack) {
  const struct {
    std::string Text;
    std::u16string Wide;
  } Cases[] = {
      {"", u""},
      {"GAME.BIN", u"GAME.BIN"},
      {"\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBF", u"\u00E9\u20AC\uFFFF"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF0\x90\x80\x80"
       "A\xF4\x8F\xBF\xBF",
       u"\U00010000A\U0010FFFF"},
  };
  for (const auto& Case : Cases) {
    std::u16string Wide = u"left over";
    EXPECT_TRUE(Utf16_Of_Utf8(Case.Text, Wide)) << testing::PrintToString(Case.Text);
    EXPECT_EQ(Wide, Case.Wide) << testing::PrintToString(Case.Text);
    EXPECT_EQ(Utf8_Of_Utf16(Case.Wide), Case.Text) << testing::PrintToString(Case.Text);
  }
}

// A name that is no UTF-8 has no UTF-16 either, wherever its fault lies.
TEST(Utf8, NoUtf16OfWhatIsNoUtf8) {
  for (const Decode_Case& Case : Decode_Cases) {
    if (Case.Length == 0) {
      std::u16string Wide;
      EXPECT_FALSE(Utf16_Of_Utf8("GAME" + Case.Text, Wide))
          << testing::PrintToString(Case.Text);
    }
  }
}

// The system's names may hold halves of a surrogate pair that have no other
// half; each is U+FFFD.
TEST(Utf8, OfUtf16ReplacesLoneSurrogates) {
  const std::string Replacement = "\xEF\xBF\xBD";
  const struct {
    std::u16string Wide;
    std::string Want;
  } Cases[] = {
      {{0xD800, u'a', 0xDC00}, Replacement + "a" + Replacement},
      {{u'a', 0xD83D}, "a" + Replacement},
      {{0xDE00, 0xD83D}, Replacement + Replacement},
      {{0xDC00, 0xDC00}, Replacement + Replacement},
      {{0xD83D, 0xD83D, 0xDE00}, Replacement + "\xF0\x9F\x98\x80"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Utf8_Of_Utf16(Case.Wide), Case.Want) << testing::PrintToString(Case.Want);
  }
}

}  // namespace
