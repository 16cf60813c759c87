#include "names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <string>
#include <vector>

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

// The names Windows keeps for devices, on every system: whatever the case,
// the extension and the spaces before the first dot; and names that only
// resemble them.
TEST(DeviceName, WindowsRuleOnEverySystem) {
  const struct {
    const char* Name;
    bool Device;
  } Cases[] = {
      {"CON", true},
      {"con.VCS", true},
      {"Aux.x.bin", true},
      {"nul .x", true},
      {"PRN  ", true},
      {"CONIN$.VCS", true},
      {"conout$", true},
      {"COM0.VCS", true},
      {"lpt9", true},
      {"COM\xB9.VCS", true},      // the code page 1252's superscript 1
      {"LPT\xB3", true},          // and 3
      {"com\xC2\xB2.bin", true},  // UTF-8's superscript 2
      {"CON.", true},
      {"", false},
      {".VCS", false},
      {"CONSOLE.VCS", false},
      {"CO.VCS", false},
      {" CON.VCS", false},  // only spaces at the end are dropped
      {"COM10", false},
      {"COM", false},
      {"LPT\xB4", false},  // no superscript 4 is a port
      {"COM\xC2\xB9x", false},
      {"COM\xC3\xB9", false},  // another letter of UTF-8
      {"CONIN", false},
      {"NUL_", false},
      {"GAME.CON", false},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Is_Device_Name(Case.Name), Case.Device) << Case.Name;
  }
}

// The image of the other extension, in place of the one a record names.
TEST(OtherImageName, BinBesideA26) {
  const struct {
    const char* Field;
    const char* Other;
  } Cases[] = {
      {"GAME.bin", "GAME.a26"},   {"Game.A26", "Game.bin"},
      {"GAME.BIN  ", "GAME.a26"}, {"Mr. Do! (1983).Bin", "Mr. Do! (1983).a26"},
      {"GAME.rom", ""},           {"GAME", ""},
      {"Ms. Pac-Man (1982)", ""}, {".bin", ".a26"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Other_Image_Name(Case.Field), Case.Other) << Case.Field;
  }
}

// The folder's image that stands in place of a record's of the other
// extension, found as the lookup finds names: trailing spaces of the field
// dropped, case ignored, a name of bytes beyond ASCII too.
TEST(OtherImageName, FoundInTheFolder) {
  std::vector<Folder_Entry> Entries = {
      {"game.A26", true, true, false},      {"ONE.BIN", true, true, false},
      {"TWO.bin", true, true, false},       {"x.rom", true, true, false},
      {"\xE9t\xE9.a26", true, true, false}, {"dir.a26", false, true, true}};
  const Folder_Images In_Folder(Entries);
  const struct {
    const char* Field;
    const char* Other;  // nullptr for none
  } Cases[] = {
      {"GAME.bin", "game.A26"},
      {"GAME.BIN  ", "game.A26"},
      {"ONE.a26", "ONE.BIN"},
      {"two.A26", "TWO.bin"},
      {"GONE.bin", nullptr},
      {"x.bin", nullptr},
      {"x.a26", nullptr},
      {"dir.bin", nullptr},  // a folder is no image
      {"\xE9T\xE9.BIN", "\xE9t\xE9.a26"},
  };
  for (const auto& Case : Cases) {
    const std::string* Found = In_Folder.Find_Other(Case.Field);
    EXPECT_EQ(Found == nullptr ? "(none)" : *Found,
              Case.Other == nullptr ? "(none)" : Case.Other)
        << Case.Field;
  }
}

// Only a name of the form Windows gives a short name is asked for the long
// name behind it.
TEST(ShortName, FormOfEightDotThree) {
  const struct {
    const char* Name;
    bool Short;
  } Cases[] = {
      {"LONG~TNA.VCS", true}, {"LONGNA~1.BIN", true},
      {"A~1", true},          {"long~1.vcs", true},
      {"GAME.VCS", false},    {"LONGNAME~1.VCS", false},
      {"LONG~1.VCSX", false}, {"LO NG~1.VCS", false},
      {"A.B~1.VCS", false},   {"~", true},
      {".~", false},          {"", false},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(May_Be_Short_Name(Case.Name), Case.Short) << Case.Name;
  }
}

}  // namespace
