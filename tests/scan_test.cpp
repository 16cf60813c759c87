#include "scan.h"

#include <gtest/gtest.h>

#include <string>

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
      {8192, 0, "F8", true},       {8192, 256, "F8SC", false},
      {8192, 255, "F8", true},     {8192, 4096, "F8SC", false},
      {12288, 0, "FASC", false},   {12288, 512, "FASC", false},
      {16384, 0, "F6", true},      {16384, 256, "F6SC", true},
      {16384, 255, "F6", true},    {32768, 0, "F4SC", true},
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
    EXPECT_EQ(Guess.How.find("bank led by") != std::string::npos,
              std::string(Case.Type).find("SC") != std::string::npos &&
                  Case.Ram >= 256 && Case.Size != 12288)
        << Guess.How;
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

TEST(GuessType, AnOddSizeSaysSoAndKeepsTheDefault) {
  Type_Guess Guess = Guess_Type(std::string(5000, 'x'));
  EXPECT_EQ(Guess.Type, Fields[Cartridge_Type].Default);
  EXPECT_NE(Guess.How.find("by hand"), std::string::npos) << Guess.How;
}

}  // namespace
