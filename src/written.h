// The property files that the records of a database write, for the check of
// a database: the first record that writes each.
#ifndef ROMFORGE_WRITTEN_H_
#define ROMFORGE_WRITTEN_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// The property files the records write, by their names compared without
// regard to the case of letters a to z (as file systems that fold case see
// them), with the line of the record that writes each first. Every record of a large
// database adds one, so the table is small, and sized from the database at the start.
class Written_Files {
 public:
  // Room, at first, for the names of a database of Size bytes; before the
  // first name is looked up, when it is known.
  void Expect(long long Size);
  // The same for names that differ only in the case of letters a to z.
  static uint64_t Hash(std::string_view Name);
  // The line of the first record that writes Name, whose hash is Name_Hash:
  // Line, of the record at hand, when the name is new, which is then kept.
  unsigned long First_Writer(std::string_view Name, uint64_t Name_Hash,
                             unsigned long Line);
  // Fetches what the search for a name of hash Name_Hash first looks at, while
  // the caller does other work.
  void Prefetch_Slot(uint64_t Name_Hash) const;

 private:
  // An entry: the line in four bytes and the length of the name in one, then
  // the name. A line or a length too large for them has both bytes at their
  // highest, then the line and the length in eight bytes each.
  static constexpr size_t Short_Header = 5;
  static constexpr size_t Long_Header = Short_Header + 16;
  static constexpr uint32_t Line_Marker = UINT32_MAX;
  static constexpr uint8_t Length_Marker = UINT8_MAX;
  // The entries sit in chunks, so that no entry moves as more come; an
  // entry's place is its chunk's number times Chunk_Size plus its offset there.
  static constexpr size_t Chunk_Size = size_t{1} << 20;
  struct Chunk {
    std::unique_ptr<char[]> Bytes;
    size_t Used;  // a chunk of more than Chunk_Size is full
  };
  struct Entry {
    unsigned long Line;
    std::string_view Name;
  };

  // A slot's tag: a byte of its name's hash that is never 0, which marks a
  // free slot.
  static uint8_t Tag_Of(uint64_t Hash) {
    auto Tag = static_cast<uint8_t>(Hash >> 56);
    return Tag == 0 ? 1 : Tag;
  }
  static Entry Entry_At(const char* Bytes);
  uint32_t Add_Entry(std::string_view Name, unsigned long Line);
  char* Make_Room(size_t Size);
  void Insert(uint64_t Hash, uint32_t Place);
  void Grow();

  // Each slot has a tag and a place. The tags are a byte each, so that they
  // stay in the cache, and a search reads a place only where a tag matches.
  std::vector<uint8_t> Tags = std::vector<uint8_t>(1024);
  std::vector<uint32_t> Places = std::vector<uint32_t>(1024);
  size_t Used = 0;
  std::vector<Chunk> Chunks;
};

#endif  // ROMFORGE_WRITTEN_H_
