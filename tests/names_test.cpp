#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>

#include "platform.h"

namespace {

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
