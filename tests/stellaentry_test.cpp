/*
 * Checks how a Stella properties entry is filled, written and read back. Pairs enter through Set,
 * from a list record through Entry_Of, or from a file's bytes through Read_Per_Rom_File; known
 * keys land in Values, the others in Others. Entry_Text turns an entry back into text, so many
 * tests compare that text rather than the fields. The last test closes the circle: what Entry_Text
 * writes must read back as the same entry.
 */
#include "stellaentry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stellafile.h"

namespace {

using namespace std::string_view_literals;

TEST(EntryText, OnlyWhatIsNotStellasDefaultInByteOrderWithEscapes) {
  // With nothing set, what remains is the empty key that ends a record and a blank line.
  EXPECT_EQ(Entry_Text(Stella_Entry()), "\"\"\n\n");

  // The keys are set out of order, so the order below is Entry_Text's own work, with known and
  // unknown keys mixed. Bytes decide: "Cart.MD5" precedes "Cart.Manufacturer" because D (0x44) is
  // less than a (0x61), and Z (0x5A) precedes c (0x63). The byte 0xC3 must compare as unsigned; as
  // a negative char it would come first.
  Stella_Entry Entry;
  Entry.Set("Zebra", "kept");
  Entry.Set("\xC3\xA9t\xC3\xA9", "a key of high bytes comes last");
  Entry.Set("Controller.Left", "PADDLES");
  Entry.Set("Cart.Name", "Tom \"&\" Jerry \\ (1982)");
  Entry.Set("Cart.Manufacturer", "Mattel");
  Entry.Set("Cart.MD5", "61bf0e2c1e8ce2bbf0a4bbbf3a2c3e1b");
  Entry.Set("Console.LeftDiff", "b");  // the default once upper-cased
  // Already the default, so it is missing from the text below. "Empty" is no known key and has no
  // default to equal, so it is written even with an empty value.
  Entry.Set("Cart.Sound", "MONO");
  Entry.Set("cart.lower", "after the upper-case letters");
  Entry.Set("Empty", "");
  EXPECT_EQ(Entry_Text(Entry),
            "\"Cart.MD5\" \"61bf0e2c1e8ce2bbf0a4bbbf3a2c3e1b\"\n"
            "\"Cart.Manufacturer\" \"Mattel\"\n"
            "\"Cart.Name\" \"Tom \\\"&\\\" Jerry \\\\ (1982)\"\n"
            "\"Controller.Left\" \"PADDLES\"\n"
            "\"Empty\" \"\"\n"
            "\"Zebra\" \"kept\"\n"
            "\"cart.lower\" \"after the upper-case letters\"\n"
            "\"\xC3\xA9t\xC3\xA9\" \"a key of high bytes comes last\"\n"
            "\"\"\n"
            "\n");
}

TEST(StellaEntry, ValuesAsStellaHoldsThemOnceLoaded) {
  struct Case {
    std::string_view Key;
    std::string_view Given;
    Entry_Key Held_As;
    std::string_view Held;
  };
  // Settings with a fixed set of words are held in upper case, and AUTO-DETECT in any case becomes
  // AUTO. Free text is left alone, which is why "auto-detect" as a name stays as given.
  const Case Cases[] = {
      {"Cart.Type", "f8sc", Entry_Key::Cart_Type, "F8SC"},
      {"Cart.Sound", "stereo", Entry_Key::Cart_Sound, "STEREO"},
      {"Console.SwapPorts", "yes", Entry_Key::Console_Swap_Ports, "YES"},
      {"Controller.Left", "paddles_iaxis", Entry_Key::Controller_Left, "PADDLES_IAXIS"},
      {"Controller.Left1", "joystick", Entry_Key::Controller_Left1, "JOYSTICK"},
      {"Controller.Right2", "keyboard", Entry_Key::Controller_Right2, "KEYBOARD"},
      {"Controller.SwapPaddles", "yes", Entry_Key::Controller_Swap_Paddles, "YES"},
      {"Controller.MouseAxis", "auto", Entry_Key::Controller_Mouse_Axis, "AUTO"},
      {"Display.Format", "pal60", Entry_Key::Display_Format, "PAL60"},
      {"Display.Phosphor", "yes", Entry_Key::Display_Phosphor, "YES"},
      {"Controller.Right", "AUTO-DETECT", Entry_Key::Controller_Right, "AUTO"},
      {"Display.Format", "Auto-Detect", Entry_Key::Display_Format, "AUTO"},
      // Names, notes and numbers stand as they are.
      {"Cart.Name", "auto-detect", Entry_Key::Cart_Name, "auto-detect"},
      {"Cart.Note", "mixed Case", Entry_Key::Cart_Note, "mixed Case"},
      {"Cart.StartBank", "auto", Entry_Key::Cart_Start_Bank, "auto"},
      {"Display.VCenter", "-3", Entry_Key::Display_V_Center, "-3"},
      // The older spelling is read as today's.
      {"Cartridge.Name", "Old", Entry_Key::Cart_Name, "Old"},
      {"Cartridge.Type", "e0", Entry_Key::Cart_Type, "E0"},
      {"Cartridge.Rarity", "Rare", Entry_Key::Cart_Rarity, "Rare"},
      {"Console.LeftDifficulty", "a", Entry_Key::Console_Left_Diff, "A"},
      {"Console.RightDifficulty", "A", Entry_Key::Console_Right_Diff, "A"},
      {"Console.TelevisionType", "bw", Entry_Key::Console_Tv_Type, "BW"},
  };
  for (const Case& Case : Cases) {
    // A fresh entry for each case, so a value left by an earlier key cannot make a later one pass.
    Stella_Entry Entry;
    Entry.Set(Case.Key, Case.Given);
    EXPECT_EQ(Entry.Value(Case.Held_As), Case.Held) << Case.Key;
    // Shows that the spelling was matched to a known key and not also kept as an unknown one.
    EXPECT_TRUE(Entry.Others.empty()) << Case.Key;
  }
}

TEST(StellaEntry, KeysStellaDoesNotKnowAreKeptAsTheyStand) {
  Stella_Entry Entry;
  Entry.Set("Display.YStart", "38");
  Entry.Set("cart.name", "not Cart.Name: keys are told apart by case");
  // Setting an unknown key again replaces its value: one pair with 40 is left, not a second pair
  // beside 38.
  Entry.Set("Display.YStart", "40");
  const std::vector<std::pair<std::string, std::string>> Kept = {
      {"Display.YStart", "40"},
      {"cart.name", "not Cart.Name: keys are told apart by case"}};
  EXPECT_EQ(Entry.Others, Kept);
  // The lower-case key must not reach the known one, which keeps its empty default.
  EXPECT_EQ(Entry.Value(Entry_Key::Cart_Name), "");
}

TEST(EntryOf, AListRecordOfEitherSpellingWithWhatStellaKnowsAndWhatItDoesNot) {
  Stella_List List = Read_Stella_List(
      "\"Cartridge.MD5\" \"0123456789ABCDEF0123456789abcdef\"\n"
      "\"Cartridge.Name\" \"Codebreaker (1978)\"\n"
      "\"Cartridge.Manufacturer\" \"Atari\"\n"
      "\"Console.TelevisionType\" \"Color\"\n"
      "\"Controller.Left\" \"Keyboard\"\n"
      "\"Controller.Right\" \"KEYBOARD\"\n"
      "\"Display.Format\" \"pal\"\n"
      "\"Display.Height\" \"210\"\n"
      "\"Cartridge.Invented\" \"kept\"\n"
      "\"\"\n");
  // Stops the test here if the count is wrong, since Records[0] is read next.
  ASSERT_EQ(List.Records.size(), 1u);
  const Stella_Entry Entry = Entry_Of(List.Records[0]);
  // The MD5 is compared without regard to case, though the entry keeps the digits as they were
  // written. The next line differs in the last digit alone.
  EXPECT_TRUE(Is_Entry_Of(Entry, "0123456789abcdef0123456789ABCDEF"));
  EXPECT_FALSE(Is_Entry_Of(Entry, "0123456789abcdef0123456789abcde0"));
  // The Cartridge. prefix becomes Cart. even for the unknown key Cartridge.Invented. The
  // television type "Color" is missing because it is the default once upper-cased, while the
  // unknown Display.Height is kept.
  EXPECT_EQ(Entry_Text(Entry),
            "\"Cart.Invented\" \"kept\"\n"
            "\"Cart.MD5\" \"0123456789ABCDEF0123456789abcdef\"\n"
            "\"Cart.Manufacturer\" \"Atari\"\n"
            "\"Cart.Name\" \"Codebreaker (1978)\"\n"
            "\"Controller.Left\" \"KEYBOARD\"\n"
            "\"Controller.Right\" \"KEYBOARD\"\n"
            "\"Display.Format\" \"PAL\"\n"
            "\"Display.Height\" \"210\"\n"
            "\"\"\n"
            "\n");
}

// The pairs of a per-ROM file as the entry holds them, in the text's order.
std::string Pairs_Read(std::string_view Bytes) {
  // Reads the bytes and writes the entry out again, so the pairs come back sorted, escaped and
  // without defaults, whatever their order in Bytes.
  const Per_Rom_Reading Reading = Read_Per_Rom_File(Bytes);
  EXPECT_EQ(Reading.What, Per_Rom_Reading::Record) << Bytes;
  return Entry_Text(Reading.Entry);
}

TEST(ReadPerRomFile, AsStellaReadsIt) {
  // The second of each pair is the text written back, less the record's end. For example a\"b\\c\d
  // is read as a"b\c\d, since a backslash before d stands for itself, and is written as
  // a\"b\\c\\d. An empty string ends the record just where a key is due; as the value of Cart.Name
  // it is taken as a value, then left out on writing as the default.
  const std::pair<std::string_view, std::string_view> Cases[] = {
      // Cut off by the end of the file: the pairs before the cut.
      {"\"Cart.MD5\" \"m\"\n\"Controller.Left\" \"paddles\"\n",
       "\"Cart.MD5\" \"m\"\n\"Controller.Left\" \"PADDLES\"\n"},
      {"\"Cart.MD5\" \"m\"\n\"Controller.Left\"", "\"Cart.MD5\" \"m\"\n"},
      // A ; starts no comment: its strings are keys and values.
      {"; \"Cart.Note\" \"from a comment\"\n\"Cart.MD5\" \"m\"\n\"\"\n",
       "\"Cart.MD5\" \"m\"\n\"Cart.Note\" \"from a comment\"\n"},
      // Nothing after the record's end is read; a key given twice keeps its last.
      {"\"Cart.Name\" \"one\" \"Cart.Name\" \"two\" \"\" \"Cart.Name\" \"three\"",
       "\"Cart.Name\" \"two\"\n"},
      // Escapes, CRs, the older spelling.
      {"\"Cartridge.Name\" \"a\\\"b\\\\c\\d\"\r\n\"\"\r\n",
       "\"Cart.Name\" \"a\\\"b\\\\c\\\\d\"\n"},
      {"\"Cart.Name\" \"x\r\ry\"", "\"Cart.Name\" \"xy\"\n"},
      // A backslash before a CR stands for itself, and the quote after ends it.
      {"\"Cart.Name\" \"a\\\r\"", "\"Cart.Name\" \"a\\\\\"\n"},
      {"\"Cart.Name\" \"\"\n\"Cart.Note\" \"an empty value is a value\"",
       "\"Cart.Note\" \"an empty value is a value\"\n"},
  };
  for (const auto& [Bytes, Pairs] : Cases) {
    EXPECT_EQ(Pairs_Read(Bytes), std::string(Pairs) + "\"\"\n\n") << Bytes;
  }
}

TEST(ReadPerRomFile, WhatIsNoStellaPropertiesRecord) {
  struct Case {
    std::string_view Bytes;
    Per_Rom_Reading::Result What;
    unsigned long Line;
  };
  const Case Cases[] = {
      {"", Per_Rom_Reading::No_Pairs, 0},
      {"Stella96\r\nCartridge.Name = GAME.BIN\r\n", Per_Rom_Reading::No_Pairs, 0},
      {"\"Cart.MD5\"\n", Per_Rom_Reading::No_Pairs, 0},
      // Stella's record ends at its first empty key.
      {"\"\"\n\"Cart.MD5\" \"m\"\n\"\"\n", Per_Rom_Reading::No_Pairs, 0},
      {"\"Cart.MD5\" \"m\"\n\"Cart.Name\" \"a\0b\"\n\"\"\n"sv,
       Per_Rom_Reading::Nul_Byte, 2},
      {"\"Cart.MD5\" \"m\"\n\"\"\n\n\0"sv, Per_Rom_Reading::Nul_Byte, 4},
      {"\"Cart.MD5\" \"m\"\n\"Cart.Name\" \"two\nlines\"\n\"\"\n",
       Per_Rom_Reading::Unclosed_String, 2},
      {"\"Cart.MD5\" \"m\"\n\"Cart.Name\" \"cut", Per_Rom_Reading::Unclosed_String, 2},
      {"\"Cart.Name\" \"ends in an escaped quote\\\"\n",
       Per_Rom_Reading::Unclosed_String, 1},
      // Past the record's end too.
      {"\"Cart.MD5\" \"m\"\n\"\"\n; it's \"odd\n", Per_Rom_Reading::Unclosed_String, 3},
  };
  for (const Case& Case : Cases) {
    const Per_Rom_Reading Reading = Read_Per_Rom_File(Case.Bytes);
    EXPECT_EQ(Reading.What, Case.What) << Case.Bytes;
    EXPECT_EQ(Reading.Line, Case.Line) << Case.Bytes;
  }
  EXPECT_EQ(Per_Rom_Problem_Words(Per_Rom_Reading::Unclosed_String, 3),
            "has a string on line 3 whose line ends before its closing quote");
}

TEST(ReadPerRomFile, GivesBackWhatTheTextOfAnEntrySays) {
  Stella_Entry Entry;
  // The values hold what the writer must escape: a backslash followed by a quote has to become
  // \\\" in the text, or the reader would end the string too soon or lose a character. The empty
  // value must not be taken for the record's end.
  for (const auto& [Key, Value] :
       std::initializer_list<std::pair<const char*, const char*>>{
           {"Cart.MD5", "0123456789abcdef0123456789abcdef"},
           {"Cart.Name", "\"Quoted\" \\ back\\slashed \\\" both"},
           {"Cart.Note", "; not a comment"},
           {"Display.Format", "PAL"},
           {"Controller.Right", "KEYBOARD"},
           {"Display.YStart", "38"},
           {"Empty", ""}}) {
    Entry.Set(Key, Value);
  }
  const std::string Text = Entry_Text(Entry);
  const Per_Rom_Reading Reading = Read_Per_Rom_File(Text);
  ASSERT_EQ(Reading.What, Per_Rom_Reading::Record);
  // Compared key by key, so that a failure names the key that was changed on the way.
  for (size_t Index = 0; Index < Entry_Key_Count; ++Index) {
    EXPECT_EQ(Reading.Entry.Values[Index], Entry.Values[Index])
        << Entry_Keys[Index].Key;
  }
  EXPECT_EQ(Reading.Entry.Others, Entry.Others);
  // Writing the entry read must give the same bytes, so a second round changes nothing.
  EXPECT_EQ(Entry_Text(Reading.Entry), Text);
}

}  // namespace
