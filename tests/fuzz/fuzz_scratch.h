// Where a fuzz target runs: a scratch directory of its own, in memory where the
// system has a place for that, with the console out of the way.
#ifndef ROMFORGE_FUZZ_SCRATCH_H_
#define ROMFORGE_FUZZ_SCRATCH_H_

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// The directory holds only ROMFORGE.CFG between runs; it goes when the fuzzer ends.
inline char Scratch_Directory[] = "/dev/shm/romforge-fuzz-XXXXXX";

inline void Leave_Scratch_Directory() {
  unlink("ROMFORGE.CFG");
  rmdir(Scratch_Directory);
}

inline void Enter_Scratch_Directory() {
  const char* Directory = mkdtemp(Scratch_Directory);
  if (Directory == nullptr) {
    std::snprintf(Scratch_Directory, sizeof Scratch_Directory,
                  "/tmp/romforge-fuzz-XXXXXX");
    Directory = mkdtemp(Scratch_Directory);
  }
  if (Directory == nullptr || chdir(Directory) != 0 ||
      std::atexit(Leave_Scratch_Directory) != 0 ||
      std::freopen("/dev/null", "w", stdout) == nullptr ||
      std::freopen("/dev/null", "r", stdin) == nullptr) {
    std::abort();
  }
}

#endif  // ROMFORGE_FUZZ_SCRATCH_H_
