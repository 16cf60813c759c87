// What romforge makes of each image named, for the test that holds it to
// Stella's own reading: one line each, "MD5 TYPE NAME". With --listed-types,
// the types the property file lists, one a line.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fields.h"
#include "md5.h"
#include "romimage.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--listed-types") {
    for (std::string_view Type : Fields[Cartridge_Type].Choices) {
      std::printf("%.*s\n", static_cast<int>(Type.size()), Type.data());
    }
    return 0;
  }
  for (int Index = 1; Index < argc; ++Index) {
    std::ifstream File(argv[Index], std::ios::binary);
    std::string Image((std::istreambuf_iterator<char>(File)),
                      std::istreambuf_iterator<char>());
    if (!File.good() && !File.eof()) {
      std::fprintf(stderr, "image_facts: %s cannot be read\n", argv[Index]);
      return 1;
    }
    std::string_view Type = Guess_Type(Image).Type;
    std::printf("%s %.*s %s\n", Md5_Hex(Image).c_str(), static_cast<int>(Type.size()),
                Type.data(), argv[Index]);
  }
  return 0;
}
