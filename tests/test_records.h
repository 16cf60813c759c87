// What the tests of Stella's per-ROM files make their cases of: images and
// records of their own.
#ifndef ROMFORGE_TEST_RECORDS_H_
#define ROMFORGE_TEST_RECORDS_H_

#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>

#include "cartdb.h"
#include "fields.h"

// An image of Size bytes of its own, told apart from others by Seed.
inline std::string Image_Of(size_t Size, unsigned Seed = 1) {
  std::string Image(Size, '\0');
  for (char& Byte : Image) {
    Seed = Seed * 1103515245 + 12345;
    Byte = static_cast<char>(Seed >> 16);
  }
  return Image;
}

// The defaults of GAME with the fields given.
inline ConfigDataStruct Record_With(
    std::initializer_list<std::pair<Field_Index, const char*>> Given) {
  ConfigDataStruct Record;
  Init_Default_VCS("GAME", Record);
  for (auto [Field, Value] : Given) {
    std::strcpy(Field_Text(Record, Field), Value);
  }
  return Record;
}

#endif  // ROMFORGE_TEST_RECORDS_H_
