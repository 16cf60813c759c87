/*
 * Prints a last message and ends the run through Exit_Program, which flushes standard output
 * before the status is settled. Fatal_To_Standard_Error affects only the calls of Fatal that come
 * after it.
 */
#include "fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool Fatal_On_Standard_Error = false;
}  // namespace

void Fatal_To_Standard_Error() {
  Fatal_On_Standard_Error = true;
}

void Fatal(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  std::FILE* Stream = Fatal_On_Standard_Error ? stderr : stdout;
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): clang 14 misreads va_start
  std::vfprintf(Stream, Format, Args);
  va_end(Args);
  size_t Length = std::strlen(Format);
  // The format decides, not the printed text: "%s" gets a line end even where its argument ends in
  // one.
  if (Fatal_On_Standard_Error && (Length == 0 || Format[Length - 1] != '\n')) {
    std::fputc('\n', stderr);
  }
  Exit_Program(1);
}

void Exit_Program(int Status) {
  // ferror also catches a write that failed before this flush.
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
