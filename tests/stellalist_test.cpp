/*
 * Checks that an image's bytes lead to its record in a Stella list on disk. Read_List goes through
 * the file and fills a Stella_Lookup; Find then takes the image itself and reads the record with
 * its MD5 from the file again, so the file must stay as it was in between. Where it has changed,
 * Find gives nullptr as for an image the list does not have, and Failed tells the two apart.
 */
#include "stellalist.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "md5.h"

namespace {

// A list in a file of its own, removed at the end.
struct List_On_Disk {
  explicit List_On_Disk(const std::string& Text) { Write(Text); }
  ~List_On_Disk() { std::remove(Name.c_str()); }
  List_On_Disk(const List_On_Disk&) = delete;
  List_On_Disk& operator=(const List_On_Disk&) = delete;
  void Write(const std::string& Text) const {
    std::FILE* File = std::fopen(Name.c_str(), "wb");
    // ASSERT_NE needs a function that returns void, so the constructor cannot hold it and calls
    // Write instead. It ends Write alone: after a failed open the test still goes on.
    ASSERT_NE(File, nullptr);
    EXPECT_EQ(std::fwrite(Text.data(), 1, Text.size(), File), Text.size());
    std::fclose(File);
  }
  // A name of each test's own: the tests run side by side.
  std::string Name = ::testing::TempDir() + "stellalist_test_" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                     ".pro";
};

// The name and line of the record found for Image; "none" for none.
std::string Found_For(Stella_Lookup& Lookup, const std::string& Image) {
  const Stella_Record* Found = Lookup.Find(Image);
  return Found == nullptr ? "none"
                          : std::string(Found->Value(Stella_Key::Name)) + " at " +
                                std::to_string(Found->Line);
}

TEST(StellaLookup, FindsTheLaterRecordOfAnImagesMd5WhereItStands) {
  const std::string One = Md5_Hex("one");
  std::string Two = Md5_Hex("two");
  for (char& Letter : Two) {
    // The list holds this MD5 in upper case, so finding it shows that letter case does not count.
    // toupper is undefined for a negative char, hence the inner cast.
    Letter = static_cast<char>(std::toupper(static_cast<unsigned char>(Letter)));
  }
  const std::string Texts[] = {
      "\"Cart.MD5\" \"" + One +
          "\" \"Cart.Name\" \"First\" \"\"\n"
          "\"Cart.Name\" \"No MD5\" \"\"\n"
          "\"Cart.MD5\" \"" +
          Two +
          "\"\n\"Cart.Name\" \"Two\"\n\"\"\n"
          "\"Cart.MD5\" \"" +
          One.substr(1) +
          "\" \"Cart.Name\" \"Short\" \"\"\n"
          "\"Cart.MD5\" \"" +
          One + "\" \"Cart.Name\" \"Later\" \"\"\n",
      "Cart_MD5|Cart_Name\n" + One + "|First\n|No MD5\n" + Two + "|Two\n" +
          One.substr(1) + "|Short\n" + One + "|Later\n",
  };
  for (const std::string& Text : Texts) {
    SCOPED_TRACE(Text);
    const List_On_Disk List(Text);
    Stella_Lookup Lookup;
    ASSERT_EQ(Read_List(List.Name.c_str(), Lookup), List_Read::Clean);
    EXPECT_EQ(Found_For(Lookup, "two"), Text[0] == '"' ? "Two at 3" : "Two at 4");
    EXPECT_EQ(Found_For(Lookup, "one"), Text[0] == '"' ? "Later at 7" : "Later at 6");
    EXPECT_EQ(Found_For(Lookup, "three"), "none");
    EXPECT_FALSE(Lookup.Failed());
  }
}

TEST(StellaLookup, AListChangedSinceItWasReadGivesNoRecordAndSaysSo) {
  const std::string Record = "\"Cart.MD5\" \"" + Md5_Hex("one") + "\" \"\"\n";
  // The first text leaves nothing to read, the second moves the record by two bytes into a
  // comment, and the third keeps its length, so that only the MD5 read again can tell the change.
  for (const std::string& Now : {std::string(), "; " + Record,
                                 "\"Cart.MD5\" \"" + Md5_Hex("two") + "\" \"\"\n"}) {
    const List_On_Disk List(Record);
    Stella_Lookup Lookup;
    ASSERT_EQ(Read_List(List.Name.c_str(), Lookup), List_Read::Clean);
    List.Write(Now);
    EXPECT_EQ(Lookup.Find("one"), nullptr);
    EXPECT_TRUE(Lookup.Failed());
  }
}

}  // namespace
