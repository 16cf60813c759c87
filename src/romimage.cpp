#include "romimage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "fields.h"
#include "platform.h"

namespace {

using namespace std::string_view_literals;

constexpr size_t Bank_Size = 4 * KiB;
// An SC cartridge's extra RAM takes the first 256 addresses of every bank, 128
// to write and the same 128 to read, so that the image holds no code there,
// only the filler its maker put: as Stella reads an image, its first 128 bytes
// again in the next 128 (one value throughout is one such filler).
constexpr size_t Ram_Half = 128;

// Whether every 4 KiB bank of Image repeats its first 128 bytes in the next 128.
bool Banks_Led_By_Ram(std::string_view Image) {
  for (size_t Bank = 0; Bank + Bank_Size <= Image.size(); Bank += Bank_Size) {
    if (Image.compare(Bank, Ram_Half, Image, Bank + Ram_Half, Ram_Half) != 0) {
      return false;
    }
  }
  return true;
}

// The byte sequences that tell an 8 KiB or a 16 KiB image's type from its
// code: E0's and E7's are the reads and writes that switch their banks, FE's
// are calls (JSR) of the code around which its banks switch. An 8 KiB image
// that switches F8's banks at two places or more is no FE one, whatever else
// it holds.
constexpr std::string_view E0_Code[] = {
    "\x8D\xE0\x1F"sv, "\x8D\xE0\x5F"sv, "\x8D\xE9\xFF"sv, "\x0C\xE0\x1F"sv,
    "\xAD\xE0\x1F"sv, "\xAD\xE9\xFF"sv, "\xAD\xED\xFF"sv, "\xAD\xF3\xBF"sv};
constexpr std::string_view FE_Code[] = {
    "\x20\x00\xD0\xC6\xC5"sv, "\x20\xC3\xF8\xA5\x82"sv, "\xD0\xFB\x20\x73\xFE"sv,
    "\x20\x00\xF0\x84\xD6"sv};
constexpr std::string_view F8_Switches[] = {"\x8D\xF9\x1F"sv, "\x8D\xF9\xFF"sv};
constexpr std::string_view E7_Code[] = {
    "\xAD\xE2\xFF"sv, "\xAD\xE5\xFF"sv, "\xAD\xE5\x1F"sv, "\xAD\xE7\x1F"sv,
    "\x0C\xE7\x1F"sv, "\x8D\xE7\xFF"sv, "\x8D\xE7\x1F"sv};

// The first of Sequences that Image holds anywhere; empty when it holds none.
template <size_t Count>
std::string_view First_Held(std::string_view Image,
                            const std::string_view (&Sequences)[Count]) {
  for (std::string_view Sequence : Sequences) {
    if (Image.find(Sequence) != std::string_view::npos) {
      return Sequence;
    }
  }
  return {};
}

// Whether Image holds Sequence at two places or more.
bool Held_Twice(std::string_view Image, std::string_view Sequence) {
  size_t First = Image.find(Sequence);
  return First != std::string_view::npos &&
         Image.find(Sequence, First + 1) != std::string_view::npos;
}

// Bytes as the comment shows them: "8D E0 1F".
std::string Hex_Bytes(std::string_view Bytes) {
  const char* Hex = "0123456789ABCDEF";
  std::string Text;
  for (char Letter : Bytes) {
    auto Byte = static_cast<unsigned char>(Letter);
    Text += Text.empty() ? "" : " ";
    Text += Hex[Byte >> 4];
    Text += Hex[Byte & 0xF];
  }
  return Text;
}

// ", holding 8D E0 1F, as E0 code does", for the comment.
std::string Holding(std::string_view Sequence, std::string_view Type) {
  return ", holding " + Hex_Bytes(Sequence) + ", as " + std::string(Type) +
         " code does";
}

// The guess of Type; Because tells what of the image's bytes decided it, after
// its size (nothing where the size alone did), Doubt which other types an image
// of its size may be.
Type_Guess Guessed(std::string_view Type, std::string_view Because,
                   std::string_view Doubt = {}) {
  std::string How(Because);
  How += ": type ";
  How += Type;
  if (!Doubt.empty()) {
    How += ", unsure: ";
    How += Doubt;
  }
  return {Type, How, !Doubt.empty()};
}

constexpr std::string_view Extra_Ram =
    ", each 4 KiB bank's first 128 bytes repeated in the next 128 (extra RAM)";

// The type of an 8 KiB image without extra RAM, read from its code.
Type_Guess Eight_KiB_Type(std::string_view Image) {
  std::string_view E0 = First_Held(Image, E0_Code);
  if (!E0.empty()) {
    return Guessed("E0", Holding(E0, "E0"));
  }
  std::string_view FE = First_Held(Image, FE_Code);
  if (FE.empty()) {
    return Guessed("F8", ", holding none of the bytes of E0 or FE code");
  }
  for (std::string_view Switch : F8_Switches) {
    if (Held_Twice(Image, Switch)) {
      return Guessed("F8", Holding(FE, "FE") + ", but " + Hex_Bytes(Switch) +
                               " at two places or more, as F8 code has it");
    }
  }
  return Guessed("FE", Holding(FE, "FE"));
}

// The type of a 16 KiB image without extra RAM, read from its code.
Type_Guess Sixteen_KiB_Type(std::string_view Image) {
  std::string_view E7 = First_Held(Image, E7_Code);
  return E7.empty() ? Guessed("F6", ", holding none of the bytes of E7 code")
                    : Guessed("E7", Holding(E7, "E7"));
}

// The types the property file lists for each size of image, the type an image
// of the size mostly has first.
struct Size_Types {
  size_t Size;
  std::string_view Listed;  // as a message lists them
  std::string_view Types[4];
};
constexpr Size_Types Sizes[] = {
    {2 * KiB, "2K", {"2K"}},
    {4 * KiB, "4K", {"4K"}},
    {8 * KiB, "F8, F8SC, E0 or FE", {"F8", "F8SC", "E0", "FE"}},
    {12 * KiB, "FASC", {"FASC"}},
    {16 * KiB, "F6, F6SC or E7", {"F6", "F6SC", "E7"}},
    {32 * KiB, "F4SC", {"F4SC"}},
};

}  // namespace

Type_Guess Guess_Type(std::string_view Image) {
  switch (Image.size()) {
    case 2 * KiB:
      return Guessed("2K", "");
    case 4 * KiB:
      return Guessed("4K", "");
    case 8 * KiB:
      return Banks_Led_By_Ram(Image) ? Guessed("F8SC", Extra_Ram)
                                     : Eight_KiB_Type(Image);
    case 12 * KiB:
      return Guessed("FASC", "");
    case 16 * KiB:
      return Banks_Led_By_Ram(Image)
                 ? Guessed("F6SC", Extra_Ram, "a 16 KiB image may also be E7")
                 : Sixteen_KiB_Type(Image);
    case 32 * KiB:
      return Banks_Led_By_Ram(Image)
                 ? Guessed("F4SC", Extra_Ram)
                 : Guessed(
                       "F4SC", "",
                       "its banks lack the repeated bytes of extra RAM, and F4SC is "
                       "only the one 32 KiB type the property file names");
    default: {
      std::string_view Default = Fields[Cartridge_Type].Default;
      return {Default,
              ": no cartridge type has this size, so the type must be set by hand (" +
                  std::string(Default) + " stands as the default)",
              true};
    }
  }
}

size_t Size_Of_Type(std::string_view Type) {
  for (const Size_Types& Of_Size : Sizes) {
    for (std::string_view Listed : Of_Size.Types) {
      if (!Listed.empty() && Listed == Type) {
        return Of_Size.Size;
      }
    }
  }
  return 0;
}

std::string_view Types_Of_Size(size_t Size) {
  for (const Size_Types& Of_Size : Sizes) {
    if (Of_Size.Size == Size) {
      return Of_Size.Listed;
    }
  }
  return {};
}

std::string Size_Words(size_t Size) {
  return Size % KiB == 0 && Size != 0 ? std::to_string(Size / KiB) + " KiB"
                                      : std::to_string(Size) + " bytes";
}

std::string Control_Byte_Words(char Letter) {
  switch (Letter) {
    case '\t':
      return "a tab";
    case '\r':
      return "a CR";
    case '\n':
      return "an LF";
    default: {
      const char* Hex = "0123456789ABCDEF";
      auto Byte = static_cast<unsigned char>(Letter);
      return std::string("the control byte 0x") + Hex[Byte >> 4] + Hex[Byte & 0xF];
    }
  }
}

Unfit_Bytes Unfit_Bytes_In(std::string_view Text) {
  // Eight bytes at a time: a byte below 0x20, or equal to 0x7F or ';', turns
  // on the top bit of its place, and most values have none.
  constexpr uint64_t Every_Byte = 0x0101010101010101;
  constexpr uint64_t Top_Bits = 0x80 * Every_Byte;
  auto Zero_Byte = [](uint64_t Word) { return (Word - Every_Byte) & ~Word & Top_Bits; };
  uint64_t Control = 0;
  uint64_t Semicolon = 0;
  size_t At = 0;
  for (; At + 8 <= Text.size(); At += 8) {
    uint64_t Word;
    std::memcpy(&Word, Text.data() + At, sizeof Word);
    Control |= ((Word - 0x20 * Every_Byte) & ~Word & Top_Bits) |
               Zero_Byte(Word ^ (0x7F * Every_Byte));
    Semicolon |= Zero_Byte(Word ^ (';' * Every_Byte));
  }
  Unfit_Bytes Found{Control != 0, Semicolon != 0};
  for (; At < Text.size(); ++At) {
    auto Byte = static_cast<unsigned char>(Text[At]);
    Found.Control = Found.Control || Byte < 0x20 || Byte == 0x7F;
    Found.Semicolon = Found.Semicolon || Byte == ';';
  }
  return Found;
}

Image_Reader::Result Image_Reader::Read(const char* Name) {
  Size = 0;
  std::FILE* File = std::fopen(Name, "rb");
  if (File == nullptr && errno == ENOMEM) {
    throw std::bad_alloc();  // not the image's fault
  }
  if (File == nullptr) {
    Error_Number = errno;
    return Failed;
  }
  if (!Buffer) {
    Buffer.reset(new char[Largest_Image + 1]);
  }
  std::setvbuf(File, nullptr, _IONBF, 0);  // the read goes straight to Buffer
  Size = std::fread(Buffer.get(), 1, Largest_Image + 1, File);
  const bool Broken = std::ferror(File) != 0;
  Error_Number = errno;
  std::fclose(File);
  if (Broken) {
    return Failed;
  }
  return Size > Largest_Image ? Too_Large : Whole;
}
