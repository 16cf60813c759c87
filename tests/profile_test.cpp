/*
 * Checks how Make_Pro_File makes the text of an image's per-ROM file from a record, the text of an
 * old file if there is one, and a list of Stella's if one is given. The start is the old file when
 * its MD5 is the image's, else the list's entry for that MD5, else Stella's defaults, and the
 * record is laid over it. The tests tell these sources apart by keys the record does not write.
 * They also check the changes reported against the old file and the refusal of an old text that is
 * no record.
 */
#include "profile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cartdb.h"
#include "md5.h"
#include "stellafile.h"
#include "stellalist.h"
#include "test_records.h"

// A change as a failure shows it.
void PrintTo(const Pro_Change& Change, std::ostream* Out) {
  *Out << Change.Key << ": " << Change.Old.value_or("(none)") << " -> "
       << Change.New.value_or("(none)");
}

namespace {

// A change as the tests write one: nullptr for a value the file does not say.
Pro_Change Change(const char* Key, const char* Old, const char* New) {
  // Keeps an absent value apart from an empty one, which a plain string could not do.
  auto Value = [](const char* Text) {
    return Text == nullptr ? std::nullopt : std::optional<std::string>(Text);
  };
  return {Key, Value(Old), Value(New)};
}

std::string Upper(std::string Text) {
  for (char& Letter : Text) {
    // The cast to unsigned char is needed because toupper is undefined for a negative char other
    // than EOF.
    Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
  }
  return Text;
}

// With no old file there is nothing to compare with, so Changes is empty although the text has
// three pairs.
TEST(MakeProFile, WithoutAFileOrAListItStartsFromStellasDefaults) {
  const std::string Image = Image_Of(4096);
  const Pro_File Made = Make_Pro_File(
      Record_With({{Cartridge_Name, "Game \"1\""}, {Cartridge_Type, "4K"}}), Image,
      std::nullopt, nullptr);
  EXPECT_EQ(Made.Old, Old_Pro::None);
  EXPECT_EQ(Made.Text,
            "\"Cart.MD5\" \"" + Md5_Hex(Image) +
                "\"\n\"Cart.Name\" \"Game \\\"1\\\"\"\n\"Cart.Type\" \"4K\"\n"
                "\"\"\n\n");
  EXPECT_TRUE(Made.Changes.empty());
  EXPECT_TRUE(Made.Mapping.Notes.empty());
}

// Stella's list of two records, one of them the image's, in a file of its own,
// read as the reruns read a list.
struct Listed {
  // Uses EXPECT and not ASSERT, since googletest's ASSERT macros return from the function and
  // cannot be used in a constructor. Name already has its value here, as member initializers run
  // before the body.
  explicit Listed(const std::string& Md5) {
    // The MD5 is written in capitals, while the tests look it up in the small letters of Md5_Hex,
    // so finding the entry also proves that letter case does not count.
    const std::string Text =
        "\"Cart.MD5\" \"" + Upper(Md5) +
        "\"\n\"Cart.Name\" \"Codebreaker\"\n\"Cart.Note\" \"Uses Keypad Controllers\"\n"
        "\"Controller.Left\" \"KEYBOARD\"\n\"Controller.Right\" \"KEYBOARD\"\n"
        "\"Display.Format\" \"PAL\"\n\"\"\n\n"
        "\"Cart.MD5\" \"00000000000000000000000000000000\"\n\"Cart.Name\" \"Other\"\n"
        "\"\"\n";
    std::FILE* File = std::fopen(Name.c_str(), "wb");
    EXPECT_NE(File, nullptr);
    if (File != nullptr) {
      EXPECT_EQ(std::fwrite(Text.data(), 1, Text.size(), File), Text.size());
      // Closed before Read_List opens the file by name, so that the buffered bytes are in it.
      std::fclose(File);
    }
    EXPECT_EQ(Read_List(Name.c_str(), Lookup, true), List_Read::Clean);
  }
  ~Listed() { std::remove(Name.c_str()); }
  // A copy would remove the same file in its destructor, while the first object still stands for
  // it.
  Listed(const Listed&) = delete;
  Listed& operator=(const Listed&) = delete;

  // A name of each test's own: the tests run side by side.
  std::string Name = ::testing::TempDir() + "profile_test_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                     ".pro";
  Stella_Lookup Lookup;
};

// The record replaces the name and adds the type; the note, keypads and format come from the list.
// Old is still None, as it speaks of the image's own file and not of the list.
TEST(MakeProFile, AListsEntryOfTheImagesMd5KeepsWhatTheRecordDoesNotSay) {
  const std::string Image = Image_Of(4096);
  const std::string Md5 = Md5_Hex(Image);
  Listed List(Md5);
  const ConfigDataStruct Record =
      Record_With({{Cartridge_Name, "Codebreaker (1978)"}, {Cartridge_Type, "4K"}});
  const Pro_File Made = Make_Pro_File(Record, Image, std::nullopt, &List.Lookup);
  EXPECT_EQ(Made.Old, Old_Pro::None);
  EXPECT_EQ(Made.Text, "\"Cart.MD5\" \"" + Md5 +
                           "\"\n"
                           "\"Cart.Name\" \"Codebreaker (1978)\"\n"
                           "\"Cart.Note\" \"Uses Keypad Controllers\"\n"
                           "\"Cart.Type\" \"4K\"\n"
                           "\"Controller.Left\" \"KEYBOARD\"\n"
                           "\"Controller.Right\" \"KEYBOARD\"\n"
                           "\"Display.Format\" \"PAL\"\n"
                           "\"\"\n\n");
  // Another image is not in the list: Stella's defaults.
  const std::string Other = Image_Of(4096, 2);
  // Having a list without this image must give the same text as having no list.
  EXPECT_EQ(Make_Pro_File(Record, Other, std::nullopt, &List.Lookup).Text,
            Make_Pro_File(Record, Other, std::nullopt, nullptr).Text);
}

// The list also has an entry for this image, with a note and keypads. Their absence from the text
// below shows that the two sources are not merged.
TEST(MakeProFile, TheImagesOwnFileComesBeforeTheListAndKeepsTheUsersKeys) {
  const std::string Image = Image_Of(8192);
  const std::string Md5 = Md5_Hex(Image);
  Listed List(Md5);
  // Stella's MD5 in capitals, older spellings, a key Stella does not know, and
  // a record cut off by the end of the file.
  const std::string Old = "\"Cartridge.MD5\" \"" + Upper(Md5) +
                          "\"\n\"Cartridge.Name\" \"Old Name\"\n"
                          "\"Console.TelevisionType\" \"bw\"\n"
                          "\"My.Own\" \"kept\"\n\"Display.Format\" \"pal60\"\n";
  const ConfigDataStruct Record = Record_With({{Cartridge_Name, "New Name"},
                                               {Cartridge_Type, "F8"},
                                               {Controller_Paddle0, "0"},
                                               {Controller_Paddle1, "1"},
                                               {Controller_Joystick0, "None"}});
  const Pro_File Made = Make_Pro_File(Record, Image, Old, &List.Lookup);
  EXPECT_EQ(Made.Old, Old_Pro::Same_Image);
  EXPECT_EQ(Made.Text, "\"Cart.MD5\" \"" + Md5 +
                           "\"\n"
                           "\"Cart.Name\" \"New Name\"\n"
                           "\"Cart.Type\" \"F8\"\n"
                           "\"Controller.Left\" \"PADDLES\"\n"
                           "\"Display.Format\" \"PAL60\"\n"
                           "\"My.Own\" \"kept\"\n"
                           "\"\"\n\n");
  // Values are compared as read: "pal60" was already PAL60, so the format is no change, while the
  // MD5 is one for its letter case alone. The television type goes from BW to nothing because the
  // record's default is Stella's too and is not written. The extra parentheses keep the commas in
  // the braces from splitting the macro's arguments.
  EXPECT_EQ(Made.Changes,
            (std::vector{Change("Cart.MD5", Upper(Md5).c_str(), Md5.c_str()),
                         Change("Cart.Name", "Old Name", "New Name"),
                         Change("Cart.Type", nullptr, "F8"),
                         Change("Console.TVType", "BW", nullptr),
                         Change("Controller.Left", nullptr, "PADDLES")}));

  // Its own text again changes nothing.
  const Pro_File Again = Make_Pro_File(Record, Image, Made.Text, &List.Lookup);
  EXPECT_EQ(Again.Old, Old_Pro::Same_Image);
  EXPECT_EQ(Again.Text, Made.Text);
  EXPECT_TRUE(Again.Changes.empty());
}

// The old file's own key "Mine" is dropped with the rest, since a file of another image is no
// start for this one. The text must equal the one made without any old file.
TEST(MakeProFile, AFileOfAnotherImageIsReplacedFromTheList) {
  const std::string Image = Image_Of(4096);
  const std::string Md5 = Md5_Hex(Image);
  Listed List(Md5);
  const std::string Old =
      "\"Cart.MD5\" \"0123456789abcdef0123456789abcdef\"\n"
      "\"Cart.Name\" \"Codebreaker (1978)\"\n\"Mine\" \"x\"\n\"\"\n";
  const Pro_File Made = Make_Pro_File(
      Record_With({{Cartridge_Name, "Codebreaker (1978)"}, {Cartridge_Type, "4K"}}),
      Image, Old, &List.Lookup);
  EXPECT_EQ(Made.Old, Old_Pro::Other_Image);
  EXPECT_EQ(Made.Other_Md5, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(Made.Text,
            Make_Pro_File(Record_With({{Cartridge_Name, "Codebreaker (1978)"},
                                       {Cartridge_Type, "4K"}}),
                          Image, std::nullopt, &List.Lookup)
                .Text);
  // Changes still compares with the replaced file, so "Mine" shows as removed. The name is the
  // same in both and is not listed.
  EXPECT_EQ(
      Made.Changes,
      (std::vector{Change("Cart.MD5", "0123456789abcdef0123456789abcdef", Md5.c_str()),
                   Change("Cart.Note", nullptr, "Uses Keypad Controllers"),
                   Change("Cart.Type", nullptr, "4K"),
                   Change("Controller.Left", nullptr, "KEYBOARD"),
                   Change("Controller.Right", nullptr, "KEYBOARD"),
                   Change("Display.Format", nullptr, "PAL"),
                   Change("Mine", "x", nullptr)}));
}

// Such a file gives a reason in Why and an empty Text, so there is nothing to put in its place.
TEST(MakeProFile, AFileThatIsNoPropertiesRecordGetsNoText) {
  const std::pair<std::string_view, std::string_view> Cases[] = {
      {"Cart.MD5 = 0123\n", "holds no quoted pair of a key and its value"},
      {"", "holds no quoted pair of a key and its value"},
      {"\"\"\n\"Cart.Name\" \"After the end\"\n",
       "holds no quoted pair of a key and its value"},
      {std::string_view("\"Cart.Name\" \"A\"\n\0\n", 18), "holds a NUL byte on line 2"},
      {"\"Cart.Name\" \"A\"\n\"Cart.Type\" \"F8\n\"\"\n",
       "has a string on line 2 whose line ends before its closing quote"},
  };
  // The value alone is as long as the limit, so the key and quotes take the text past it.
  const std::string Large =
      "\"Cart.Note\" \"" + std::string(Largest_Pro_File, 'x') + "\"\n";
  EXPECT_EQ(Make_Pro_File(Record_With({}), Image_Of(2048), Large, nullptr).Why,
            "is larger than 64 KiB");
  for (auto [Old, Why] : Cases) {
    const Pro_File Made = Make_Pro_File(Record_With({}), Image_Of(2048), Old, nullptr);
    EXPECT_EQ(Made.Old, Old_Pro::Not_A_Record) << Old;
    EXPECT_EQ(Made.Why, Why) << Old;
    EXPECT_TRUE(Made.Text.empty());
  }
}

// The mapping of Put_Record is handed on in the result. The type gives the single note; the height
// sets just the flag.
TEST(MakeProFile, WhatTheEntryDoesNotTakeIsNoted) {
  const Pro_File Made =
      Make_Pro_File(Record_With({{Cartridge_Type, "F8"}, {Display_Height, "190"}}),
                    Image_Of(4096), std::nullopt, nullptr);
  ASSERT_EQ(Made.Mapping.Notes.size(), 1u);
  EXPECT_EQ(Made.Mapping.Notes[0].What, Pro_Note::Type_Not_Fitting);
  EXPECT_TRUE(Made.Mapping.Loses_Display_Or_Timer);
}

}  // namespace
