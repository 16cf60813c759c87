#include "written.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "blockscan.h"
#include "platform.h"

void Written_Files::Expect(long long Size) {
  // A record of a database kept by hand takes about a hundred bytes. A file
  // of a size no database has (a sparse one, say) gets no more than a few
  // megabytes at first: the table grows as records come.
  constexpr size_t Most_At_First = size_t{1} << 20;
  size_t Slots = 1024;
  while (Size > 0 && Slots < static_cast<unsigned long long>(Size) / 128 &&
         Slots < Most_At_First) {
    Slots *= 2;
  }
  Tags.assign(Slots, 0);
  Places.resize(Slots);
}

namespace {

// Eight bytes with each letter a to z less 0x20, as Upper_Case folds them.
uint64_t Folded(uint64_t Word) {
  constexpr uint64_t Ones = 0x0101010101010101ULL;
  uint64_t Seven_Bits = Word & (0x7F * Ones);
  uint64_t From_A = Seven_Bits + (0x80 - 'a') * Ones;
  uint64_t Past_Z = Seven_Bits + (0x80 - 'z' - 1) * Ones;
  return Word - ((From_A & ~Past_Z & ~Word & (0x80 * Ones)) >> 2);
}

}  // namespace

uint64_t Written_Files::Hash(std::string_view Name) {
  constexpr uint64_t Odd = 0x9E3779B97F4A7C15ULL;
  auto Mix = [](uint64_t Hash, uint64_t Word) {
    Hash = (Hash ^ Folded(Word)) * Odd;
    return Hash ^ (Hash >> 29);
  };
  const char* Bytes = Name.data();
  size_t Length = Name.size();
  uint64_t Hash = Length;
  uint64_t Word = 0;
  if (Length >= 8) {
    // Eight bytes at a time, the last eight perhaps overlapping those before.
    for (size_t At = 0; At + 8 < Length; At += 8) {
      std::memcpy(&Word, Bytes + At, 8);
      Hash = Mix(Hash, Word);
    }
    std::memcpy(&Word, Bytes + Length - 8, 8);
  } else if (Length >= 4) {
    uint32_t First = 0;
    uint32_t Last = 0;
    std::memcpy(&First, Bytes, 4);
    std::memcpy(&Last, Bytes + Length - 4, 4);
    Word = First | static_cast<uint64_t>(Last) << 32;
  } else if (Length > 0) {
    Word = static_cast<unsigned char>(Bytes[0]) |
           static_cast<uint64_t>(static_cast<unsigned char>(Bytes[Length / 2])) << 8 |
           static_cast<uint64_t>(static_cast<unsigned char>(Bytes[Length - 1])) << 16;
  }
  return Mix(Mix(Hash, Word), 0);
}

Written_Files::Entry Written_Files::Entry_At(const char* Bytes) {
  uint32_t Line = 0;
  std::memcpy(&Line, Bytes, sizeof Line);
  auto Length = static_cast<uint8_t>(Bytes[4]);
  if (Line != Line_Marker || Length != Length_Marker) {
    return {Line, std::string_view(Bytes + Short_Header, Length)};
  }
  uint64_t Long_Line = 0;
  uint64_t Long_Length = 0;
  std::memcpy(&Long_Line, Bytes + Short_Header, 8);
  std::memcpy(&Long_Length, Bytes + Short_Header + 8, 8);
  return {static_cast<unsigned long>(Long_Line),
          std::string_view(Bytes + Long_Header, static_cast<size_t>(Long_Length))};
}

// Keeps the name and line in a new entry; its place.
uint32_t Written_Files::Add_Entry(std::string_view Name, unsigned long Line) {
  bool Short = Line < Line_Marker && Name.size() < Length_Marker;
  size_t Header = Short ? Short_Header : Long_Header;
  char* Made = Make_Room(Header + Name.size());
  if (Short) {
    auto Short_Line = static_cast<uint32_t>(Line);
    std::memcpy(Made, &Short_Line, sizeof Short_Line);
    Made[4] = static_cast<char>(Name.size());
  } else {
    uint64_t Long_Line = Line;
    uint64_t Long_Length = Name.size();
    std::memcpy(Made, &Line_Marker, sizeof Line_Marker);
    Made[4] = static_cast<char>(Length_Marker);
    std::memcpy(Made + Short_Header, &Long_Line, 8);
    std::memcpy(Made + Short_Header + 8, &Long_Length, 8);
  }
  std::memcpy(Made + Header, Name.data(), Name.size());
  Chunk& Last = Chunks.back();
  auto Place = static_cast<uint32_t>((Chunks.size() - 1) * Chunk_Size + Last.Used);
  Last.Used += Header + Name.size();
  return Place;
}

void Written_Files::Prefetch_Slot(uint64_t Name_Hash) const {
  Prefetch(&Tags[Name_Hash & (Tags.size() - 1)]);
}

unsigned long Written_Files::First_Writer(std::string_view Name, uint64_t Name_Hash,
                                          unsigned long Line) {
  uint8_t Tag = Tag_Of(Name_Hash);
  size_t Mask = Tags.size() - 1;
  size_t At = Name_Hash & Mask;
  for (; Tags[At] != 0; At = (At + 1) & Mask) {
    if (Tags[At] == Tag) {
      Entry Found = Entry_At(Chunks[Places[At] / Chunk_Size].Bytes.get() +
                             Places[At] % Chunk_Size);
      if (Equal_Ignoring_Case(Found.Name, Name)) {
        return Found.Line;
      }
    }
  }
  Places[At] = Add_Entry(Name, Line);
  Tags[At] = Tag;
  // Linear probing stays short up to four fifths full.
  if (++Used * 5 > Tags.size() * 4) {
    Grow();
  }
  return Line;
}

// Room for Size bytes at the end of the last chunk.
char* Written_Files::Make_Room(size_t Size) {
  if (Chunks.empty() ||
      Chunks.back().Used + Size > std::max(Chunk_Size, Chunks.back().Used)) {
    // An entry larger than a chunk has one of its own. Places are four bytes.
    if (Chunks.size() >= UINT32_MAX / Chunk_Size) {
      throw std::bad_alloc();
    }
    Chunks.push_back(
        {std::unique_ptr<char[]>(new char[std::max(Size, Chunk_Size)]), 0});
  }
  return Chunks.back().Bytes.get() + Chunks.back().Used;
}

void Written_Files::Insert(uint64_t Hash, uint32_t Place) {
  size_t Mask = Tags.size() - 1;
  size_t At = Hash & Mask;
  while (Tags[At] != 0) {
    At = (At + 1) & Mask;
  }
  Tags[At] = Tag_Of(Hash);
  Places[At] = Place;
}

// Twice the slots; the names' hashes are taken again from the entries.
void Written_Files::Grow() {
  Tags.assign(Tags.size() * 2, 0);
  Places.resize(Tags.size());
  for (size_t Index = 0; Index < Chunks.size(); ++Index) {
    for (size_t Offset = 0; Offset < Chunks[Index].Used;) {
      const char* Bytes = Chunks[Index].Bytes.get() + Offset;
      Entry Found = Entry_At(Bytes);
      Insert(Hash(Found.Name), static_cast<uint32_t>(Index * Chunk_Size + Offset));
      Offset += static_cast<size_t>(Found.Name.data() - Bytes) + Found.Name.size();
    }
  }
}
