#include "written.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Enough names to grow the table and its block of names many times over, each
// told again later in another case, among names of every length.
TEST(WrittenFiles, FindsTheFirstWriterOfEachName) {
  Written_Files Written;
  constexpr unsigned long Count = 20000;
  auto Name = [](unsigned long Index) {
    return "Game " + std::to_string(Index) + std::string(Index % 90, 'x');
  };
  for (unsigned long Index = 0; Index < Count; ++Index) {
    ASSERT_EQ(Written.First_Writer(Name(Index), Index + 1), Index + 1) << Name(Index);
  }
  for (unsigned long Index = 0; Index < Count; Index += 7) {
    std::string Again = Name(Index);
    Again[0] = 'g';
    Again[1] = 'A';
    EXPECT_EQ(Written.First_Writer(Again, Count + Index + 1), Index + 1) << Again;
  }
  EXPECT_EQ(Written.First_Writer("Game 1", 99999), 99999U);  // "Game 1x" is not it
}

TEST(WrittenFiles, EmptyAndLongNames) {
  Written_Files Written;
  std::string Long(1 << 20, 'a');
  EXPECT_EQ(Written.First_Writer("", 3), 3U);
  EXPECT_EQ(Written.First_Writer(Long, 5), 5U);
  EXPECT_EQ(Written.First_Writer("", 7), 3U);
  Long.back() = 'A';
  EXPECT_EQ(Written.First_Writer(Long, 9), 5U);
  Long.back() = 'b';
  EXPECT_EQ(Written.First_Writer(Long, 11), 11U);
}

}  // namespace
