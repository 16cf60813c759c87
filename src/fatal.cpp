#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void Fatal(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): clang 14 misreads va_start
  std::vfprintf(stdout, Format, Args);
  va_end(Args);
  Exit_Program(1);
}

void Exit_Program(int Status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("romforge: could not write to standard output\n", stderr);
    Status = 1;
  }
#if defined(ROMFORGE_FUZZING)
  throw Program_Exit{Status};
#else
  std::exit(Status);
#endif
}
