#include "romimage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "fields.h"

namespace {

// An image of Size bytes whose bytes vary, but for the first Ram bytes of each
// 4 KiB bank, which hold one value (a different one in each bank).
std::string Image_Of(size_t Size, size_t Ram = 0) {
  std::string Image(Size, '\0');
  for (size_t Index = 0; Index < Size; ++Index) {
    Image[Index] = static_cast<char>(Index * 7 + Index / 251);
    if (Index % 4096 < Ram) {
      Image[Index] = static_cast<char>(0xA0 + Index / 4096);
    }
  }
  return Image;
}

TEST(GuessType, BySizeAndByTheBytesOfExtraRam) {
  const struct {
    size_t Size;
    size_t Ram;  // how many bytes lead each bank with one value
    const char* Type;
    bool Unsure;
  } Cases[] = {
      {2048, 0, "2K", false},      {2048, 256, "2K", false},
      {4096, 0, "4K", false},      {4096, 256, "4K", false},
      {8192, 0, "F8", false},      {8192, 256, "F8SC", false},
      {8192, 255, "F8", false},    {8192, 4096, "F8SC", false},
      {12288, 0, "FASC", false},   {12288, 512, "FASC", false},
      {16384, 0, "F6", false},     {16384, 256, "F6SC", true},
      {16384, 255, "F6", false},   {32768, 0, "F4SC", true},
      {32768, 256, "F4SC", false}, {32768, 255, "F4SC", true},
      {0, 0, "2K", true},          {2047, 0, "2K", true},
      {4097, 256, "2K", true},     {6144, 256, "2K", true},
      {65536, 256, "2K", true},    {24576, 256, "2K", true},
  };
  for (const auto& Case : Cases) {
    Type_Guess Guess = Guess_Type(Image_Of(Case.Size, Case.Ram));
    SCOPED_TRACE(std::to_string(Case.Size) + " bytes, " + std::to_string(Case.Ram) +
                 " of RAM");
    EXPECT_EQ(Guess.Type, Case.Type);
    EXPECT_EQ(Guess.Unsure, Case.Unsure);
    EXPECT_TRUE(Is_Valid_Value(Cartridge_Type, Guess.Type));
    // The comment tells what the bytes showed.
    EXPECT_EQ(Guess.How.find("repeated in the next 128") != std::string::npos,
              std::string(Case.Type).find("SC") != std::string::npos &&
                  Case.Ram >= 256 && Case.Size != 12288)
        << Guess.How;
  }
}

// Image with the first 128 bytes of each 4 KiB bank of those Banks, less the
// byte at Off (none where it is past the bank), again in the next 128.
std::string Repeating(std::string Image, size_t Banks, size_t Off = 128) {
  for (size_t Bank = 0; Bank < Banks; ++Bank) {
    std::copy_n(Image.begin() + Bank * 4096, 128, Image.begin() + Bank * 4096 + 128);
  }
  if (Off < 128) {
    Image[(Banks - 1) * 4096 + 128 + Off] ^= 1;
  }
  return Image;
}

TEST(GuessType, ExtraRamIsTheFirst128BytesOfEachBankRepeated) {
  std::string Two_Values = Image_Of(8192, 4096);
  for (size_t Bank = 0; Bank < 2; ++Bank) {
    std::fill_n(Two_Values.begin() + Bank * 4096 + 128, 128, '\x55');
  }
  const struct {
    const char* Name;
    std::string Image;
    const char* Type;
  } Cases[] = {
      {"8 KiB, every bank", Repeating(Image_Of(8192), 2), "F8SC"},
      {"16 KiB, every bank", Repeating(Image_Of(16384), 4), "F6SC"},
      {"32 KiB, every bank", Repeating(Image_Of(32768), 8), "F4SC"},
      {"8 KiB, the first bank only", Repeating(Image_Of(8192), 1), "F8"},
      {"16 KiB, all but the last bank", Repeating(Image_Of(16384), 3), "F6"},
      {"8 KiB, the last byte off", Repeating(Image_Of(8192), 2, 127), "F8"},
      {"8 KiB, the first byte off", Repeating(Image_Of(8192), 2, 0), "F8"},
      {"8 KiB, two values one after the other", Two_Values, "F8"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Guess_Type(Case.Image).Type, Case.Type) << Case.Name;
  }
}

TEST(GuessType, The8And16KiBTypesReadFromTheCode) {
  using namespace std::string_literals;
  const std::string Fe = "\x20\x00\xD0\xC6\xC5"s;
  const std::string Sta_1ff9 = "\x8D\xF9\x1F"s;
  const std::string Sta_fff9 = "\x8D\xF9\xFF"s;
  const struct {
    size_t Size;
    size_t Ram;
    std::vector<std::pair<size_t, std::string>> Placed;  // where, what
    const char* Type;
    const char* Says;  // in the comment
  } Cases[] = {
      // Every sequence of each type, where no other stands.
      {8192, 0, {{1000, "\x8D\xE0\x1F"s}}, "E0", "holding 8D E0 1F, as E0 code"},
      {8192, 0, {{1000, "\x8D\xE0\x5F"s}}, "E0", "8D E0 5F"},
      {8192, 0, {{1000, "\x8D\xE9\xFF"s}}, "E0", "8D E9 FF"},
      {8192, 0, {{1000, "\x0C\xE0\x1F"s}}, "E0", "0C E0 1F"},
      {8192, 0, {{1000, "\xAD\xE0\x1F"s}}, "E0", "AD E0 1F"},
      {8192, 0, {{1000, "\xAD\xE9\xFF"s}}, "E0", "AD E9 FF"},
      {8192, 0, {{1000, "\xAD\xED\xFF"s}}, "E0", "AD ED FF"},
      {8192, 0, {{1000, "\xAD\xF3\xBF"s}}, "E0", "AD F3 BF"},
      {8192, 0, {{5000, Fe}}, "FE", "holding 20 00 D0 C6 C5, as FE code"},
      {8192, 0, {{5000, "\x20\xC3\xF8\xA5\x82"s}}, "FE", "20 C3 F8 A5 82"},
      {8192, 0, {{5000, "\xD0\xFB\x20\x73\xFE"s}}, "FE", "D0 FB 20 73 FE"},
      {8192, 0, {{5000, "\x20\x00\xF0\x84\xD6"s}}, "FE", "20 00 F0 84 D6"},
      {16384, 0, {{9000, "\xAD\xE2\xFF"s}}, "E7", "holding AD E2 FF, as E7 code"},
      {16384, 0, {{9000, "\xAD\xE5\xFF"s}}, "E7", "AD E5 FF"},
      {16384, 0, {{9000, "\xAD\xE5\x1F"s}}, "E7", "AD E5 1F"},
      {16384, 0, {{9000, "\xAD\xE7\x1F"s}}, "E7", "AD E7 1F"},
      {16384, 0, {{9000, "\x0C\xE7\x1F"s}}, "E7", "0C E7 1F"},
      {16384, 0, {{9000, "\x8D\xE7\xFF"s}}, "E7", "8D E7 FF"},
      {16384, 0, {{9000, "\x8D\xE7\x1F"s}}, "E7", "8D E7 1F"},
      // A sequence counts wherever it stands, up to the image's last byte; one
      // cut off by the image's end is none.
      {8192, 0, {{0, "\x8D\xE0\x1F"s}}, "E0", "8D E0 1F"},
      {8192, 0, {{8189, "\x8D\xE0\x1F"s}}, "E0", "8D E0 1F"},
      {8192, 0, {{8187, Fe}}, "FE", "20 00 D0 C6 C5"},
      {16384, 0, {{16381, "\x8D\xE7\x1F"s}}, "E7", "8D E7 1F"},
      {8192, 0, {{8190, "\x8D\xE0"s}}, "F8", "none of the bytes of E0 or FE code"},
      // E0 before FE; F8's bank switch at two places rules FE out, each switch
      // counted on its own.
      {8192, 0, {{100, "\x8D\xE0\x1F"s}, {5000, Fe}}, "E0", "8D E0 1F"},
      {8192, 0, {{5000, Fe}, {100, Sta_1ff9}}, "FE", "20 00 D0 C6 C5"},
      {8192, 0, {{5000, Fe}, {100, Sta_1ff9}, {200, Sta_fff9}}, "FE", "20 00 D0 C6 C5"},
      {8192,
       0,
       {{5000, Fe}, {100, Sta_1ff9}, {200, Sta_1ff9}},
       "F8",
       "holding 20 00 D0 C6 C5, as FE code does, but 8D F9 1F at two places"},
      {8192,
       0,
       {{5000, Fe}, {100, Sta_fff9}, {8189, Sta_fff9}},
       "F8",
       "8D F9 FF at two places"},
      // One size's sequences say nothing of the other size's type.
      {8192, 0, {{1000, "\xAD\xE2\xFF"s}}, "F8", "none of the bytes of E0 or FE code"},
      {16384, 0, {{1000, "\x8D\xE0\x1F"s}}, "F6", "none of the bytes of E7 code"},
      {16384, 0, {{1000, Fe}}, "F6", "none of the bytes of E7 code"},
      // Extra RAM decides first.
      {8192, 256, {{1000, "\x8D\xE0\x1F"s}}, "F8SC", "extra RAM"},
      {8192, 256, {{1000, Fe}}, "F8SC", "extra RAM"},
      {16384, 256, {{9000, "\xAD\xE2\xFF"s}}, "F6SC", "extra RAM"},
  };
  for (const auto& Case : Cases) {
    std::string Image = Image_Of(Case.Size, Case.Ram);
    for (const auto& [At, Bytes] : Case.Placed) {
      Image.replace(At, Bytes.size(), Bytes);
    }
    ASSERT_EQ(Image.size(), Case.Size);
    Type_Guess Guess = Guess_Type(Image);
    SCOPED_TRACE(std::to_string(Case.Size) + " bytes, " + Case.Says);
    EXPECT_EQ(Guess.Type, Case.Type);
    EXPECT_NE(Guess.How.find(Case.Says), std::string::npos) << Guess.How;
  }
}

TEST(GuessType, OneBankWithoutTheRepeatedBytesIsNoRam) {
  std::string Image = Image_Of(16384, 256);
  Image[3 * 4096 + 255] = 'x';  // the last byte of the last bank's RAM
  EXPECT_EQ(Guess_Type(Image).Type, "F6");
  Image = Image_Of(8192, 256);
  Image[0] = 'x';  // the first byte differs from the 255 after it
  EXPECT_EQ(Guess_Type(Image).Type, "F8");
}

TEST(SizeOfType, EveryTypeThePropertyFileListsHasASizeWhoseTypesNameIt) {
  for (std::string_view Type : Fields[Cartridge_Type].Choices) {
    const size_t Size = Size_Of_Type(Type);
    SCOPED_TRACE(std::string(Type));
    ASSERT_NE(Size, 0u);
    EXPECT_NE(Types_Of_Size(Size).find(Type), std::string_view::npos);
    // The type read from an image of the size is one of them.
    EXPECT_EQ(Size_Of_Type(Guess_Type(Image_Of(Size)).Type), Size);
    EXPECT_EQ(Size_Of_Type(Guess_Type(Image_Of(Size, 256)).Type), Size);
  }
  for (std::string_view Type : {"AR", "3F", "4K ", "f8", ""}) {
    EXPECT_EQ(Size_Of_Type(Type), 0u) << Type;
  }
  EXPECT_EQ(Types_Of_Size(5000), "");
  EXPECT_EQ(Size_Words(16384), "16 KiB");
  EXPECT_EQ(Size_Words(5000), "5000 bytes");
  EXPECT_EQ(Size_Words(0), "0 bytes");
}

TEST(UnfitBytesIn, EveryByteAtEveryPlaceOfShortAndLongerTexts) {
  for (size_t Size = 1; Size <= 19; ++Size) {
    for (size_t At = 0; At < Size; ++At) {
      for (int Byte = 0; Byte < 256; ++Byte) {
        std::string Text(Size, 'a');
        Text[At] = static_cast<char>(Byte);
        const Unfit_Bytes Found = Unfit_Bytes_In(Text);
        SCOPED_TRACE(std::to_string(Size) + " bytes, " + std::to_string(Byte) + " at " +
                     std::to_string(At));
        EXPECT_EQ(Found.Control, Byte < 0x20 || Byte == 0x7F);
        EXPECT_EQ(Found.Semicolon, Byte == ';');
      }
    }
  }
  // Bytes of the top half beside the ones looked for do not hide them.
  EXPECT_TRUE(Unfit_Bytes_In("\xff\x80\x1f\xff\xff\xff\xff\xff").Control);
  EXPECT_FALSE(Unfit_Bytes_In("\xff\x80\xa0\xfe\xff\xff\xff\xff\x7e").Control);
  EXPECT_FALSE(Unfit_Bytes_In("").Control);
}

TEST(GuessType, AnOddSizeSaysSoAndKeepsTheDefault) {
  Type_Guess Guess = Guess_Type(std::string(5000, 'x'));
  EXPECT_EQ(Guess.Type, Fields[Cartridge_Type].Default);
  EXPECT_NE(Guess.How.find("by hand"), std::string::npos) << Guess.How;
}

}  // namespace
