/*
 * Makes a folder of its own, moves the process into it, and undoes both on destruction.
 */
#include "scratch_folder.h"

#include <filesystem>
#include <random>
#include <stdexcept>
#include <system_error>

Scratch_Folder::Scratch_Folder(const std::string& Prefix)
    : Back(std::filesystem::current_path().string()) {
  std::random_device Seed;
  for (int Attempt = 0; Folder.empty(); ++Attempt) {
    const std::filesystem::path Tried =
        std::filesystem::temp_directory_path() / (Prefix + std::to_string(Seed()));
    std::error_code Error;
    // False without an error when the name is taken, so a folder that already stood there is not
    // adopted and later deleted.
    if (std::filesystem::create_directory(Tried, Error)) {
      Folder = Tried.string();
    } else if (Attempt == 100) {
      throw std::runtime_error("no scratch folder could be made");
    }
  }
  std::filesystem::current_path(Folder);
}

Scratch_Folder::~Scratch_Folder() {
  std::error_code Error;
  // Leaves the folder first, since Windows cannot remove a current folder. The error codes keep
  // the destructor from throwing.
  std::filesystem::current_path(Back, Error);
  std::filesystem::remove_all(Folder, Error);
}
