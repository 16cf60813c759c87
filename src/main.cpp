#include <cstdio>
#include <new>

#include "ending.h"
#include "platform.h"
#include "romforge.h"

int main(int argc, char** argv) {
  Platform_Init();
  Hold_Memory_For_The_End();  // before anything else takes memory
  int Status;
  try {
    Status = Romforge_Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // Each mode tells where it was itself: this is the command line's, which
    // reads no file.
    Progress Reading_Nothing;
    Reading_Nothing.Input = nullptr;
    Status = End_Without_Memory(stdout, Reading_Nothing);
  }
  // A lost message is never reported as success.
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("romforge: could not write to standard output\n", stderr);
    Status = 1;
  }
  return Status;
}
