/*
 * Checks Format_Filename, which changes its argument in place or ends the program with status 1.
 */
#include "romforge.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatFilename, CutsAtTheFirstDot) {
  const struct {
    const char* Name;
    const char* Want;
  } Cases[] = {
      {"GAME", "GAME"}, {"GAME.BIN", "GAME"}, {"game.bin", "game"},     {"A.B.C", "A"},
      {".BIN", ""},     {"GAME.", "GAME"},    {"A:GAME.BIN", "A:GAME"}, {"", ""},
      {"-H", "-H"},
  };
  for (const auto& Case : Cases) {
    std::string Name = Case.Name;
    Format_Filename(Name);
    EXPECT_EQ(Name, Case.Want) << Case.Name;
  }
}

TEST(FormatFilename, RefusesAnyPath) {
  for (const char* Path : {"sub/GAME", "sub\\GAME", "/?", "/A", "GAME.x/y", "\\"}) {
    std::string Name = Path;
    // The exit happens in a child process, so the loop goes on. "GAME.x/y" is refused too, though
    // its slash stands after the dot where the name would be cut.
    EXPECT_EXIT(Format_Filename(Name), testing::ExitedWithCode(1), "") << Path;
  }
}

}  // namespace
