#include <cstdio>
#include <new>

#include "ending.h"
#include "platform.h"
#include "romforge.h"

int main(int argc, char** argv) {
  Platform_Init();
  int Status;
  try {
    Status = Romforge_Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // A mode that knows where it was says so itself; this is the last word.
    Status = End_Without_Memory(stdout, Progress());
  }
  // A lost message is never reported as success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("romforge: could not write to standard output\n", stderr);
    Status = 1;
  }
  return Status;
}
