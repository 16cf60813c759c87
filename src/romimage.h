// A ROM image: the cartridge type its size and its code tell, the types the
// property file has for its size, the bytes a record's value cannot hold, and
// reading one from the current folder. Nothing here prints or ends the run.
#ifndef ROMFORGE_ROMIMAGE_H_
#define ROMFORGE_ROMIMAGE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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
  enum Result { Whole, Too_Large, Failed };

  // Reads the image Name whole, in one read. Too_Large where it holds more than
  // Largest_Image bytes; Failed, with the system's error, where it cannot be
  // read. Name is none the system takes for a device (Names_A_Device_Here),
  // which would be opened.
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

#endif  // ROMFORGE_ROMIMAGE_H_
