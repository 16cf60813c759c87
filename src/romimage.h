// A ROM image: the cartridge type its size and its code tell, the types the
// property file has for its size, whether a record can name it, and reading one
// from the current folder. Nothing here prints or ends the run.
#ifndef ROMFORGE_ROMIMAGE_H_
#define ROMFORGE_ROMIMAGE_H_

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dostext.h"
#include "platform.h"

constexpr size_t KiB = 1024;
// Larger than any bank-switching scheme that the property file names, with room
// to spare: anything larger is not a cartridge image.
constexpr size_t Largest_Image = 64 * KiB;

// What the size and the bytes of an image tell of its cartridge type.
struct Type_Guess {
  std::string_view Type;  // as the property file names it
  std::string How;        // how it was found, for the record's comment, after the size
  bool Unsure;            // another type may be the right one
};

// The cartridge type of the ROM image whose bytes are Image.
Type_Guess Guess_Type(std::string_view Image);

// The size of the images that Type is for, Type as the property file lists it;
// 0 for a type it does not list.
size_t Size_Of_Type(std::string_view Type);

// The types the property file has for an image of Size bytes, as a message
// lists them ("F6, F6SC or E7"); empty where it has none.
std::string_view Types_Of_Size(size_t Size);

// A size as a message tells it: "16 KiB", or "5000 bytes" where it is not a
// whole number of KiB.
std::string Size_Words(size_t Size);

// Why a record cannot name the image Name so that the database's reader gives
// it back, the lookup's rule reaches it and the check has nothing to say of it,
// in words that follow the name ("holds a semicolon, ..."), naming the
// character it is refused for; empty when it can.
std::string Unfit_For_A_Record(std::string_view Name);

// How a message names the control byte Letter: "a tab", "an LF", "the control
// byte 0x1B".
std::string Control_Byte_Words(char Letter);

// The bytes that a value cannot hold as it stands in a record: a control byte
// (below 0x20, or 0x7F) and a semicolon, where a value of Text holds them.
struct Unfit_Bytes {
  bool Control = false;
  bool Semicolon = false;
};
Unfit_Bytes Unfit_Bytes_In(std::string_view Text);

// An image of the current folder, read whole.
class Image_Reader {
 public:
  enum Result { Whole, Too_Large, Device, Failed };

  // Reads the image Name whole, in one read. Too_Large where it holds more than
  // Largest_Image bytes; Device where the system takes Name for a device, which
  // is never opened; Failed, with the system's error, where it cannot be read.
  Result Read(const char* Name);
  // After Read: the image's bytes.
  std::string_view Bytes() const { return std::string_view(Buffer.get(), Size); }
  // After Failed: the errno of the failure.
  int Error() const { return Error_Number; }

 private:
  std::unique_ptr<char[]> Buffer;
  size_t Size = 0;
  int Error_Number = 0;
};

// The regular files of the current folder (a link to one among them; no device)
// by the image fields that name them: a record's image field, less the spaces
// at its end, names a file whose name is the same but for the case of letters
// a to z, as the lookup compares names.
class Folder_Images {
 public:
  explicit Folder_Images(const std::vector<Folder_Entry>& Entries);
  Folder_Images(const Folder_Images&) = delete;
  Folder_Images& operator=(const Folder_Images&) = delete;

  // The name of the file that Image_Field names: the one of its very name where
  // there is one; nullptr where none is there.
  const std::string* Find(std::string_view Image_Field) {
    const std::string_view Name = Without_Trailing_Spaces(Image_Field);
    // Most names are told at once by their length or their last letter.
    return !Name.empty() && Lengths.test(std::min(Name.size(), Long_Name)) &&
                   Last_Letters.test(
                       static_cast<unsigned char>(Upper_Case(Name.back())))
               ? Find_Named(Name)
               : nullptr;
  }
  // Where the folder does not hold the image Image_Field names, the name of
  // the file it holds in its place: the image of the same base name with the
  // other of .bin and .a26 (Other_Image_Name); nullptr where it holds neither.
  const std::string* Find_Other(std::string_view Image_Field);
  bool Empty() const { return By_Key.empty(); }

 private:
  // The file that Name, less the spaces at its end, names.
  const std::string* Find_Named(std::string_view Name);

  // Where a check of a large database looks for each record's image in a
  // folder that holds none of them: the lengths of the keys (the last for
  // every longer one) and their last letters, which mostly tell at once that a
  // name is not there.
  static constexpr size_t Long_Name = 255;
  std::bitset<Long_Name + 1> Lengths;
  std::bitset<256> Last_Letters;  // in upper case
  std::unordered_map<std::string, std::string> By_Key;
  // Names whose key an earlier name has, on a system that tells case apart.
  std::vector<std::string> Same_Key;
  std::string Folded;  // the key at hand, kept to spare an allocation per search
};

#endif  // ROMFORGE_ROMIMAGE_H_
