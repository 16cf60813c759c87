// A scratch folder of a test's own, the current folder for the test's
// lifetime, on every system: everything laid there goes with it.
#ifndef ROMFORGE_TESTS_SCRATCH_FOLDER_H_
#define ROMFORGE_TESTS_SCRATCH_FOLDER_H_

#include <string>

class Scratch_Folder {
 public:
  // A new folder in the system's folder of temporary files, its name led by
  // Prefix.
  explicit Scratch_Folder(const std::string& Prefix);
  Scratch_Folder(const Scratch_Folder&) = delete;
  Scratch_Folder& operator=(const Scratch_Folder&) = delete;
  ~Scratch_Folder();

 private:
  std::string Back;    // the current folder before
  std::string Folder;  // as std::filesystem::path spells it
};

#endif  // ROMFORGE_TESTS_SCRATCH_FOLDER_H_
