#include "names.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "onerom.h"
#include "platform.h"
#include "scratch_folder.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

// How this system's names spell a letter beyond a to z, which decides whether
// its other case is one file with it: in UTF-8 on POSIX systems (and on
// Windows set to UTF-8), in the Windows code page 1252 under wine as it is set
// up by default. The cases below are written for these two.
enum class Spelling { Utf8, Code_Page_1252, Other };

Spelling Names_Spelled() {
#if defined(_WIN32)
  switch (GetACP()) {
    case CP_UTF8:
      return Spelling::Utf8;
    case 1252:
      return Spelling::Code_Page_1252;
    default:
      return Spelling::Other;
  }
#else
  return Spelling::Utf8;
#endif
}

// Names that are one file where case is ignored, and names that are not.
TEST(FileNameKey, SameExactlyWhereTheFileSystemFoldsCase) {
  const Spelling Spelled = Names_Spelled();
  if (Spelled == Spelling::Other) {
    GTEST_SKIP() << "the system's code page is neither UTF-8 nor 1252";
  }
  const struct {
    const char* One;
    const char* Other;
    bool Same_In_Utf8;
    bool Same_In_1252;
  } Cases[] = {
      {"game.VCS", "GAME.vcs", true, true},
      {"GAME1.VCS", "GAME2.VCS", false, false},
      {"", "", true, true},
      // \u00e9T\u00e9, \u00c9T\u00c9 in UTF-8; in the code page, the letters
      // after \u00c3 are \u00a9 and \u2030, which are none of one case.
      {"\xC3\xA9T\xC3\xA9.BIN", "\xC3\x89T\xC3\x89.BIN", true, false},
      {"\xCF\x83\xCE\xB9", "\xCE\xA3\xCE\x99", true, false},  // Greek, two bytes each
      {"\xD0\xB6\xE2\x82\xAC", "\xD0\x96\xE2\x82\xAC", true,
       false},  // Cyrillic, a euro
      {"STRA\xC3\x9F"
       "E",
       "STRASSE", false, false},               // no single upper case
      {"\xC3\xA9", "\xC3\xA8", false, false},  // \u00e9 is not \u00e8
      // Not UTF-8, so a to z only there: Latin-1's \xE9 and \xC9, which are
      // the code page's too, a stray byte after a valid character, an overlong
      // form of A and a.
      {"\xE9t\xE9.bin", "\xE9T\xE9.BIN", true, true},
      {"\xE9T\xE9.BIN", "\xC9T\xC9.BIN", false, true},
      {"\xC3\xA9x\xFF", "\xC3\x89X\xFF", false, false},
      {"\xC3\xA9x\xFF", "\xC3\xA9X\xFF", true, true},
      {"\xC1\x81", "\xC1\xA1", false, false},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(File_Name_Key(Case.One) == File_Name_Key(Case.Other),
              Spelled == Spelling::Utf8 ? Case.Same_In_Utf8 : Case.Same_In_1252)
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

// The base name of every kind of name, and whether it holds a path, which the
// single-ROM run refuses.
TEST(BaseName, CutsAtTheLastDotOfANameWithoutAPath) {
  enum Path { No, Yes, On_Windows };  // a colon names a drive there
  const struct {
    const char* Name;
    const char* Base;
    Path Holds;
  } Cases[] = {
      {"GAME", "GAME", No},
      {"GAME.BIN", "GAME", No},
      {"game.bin", "game", No},
      {"GAME.BIN ", "GAME", No},
      {"GAME.", "GAME", No},
      {"GAME.TOOLONG", "GAME", No},
      {"Space Game.a26", "Space Game", No},
      {"A.B.C", "A.B", No},
      {".BIN", "", No},
      {"..", ".", No},
      {"", "", No},
      {"-H", "-H", No},
      {"Mr. Do! (1983) (CBS Electronics).bin", "Mr. Do! (1983) (CBS Electronics)", No},
      {"Qb (V2.09) (PAL).bin", "Qb (V2.09) (PAL)", No},
      // A dot in the name itself: no extension.
      {"Ms. Pac-Man (1982) (Atari) [!]", "Ms. Pac-Man (1982) (Atari) [!]", No},
      {"Qb (V2.09) (PAL)", "Qb (V2.09) (PAL)", No},
      {"a.b-c", "a.b-c", No},
      {"A:GAME.BIN", "A:GAME", On_Windows},
      {"sub/GAME", "sub/GAME", Yes},
      {"sub\\GAME", "sub\\GAME", Yes},
      {"/?", "/?", Yes},
      {"/A", "/A", Yes},
      {"GAME.x/y", "GAME.x/y", Yes},
      {"\\", "\\", Yes},
  };
#if defined(_WIN32)
  const bool Windows = true;
#else
  const bool Windows = false;
#endif
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string("\"") + Case.Name + '"');
    EXPECT_EQ(Base_Name(Case.Name), Case.Base);
    const bool Holds = Case.Holds == Yes || (Case.Holds == On_Windows && Windows);
    EXPECT_EQ(Holds_Path(Case.Name), Holds);
    std::string Name = Case.Name;
    EXPECT_EQ(Format_Filename(Name), !Holds);
    EXPECT_EQ(Name, Holds ? Case.Name : Case.Base);
  }
}

TEST(NameRules, ProFileNameReplacesFromTheLastDot) {
  const std::pair<std::string_view, std::string_view> Cases[] = {
      {"Pitfall! (1982) (Activision).a26", "Pitfall! (1982) (Activision).pro"},
      {"GAME.BIN", "GAME.pro"},
      {"Mr. Do!.bin", "Mr. Do!.pro"},
      {"a.b.c", "a.b.pro"},
      {"Space .bin", "Space .pro"},
      {"GAME", "GAME.pro"},
      {".bin", ".pro"},
  };
  for (auto [Image, Pro] : Cases) {
    EXPECT_EQ(Pro_File_Name(Image), Pro) << Image;
  }
}

TEST(NameRules, ExtensionLookupAndKey) {
  const struct {
    const char* Image;
    const char* Extension;
    bool Reaches;
    const char* Key;
    bool Image_Name;  // a file of this name is an image
  } Cases[] = {
      {"GAME.BIN", ".BIN", true, "GAME.BIN", true},
      {"game.bin", ".bin", true, "GAME.BIN", true},
      {"Game.Bin   ", ".Bin   ", true, "GAME.BIN", false},
      {"Mr. Do!.bin", ".bin", true, "MR. DO!.BIN", true},
      {"GAME .bin", ".bin", true, "GAME .BIN", true},
      {".bin", ".bin", true, ".BIN", true},
      {"GAME.BIN.A26", ".A26", true, "GAME.BIN.A26", true},
      {"GAME.ROM", ".ROM", false, "GAME.ROM", false},
      {"GAME.BIN\t", "", false, "GAME.BIN\t", false},  // only spaces end a field
      {"Ms. Pac-Man", "", false, "MS. PAC-MAN", false},
      {"GAME.BINX", ".BINX", false, "GAME.BINX", false},
      {"GAME.", ".", false, "GAME.", false},
      {"GAME", "", false, "GAME", false},
      {"", "", false, "", false},
      {"\xE9t\xE9.bin", ".bin", true, "\xE9T\xE9.BIN",
       true},  // a to z alone are folded
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string("\"") + Case.Image + '"');
    EXPECT_EQ(Extension(Case.Image), Case.Extension);
    EXPECT_EQ(Lookup_Reaches(Case.Image), Case.Reaches);
    EXPECT_EQ(Image_Field_Key(Case.Image), Case.Key);
    bool Bin = false;
    EXPECT_EQ(Is_Image_Name(Case.Image, Bin), Case.Image_Name);
    EXPECT_EQ(Bin, Case.Image_Name && Has_Extension(Case.Image, ".bin"));
  }
}

// A record of an image whose base name is longer than romforge NAME takes is
// one that the lookup never reaches.
TEST(UnfitForARecord, ABaseNameTheLookupCannotTake) {
  const std::string Longest(Max_Base_Name, 'L');
  EXPECT_EQ(Unfit_For_A_Record(Longest + ".bin"), "");
  EXPECT_EQ(Unfit_For_A_Record(Longest + ".x"), "");
  EXPECT_EQ(Unfit_For_A_Record(Longest + "L.x"),
            "has a base name longer than 75 characters, the most romforge NAME takes");
  EXPECT_EQ(Unfit_For_A_Record(Longest + "L.bin"),
            "is longer than 79 characters, the most a record's image field holds");
}

// Whether the folder holds a record's image: the image field less the spaces
// at its end, compared with the names of the folder's regular files as the
// file system compares names, the very name first where several have one key.
TEST(FolderImages, TheImageOfARecordAsEveryModeFindsIt) {
  const Spelling Spelled = Names_Spelled();
  if (Spelled == Spelling::Other) {
    GTEST_SKIP() << "the system's code page is neither UTF-8 nor 1252";
  }
#if defined(_WIN32)
  const bool Posix = false;
#else
  const bool Posix = true;
#endif
  Scratch_Folder Here("romforge-names-");
  // Names only a POSIX system gives files: one that ends in a space, two of one
  // key; and links, which only it lets every user make.
  std::vector<std::string> Files = {"GAME.BIN", "lower.a26", "\xC3\x89T\xC3\x89.BIN",
                                    "\xC9"
                                    "CU.BIN",
                                    "target"};
  if (Posix) {
    Files.insert(Files.end(), {"SPACE.BIN ", "twin.a26", "TWIN.A26"});
  }
  for (const std::string& Name : Files) {
    std::FILE* File = std::fopen(Name.c_str(), "wb");
    ASSERT_NE(File, nullptr) << Name;
    std::fclose(File);
  }
  std::filesystem::create_directory("DIR.BIN");
  if (Posix) {
    std::filesystem::create_symlink("target", "link.bin");
    std::filesystem::create_symlink("nowhere", "dangling.bin");
    std::filesystem::create_directory_symlink("DIR.BIN", "linkdir.bin");
  }
  std::vector<Folder_Entry> Entries;
  ASSERT_TRUE(Folder_Entries(Entries));
  const Folder_Images Images(Entries);

  const struct {
    const char* Field;
    const char* In_Utf8;  // the file it names, nullptr for none
    const char* In_1252;
  } Cases[] = {
      {"GAME.BIN", "GAME.BIN", "GAME.BIN"},
      {"game.bin   ", "GAME.BIN", "GAME.BIN"},
      {"  GAME.BIN", nullptr, nullptr},  // the reader never leaves these
      {"GAME.BIN\t", nullptr, nullptr},
      {"GAME.BI", nullptr, nullptr},
      {"GAME.BINS", nullptr, nullptr},
      {"LOWER.A26", "lower.a26", "lower.a26"},
      {"\xC3\x89T\xC3\x89.BIN", "\xC3\x89T\xC3\x89.BIN", "\xC3\x89T\xC3\x89.BIN"},
      {"\xC3\xA9t\xC3\xA9.bin", "\xC3\x89T\xC3\x89.BIN", nullptr},  // \u00e9t\u00e9
      {"\xC9"
       "cu.bin",
       "\xC9"
       "CU.BIN",
       "\xC9"
       "CU.BIN"},
      {"\xE9"
       "cu.bin",
       nullptr,
       "\xC9"
       "CU.BIN"},  // Latin-1 \xE9 is no \xC9 but in the code page
      {"SPACE.BIN", nullptr, nullptr},
      {"DIR.BIN", nullptr, nullptr},
      {"target", "target", "target"},
      {"GONE.BIN", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"   ", nullptr, nullptr},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string("\"") + Case.Field + '"');
    const char* Want = Spelled == Spelling::Utf8 ? Case.In_Utf8 : Case.In_1252;
    const std::string* Found = Images.Find(Case.Field);
    EXPECT_EQ(Found != nullptr, Want != nullptr);
    if (Found != nullptr && Want != nullptr) {
      EXPECT_EQ(*Found, Want);
    }
  }
  if (Posix) {
    const struct {
      const char* Field;
      const char* Found;
    } Only_Posix[] = {{"LINK.BIN", "link.bin"},   {"dangling.bin", nullptr},
                      {"linkdir.bin", nullptr},   {"twin.a26", "twin.a26"},
                      {"TWIN.A26  ", "TWIN.A26"}, {"SPACE.BIN ", nullptr},
                      {"space.bin", nullptr}};
    for (const auto& Case : Only_Posix) {
      SCOPED_TRACE(std::string("\"") + Case.Field + '"');
      const std::string* Found = Images.Find(Case.Field);
      EXPECT_EQ(Found != nullptr, Case.Found != nullptr);
      if (Found != nullptr && Case.Found != nullptr) {
        EXPECT_EQ(*Found, Case.Found);
      }
    }
    // Two names of one key: a field of neither's very name finds one of them.
    const std::string* Either = Images.Find("Twin.A26");
    ASSERT_NE(Either, nullptr);
    EXPECT_TRUE(*Either == "twin.a26" || *Either == "TWIN.A26") << *Either;
  }
}

// Among many names a record's image is found by its key alone, the names told
// at once by their length or last letter are never one whose key is the
// field's, and what is no regular file, or cannot be spelled, is never found.
TEST(FolderImages, ManyNamesFoundByTheirKeys) {
  std::vector<Folder_Entry> Entries;
  for (int Index = 0; Index < 2000; ++Index) {
    const std::string Number = std::to_string(Index);
    Entries.push_back({"R" + Number + ".bin", true, true});
  }
  Entries.push_back({"\xC3\x89T\xC3\x89", true, true});
  Entries.push_back({"\xC4\xB1.bin", true, true});  // \u0131, whose upper case is I
  Entries.push_back({"IIIIII.BIN", true, true});
  Entries.push_back({"NOT A FILE.BIN", false, true});
  Entries.push_back({"UNSPELLED.BIN", true, false});
  const Folder_Images Images(Entries);
  EXPECT_FALSE(Images.Empty());
  for (int Index = 0; Index < 2000; Index += 199) {
    const std::string Number = std::to_string(Index);
    ASSERT_NE(Images.Find("r" + Number + ".BIN  "), nullptr) << Number;
    EXPECT_EQ(*Images.Find("r" + Number + ".BIN  "), "R" + Number + ".bin");
  }
  for (const char* Absent :
       {"R2000.bin", "R1.bi", "R1.binx", "X", "R10.bin.", "NOT A FILE.BIN",
        "UNSPELLED.BIN", "\xC3\x89T\xC3\x89 x"}) {
    EXPECT_EQ(Images.Find(Absent), nullptr) << Absent;
  }
  // Keys shorter than their names, found by names of another length.
  if (Names_Spelled() == Spelling::Utf8) {
    ASSERT_NE(Images.Find("I.BIN"), nullptr);
    EXPECT_EQ(*Images.Find("I.BIN"), "\xC4\xB1.bin");
    const std::string Dotless = "\xC4\xB1\xC4\xB1\xC4\xB1\xC4\xB1\xC4\xB1\xC4\xB1.bin";
    ASSERT_NE(Images.Find(Dotless), nullptr);
    EXPECT_EQ(*Images.Find(Dotless), "IIIIII.BIN");
  }
  EXPECT_TRUE(Folder_Images(std::vector<Folder_Entry>()).Empty());
}

// A field of a letter beyond ASCII, wherever it stands, is found by its key
// even where no name of the folder has the field's length: \u0131, two bytes,
// has the upper case I.
TEST(FolderImages, ALetterBeyondAsciiAnywhereInAField) {
  if (Names_Spelled() != Spelling::Utf8) {
    GTEST_SKIP() << "\u0131 is a letter of UTF-8 names";
  }
  for (size_t Size = 1; Size <= 20; ++Size) {
    for (size_t At = 0; At < Size; ++At) {
      const std::string Name(Size, 'I');
      const Folder_Images Images({{Name, true, true}});
      const std::string Field = Name.substr(0, At) + "\xC4\xB1" + Name.substr(At + 1);
      const std::string* Found = Images.Find(Field);
      ASSERT_NE(Found, nullptr) << Size << " letters, \u0131 at " << At;
      EXPECT_EQ(*Found, Name);
    }
  }
}

}  // namespace
