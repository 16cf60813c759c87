#include "dbcheck.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "blockscan.h"
#include "cartdb.h"
#include "platform.h"

namespace {

// A value to be shown in double quotes, with tabs, quotes, backslashes and other
// control characters written as escapes, so that every space and tab shows.
struct Quoted {
  std::string_view Value;
};

// The report, built in memory and written out a large piece at a time, as a
// large database can have a problem on every record.
class Report_Text {
 public:
  // Writes out what is built, up to At.
  void Write_Out(const char* At) {
    std::fwrite(Bytes.get(), 1, static_cast<size_t>(At - Bytes.get()), stdout);
    Length = 0;
  }
  void Write_Out() { Write_Out(Bytes.get() + Length); }

  size_t Size() const { return Length; }
  // While held, nothing is written out, so that a line can still be put in
  // among the lines built since.
  void Hold() { Held = true; }
  // Ends the hold, writing out what is built when most of the buffer is used.
  void Release() {
    Held = false;
    if (Length > Capacity / 2) {
      Write_Out();
    }
  }
  // Moves the lines built from byte Lines on to byte To, before those that
  // were there.
  void Move_Back(size_t Lines, size_t To) {
    std::rotate(Bytes.get() + To, Bytes.get() + Lines, Bytes.get() + Length);
  }

 private:
  friend class Report_Line;
  size_t Capacity = size_t{64} * 1024;
  std::unique_ptr<char[]> Bytes{new char[Capacity]};
  size_t Length = 0;
  bool Held = false;
};

// The bytes that a quoted value shows as they are.
constexpr std::array<bool, 256> Shown_As_They_Are() {
  std::array<bool, 256> Shown = {};
  for (int Byte = 0x20; Byte < 256; ++Byte) {
    Shown[static_cast<size_t>(Byte)] = Byte != 0x7F && Byte != '"' && Byte != '\\';
  }
  return Shown;
}
constexpr std::array<bool, 256> Shown_As_Is = Shown_As_They_Are();

// One line of the report, added as it is built and ended when it goes out of
// scope. Its pieces are copied straight into the report's buffer.
class Report_Line {
 public:
  ROMFORGE_ALWAYS_INLINE Report_Line(Report_Text& Out, unsigned long Line,
                                     std::string_view Kind)
      : Out(Out),
        At(Out.Bytes.get() + Out.Length),
        Limit(Out.Bytes.get() + Out.Capacity) {
    *this << std::string_view(Database_Name) << ':' << Line << ": " << Kind << ": ";
  }
  Report_Line(const Report_Line&) = delete;
  Report_Line& operator=(const Report_Line&) = delete;
  ROMFORGE_ALWAYS_INLINE ~Report_Line() {
    *this << '\n';
    Out.Length = static_cast<size_t>(At - Out.Bytes.get());
  }

  ROMFORGE_ALWAYS_INLINE Report_Line& operator<<(std::string_view Text) {
    if (static_cast<size_t>(Limit - At) < Text.size()) {
      Add_Long(Text);
    } else {
      Copy(At, Text);
      At += Text.size();
    }
    return *this;
  }
  ROMFORGE_ALWAYS_INLINE Report_Line& operator<<(char Letter) {
    if (At == Limit) {
      Add_Long(std::string_view(&Letter, 1));
    } else {
      *At++ = Letter;
    }
    return *this;
  }
  ROMFORGE_ALWAYS_INLINE Report_Line& operator<<(unsigned long Number) {
    constexpr size_t Most_Digits = 20;
    if (static_cast<size_t>(Limit - At) < Most_Digits) {
      Add_Long(std::string_view());
    }
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    size_t Digits = 1;
    for (unsigned long Rest = Number; Rest >= 10; Rest /= 10) {
      ++Digits;
    }
    char* Last = At + Digits;
    for (; Number >= 100; Number /= 100) {
      Last -= 2;
      std::memcpy(Last, Pairs + 2 * (Number % 100), 2);
    }
    if (Number >= 10) {
      std::memcpy(Last - 2, Pairs + 2 * Number, 2);
    } else {
      Last[-1] = static_cast<char>('0' + Number);
    }
    At += Digits;
    return *this;
  }
  ROMFORGE_ALWAYS_INLINE Report_Line& operator<<(const Quoted& Text) {
    *this << '"';
    // Most values show as they are.
    bool Plain = true;
    for (char Letter : Text.Value) {
      Plain = Plain && Shown_As_Is[static_cast<unsigned char>(Letter)];
    }
    return (Plain ? *this << Text.Value : Add_Escaped(Text.Value)) << '"';
  }

 private:
  // Most pieces of a line are short: two copies of eight bytes that may
  // overlap beat a call to copy them.
  ROMFORGE_ALWAYS_INLINE static void Copy(char* To, std::string_view Text) {
    size_t Size = Text.size();
    if (Size >= 8 && Size <= 16) {
      std::memcpy(To, Text.data(), 8);
      std::memcpy(To + Size - 8, Text.data() + Size - 8, 8);
    } else if (Size >= 4 && Size < 8) {
      std::memcpy(To, Text.data(), 4);
      std::memcpy(To + Size - 4, Text.data() + Size - 4, 4);
    } else {
      std::memcpy(To, Text.data(), Size);
    }
  }

  // A piece with no room left for it: what is built is written out first, and
  // a piece larger than the buffer goes out at once. While the report is held,
  // the buffer grows instead.
  ROMFORGE_NOINLINE Report_Line& Add_Escaped(std::string_view Rest);

  struct Room {
    char* At;
    char* Limit;
  };
  // Takes the line's place as At and Out's buffer as arguments, so that a line
  // stays in registers as it is built.
  ROMFORGE_NOINLINE static Room Add_Long(Report_Text& Out, char* At,
                                         std::string_view Text) {
    if (Out.Held) {
      auto Built = static_cast<size_t>(At - Out.Bytes.get());
      size_t Capacity = 2 * (Built + Text.size());
      std::unique_ptr<char[]> Larger(new char[Capacity]);
      std::memcpy(Larger.get(), Out.Bytes.get(), Built);
      Out.Bytes = std::move(Larger);
      Out.Capacity = Capacity;
      At = Out.Bytes.get() + Built;
    } else {
      Out.Write_Out(At);
      At = Out.Bytes.get();
      if (Text.size() >= Out.Capacity) {
        std::fwrite(Text.data(), 1, Text.size(), stdout);
        return {At, Out.Bytes.get() + Out.Capacity};
      }
    }
    std::memcpy(At, Text.data(), Text.size());
    return {At + Text.size(), Out.Bytes.get() + Out.Capacity};
  }
  void Add_Long(std::string_view Text) {
    Room Now = Add_Long(Out, At, Text);
    At = Now.At;
    Limit = Now.Limit;
  }

  Report_Text& Out;
  char* At;     // where the next byte goes
  char* Limit;  // where the buffer ends
};

// The property files the records write, by their names in upper case (as file
// systems that fold case see them), with the line of the record that writes
// each first. Every record of a large database adds one, so the table is
// small, and sized from the database at the start.
class Written_Files {
 public:
  // Room, at first, for the names of a database of Size bytes; before the
  // first name is taken.
  void Expect(long long Size);
  // Takes the name at hand, of the record at Line, and fetches what its
  // search will look at while the caller does other work. Eight bytes after
  // Name can be read.
  void Take(std::string_view Name, unsigned long Line);
  // The line of the first record that writes the name at hand: its own line
  // when the name is new, which is then kept.
  unsigned long First_Writer();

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

  static uint64_t Hash(std::string_view Folded);
  // A slot's tag: a byte of its name's hash that is never 0, which marks a
  // free slot.
  static uint8_t Tag_Of(uint64_t Hash) {
    auto Tag = static_cast<uint8_t>(Hash >> 56);
    return Tag == 0 ? 1 : Tag;
  }
  static Entry Entry_At(const char* Bytes);
  char* Make_Room(size_t Size);
  void Insert(uint64_t Hash, uint32_t Place);
  void Grow();

  // Each slot has a tag and a place. The tags are a byte each, so that they
  // stay in the cache, and a search reads a place only where a tag matches.
  std::vector<uint8_t> Tags;
  std::vector<uint32_t> Places;
  size_t Used = 0;
  std::vector<Chunk> Chunks;
  // The name at hand: its entry, made at the end of the last chunk, its
  // hash, and the size of its entry.
  uint64_t Taken_Hash = 0;
  size_t Taken_Size = 0;
};

void Written_Files::Expect(long long Size) {
  // A record of a database kept by hand takes about a hundred bytes.
  size_t Slots = 1024;
  while (Size > 0 && Slots < static_cast<unsigned long long>(Size) / 128) {
    Slots *= 2;
  }
  Tags.assign(Slots, 0);
  Places.resize(Slots);
}

uint64_t Written_Files::Hash(std::string_view Folded) {
  constexpr uint64_t Odd = 0x9E3779B97F4A7C15ULL;
  auto Mix = [](uint64_t Hash, uint64_t Word) {
    Hash = (Hash ^ Word) * Odd;
    return Hash ^ (Hash >> 29);
  };
  const char* Bytes = Folded.data();
  size_t Length = Folded.size();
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

void Written_Files::Take(std::string_view Name, unsigned long Line) {
  // The entry is made where it would go, and kept only if the name is new.
  bool Short = Line < Line_Marker && Name.size() < Length_Marker;
  size_t Header = Short ? Short_Header : Long_Header;
  Taken_Size = Header + Name.size();
  char* Made = Make_Room(Taken_Size + 8);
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
  // Eight bytes at a time, each letter a to z less 0x20: the bytes past the
  // name, read and written too, are there to spare.
  constexpr uint64_t Ones = 0x0101010101010101ULL;
  for (size_t At = 0; At < Name.size(); At += 8) {
    uint64_t Word = 0;
    std::memcpy(&Word, Name.data() + At, sizeof Word);
    uint64_t Seven_Bits = Word & (0x7F * Ones);
    uint64_t From_A = Seven_Bits + (0x80 - 'a') * Ones;
    uint64_t Past_Z = Seven_Bits + (0x80 - 'z' - 1) * Ones;
    Word -= (From_A & ~Past_Z & ~Word & (0x80 * Ones)) >> 2;
    std::memcpy(Made + Header + At, &Word, sizeof Word);
  }
  Taken_Hash = Hash(std::string_view(Made + Header, Name.size()));
  Prefetch(&Tags[Taken_Hash & (Tags.size() - 1)]);
}

unsigned long Written_Files::First_Writer() {
  Chunk& Last = Chunks.back();
  Entry Taken = Entry_At(Last.Bytes.get() + Last.Used);
  uint8_t Tag = Tag_Of(Taken_Hash);
  size_t Mask = Tags.size() - 1;
  size_t At = Taken_Hash & Mask;
  for (; Tags[At] != 0; At = (At + 1) & Mask) {
    if (Tags[At] == Tag) {
      Entry Found = Entry_At(Chunks[Places[At] / Chunk_Size].Bytes.get() +
                             Places[At] % Chunk_Size);
      if (Found.Name == Taken.Name) {
        return Found.Line;
      }
    }
  }
  Tags[At] = Tag;
  Places[At] = static_cast<uint32_t>((Chunks.size() - 1) * Chunk_Size + Last.Used);
  Last.Used += Taken_Size;
  // Linear probing stays short up to four fifths full.
  if (++Used * 5 > Tags.size() * 4) {
    Grow();
  }
  return Taken.Line;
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

// Where the LFs and semicolons of a run of lines are, and its odd bytes (tabs,
// and CRs other than one just before an LF), a word of bits per block.
class Run_Masks {
 public:
  // Scans Run, after which a block of bytes can be read.
  void Scan(std::string_view Run);

  const uint64_t* Lf() const { return Lf_Bits.data(); }
  const uint64_t* Semicolons() const { return Semicolon_Bits.data(); }
  size_t Blocks() const { return Block_Count; }
  // Whether bytes Start to End (not included) hold an odd byte.
  bool Odd_Between(size_t Start, size_t End) const {
    if (!Any_Odd || Start == End) {
      return false;
    }
    size_t First = Start / Block_Size;
    size_t Last = (End - 1) / Block_Size;
    uint64_t Bits = Odd_Bits[First] & ~Bits_Below(Start % Block_Size);
    for (size_t Block = First + 1; Block <= Last; ++Block) {
      if (Bits != 0) {
        return true;
      }
      Bits = Odd_Bits[Block];
    }
    return (Bits & Bits_Below(End - Last * Block_Size)) != 0;
  }

 private:
  // A word more than the blocks, so that an empty line at the very end has one.
  std::vector<uint64_t> Lf_Bits, Semicolon_Bits, Odd_Bits;
  size_t Block_Count = 0;
  bool Any_Odd = false;
};

void Run_Masks::Scan(std::string_view Run) {
  Block_Count = (Run.size() + Block_Size - 1) / Block_Size;
  if (Lf_Bits.size() < Block_Count + 1) {
    Lf_Bits.resize(Block_Count + 1);
    Semicolon_Bits.resize(Block_Count + 1);
    Odd_Bits.resize(Block_Count + 1);
  }
  uint64_t Odd = 0;
  for (size_t Block = 0; Block < Block_Count; ++Block) {
    const char* Bytes = Run.data() + Block * Block_Size;
    Block_Masks Masks = Scan_Block(Bytes);
    uint64_t In_Run = Bits_Below(Run.size() - Block * Block_Size);
    // A CR is odd unless an LF follows it, perhaps as the next block's first byte.
    uint64_t Lf_Follows =
        Masks.Lf >> 1 | static_cast<uint64_t>(Bytes[Block_Size] == '\n') << 63;
    Lf_Bits[Block] = Masks.Lf & In_Run;
    Semicolon_Bits[Block] = Masks.Semicolon & In_Run;
    Odd_Bits[Block] = (Masks.Tab | (Masks.Cr & ~Lf_Follows)) & In_Run;
    Odd |= Odd_Bits[Block];
  }
  Lf_Bits[Block_Count] = Semicolon_Bits[Block_Count] = Odd_Bits[Block_Count] = 0;
  Any_Odd = Odd != 0;
}

// The semicolons of one line in their order, taken from the masks of its run
// as the fields are taken.
class Semicolons {
 public:
  // The line is Length bytes from byte Start of a run whose semicolon masks
  // are Masks.
  Semicolons(const uint64_t* Masks, size_t Start, size_t Length)
      : Mask_At(Masks + Start / Block_Size),
        Mask(*Mask_At & ~Bits_Below(Start % Block_Size)),
        Block_Start(-static_cast<ptrdiff_t>(Start % Block_Size)),
        Length(static_cast<ptrdiff_t>(Length)) {}

  // The next semicolon, from the line's start, or the line's size when there
  // is none. Fields are taken in their order, so it is the first at or after
  // any field's start.
  ROMFORGE_ALWAYS_INLINE size_t operator()(std::string_view /*Line*/, size_t /*From*/) {
    while (Mask == 0) {
      Block_Start += Block_Size;
      if (Block_Start >= Length) {
        return static_cast<size_t>(Length);
      }
      Mask = *++Mask_At;
    }
    ptrdiff_t Semicolon = Block_Start + static_cast<ptrdiff_t>(Lowest_Bit(Mask));
    Mask &= Mask - 1;
    return static_cast<size_t>(Semicolon < Length ? Semicolon : Length);
  }

 private:
  const uint64_t* Mask_At;  // the mask at hand
  uint64_t Mask;            // its semicolons not yet taken
  ptrdiff_t Block_Start;    // where its block starts, from the line's start
  ptrdiff_t Length;
};

class Database_Check {
 public:
  int Run();

 private:
  Report_Line Error(unsigned long Line);
  Report_Line Warning(unsigned long Line);
  bool Next_Lines(std::string_view& Lines);
  void Check_Run(std::string_view Run);
  void Check_Raw_Line(std::string_view Run, size_t Start, size_t End);
  void Check_Odd_Line(std::string_view Line);
  void Check_Line(std::string_view Text, const uint64_t* Semicolon_Masks, size_t Start,
                  bool May_Hold_Tabs);
  void Check_Line_Text(std::string_view Text);
  template <size_t First, size_t... Index>
  bool Check_Fields(std::string_view Text, std::index_sequence<Index...> Fields_Taken,
                    Semicolons& Find);
  template <size_t Index>
  bool Check_Field(std::string_view Text, size_t& PtrLine, Semicolons& Find);
  void Report_Missing(size_t Index);
  template <size_t Index>
  ROMFORGE_NOINLINE void Report_Value(std::string_view Value);
  void Check_Image(std::string_view Image);
  void Settle_Writer();
  void Keep_Pending_Base();

  Cart_Database romforge_cfg;
  bool Stopped = false;  // a NUL byte or a read error: nothing after it is read
  bool Second_Line_Due = false;
  unsigned long Record_Line = 0;  // the first line of the record at hand
  std::string_view Values[Field_Count];
  unsigned long Records = 0;
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
  Written_Files Written;
  bool Writer_Pending = false;  // the search for the record at hand is not settled
  unsigned long Pending_Line = 0;
  std::string_view Pending_Base;  // kept in Pending_Copy once its line is gone
  std::string Pending_Copy;
  size_t Pending_At = 0;  // where in the report its warning goes
  Report_Text Out;
  Run_Masks Masks;
  // A line with its CRs dropped, and a block to spare after it, with the
  // masks of its semicolons.
  std::unique_ptr<char[]> Scratch;
  size_t Scratch_Size = 0;
  std::vector<uint64_t> Scratch_Semicolons;
};

Report_Line& Report_Line::Add_Escaped(std::string_view Rest) {
  while (!Rest.empty()) {
    // The longest part that is shown as it is, then one byte as an escape.
    size_t Plain = 0;
    while (Plain < Rest.size() &&
           Shown_As_Is[static_cast<unsigned char>(Rest[Plain])]) {
      ++Plain;
    }
    *this << Rest.substr(0, Plain);
    if (Plain == Rest.size()) {
      break;
    }
    char Letter = Rest[Plain];
    if (Letter == '\t') {
      *this << "\\t";
    } else if (Letter == '"' || Letter == '\\') {
      *this << '\\' << Letter;
    } else {
      const char* Hex = "0123456789ABCDEF";
      auto Byte = static_cast<unsigned char>(Letter);
      *this << "\\x" << Hex[Byte >> 4] << Hex[Byte & 0xF];
    }
    Rest.remove_prefix(Plain + 1);
  }
  return *this;
}

std::string_view Without_Trailing_Spaces(std::string_view Text) {
  size_t Last = Text.find_last_not_of(' ');
  return Last == std::string_view::npos ? std::string_view() : Text.substr(0, Last + 1);
}

const char* Plural(unsigned long Count) {
  return Count == 1 ? "" : "s";
}

ROMFORGE_ALWAYS_INLINE Report_Line Database_Check::Error(unsigned long Line) {
  ++Errors;
  return Report_Line(Out, Line, "error");
}

ROMFORGE_ALWAYS_INLINE Report_Line Database_Check::Warning(unsigned long Line) {
  ++Warnings;
  return Report_Line(Out, Line, "warning");
}

// The next lines, as the batch run reads them; false at the end of the data, or
// after a fault that ends the reading (reported, as the batch run would stop
// there). A database that cannot be read at all ends the run.
bool Database_Check::Next_Lines(std::string_view& Lines) {
  if (Stopped) {
    return false;
  }
  Keep_Pending_Base();  // the reader moves what it has read
  switch (romforge_cfg.Reader.Read_Lines(Lines)) {
    case Text_Reader::Line:
      return true;
    case Text_Reader::End:
      return false;
    case Text_Reader::Nul_Byte:
      Error(romforge_cfg.Line_Number + 1)
          << "a NUL byte: romforge stops here, and the rest is not checked";
      break;
    case Text_Reader::Error:
      if (romforge_cfg.Line_Number == 0) {
        Database_Unreadable(romforge_cfg);
      }
      Error(romforge_cfg.Line_Number + 1)
          << (romforge_cfg.Reader.Out_Of_Memory()
                  ? "this line is too long for the memory available; the rest is not "
                    "checked"
                  : "ROMFORGE.CFG could not be read from here on");
      break;
  }
  Stopped = true;
  return false;
}

// Checks a run of whole lines, each ended by its LF but perhaps the last.
void Database_Check::Check_Run(std::string_view Run) {
  Masks.Scan(Run);
  size_t Start = 0;
  for (size_t Block = 0; Block < Masks.Blocks(); ++Block) {
    for (uint64_t Lf = Masks.Lf()[Block]; Lf != 0; Lf &= Lf - 1) {
      size_t End = Block * Block_Size + Lowest_Bit(Lf);
      Check_Raw_Line(Run, Start, End);
      Start = End + 1;
    }
  }
  if (Start < Run.size()) {
    Check_Raw_Line(Run, Start, Run.size());
  }
}

// Checks bytes Start to End of Run, a line without its LF, as the batch run
// would read it: without its CRs.
void Database_Check::Check_Raw_Line(std::string_view Run, size_t Start, size_t End) {
  ++romforge_cfg.Line_Number;
  // Most lines hold no CR but the one before their LF, and no tab.
  if (Masks.Odd_Between(Start, End)) {
    Check_Odd_Line(Run.substr(Start, End - Start));
    return;
  }
  size_t Content = End > Start && Run[End - 1] == '\r' ? End - 1 : End;
  Check_Line(Run.substr(Start, Content - Start), Masks.Semicolons(), Start, false);
}

// Checks a line that holds a tab, or a CR elsewhere than before its LF.
void Database_Check::Check_Odd_Line(std::string_view Line) {
  Keep_Pending_Base();  // it may stand in the scratch line
  if (Scratch_Size < Line.size()) {
    Scratch.reset(new char[Line.size() + Block_Size]);
    Scratch_Size = Line.size();
  }
  char* Out_End = Scratch.get();
  for (char Letter : Line) {
    *Out_End = Letter;
    Out_End += Letter != '\r' ? 1 : 0;
  }
  std::memset(Out_End, '\n', Block_Size);
  auto Length = static_cast<size_t>(Out_End - Scratch.get());
  Scratch_Semicolons.resize(Length / Block_Size + 1);
  for (size_t Block = 0; Block < Scratch_Semicolons.size(); ++Block) {
    Scratch_Semicolons[Block] = Semicolon_Mask(Scratch.get() + Block * Block_Size);
  }
  Check_Line(std::string_view(Scratch.get(), Length), Scratch_Semicolons.data(), 0,
             true);
}

// Checks a line as the batch run reads it: byte Start on of a text whose
// semicolon masks are Semicolon_Masks.
void Database_Check::Check_Line(std::string_view Text, const uint64_t* Semicolon_Masks,
                                size_t Start, bool May_Hold_Tabs) {
  if (!Is_Line_Of_Data(Text)) {
    return;
  }
  if (May_Hold_Tabs) {
    Check_Line_Text(Text);
  }
  Semicolons Find(Semicolon_Masks, Start, Text.size());
  if (!Second_Line_Due) {
    ++Records;
    Record_Line = romforge_cfg.Line_Number;
    if (Check_Fields<0>(Text, std::make_index_sequence<First_Line_Fields>(), Find)) {
      Check_Image(Values[Cartridge_Image]);
    }
    Second_Line_Due = true;
    return;
  }
  Check_Fields<First_Line_Fields>(
      Text, std::make_index_sequence<Field_Count - First_Line_Fields>(), Find);
  Second_Line_Due = false;
  Settle_Writer();
}

void Database_Check::Check_Line_Text(std::string_view Text) {
  if (Text.find('\t') == std::string_view::npos) {
    return;
  }
  if (Text.find_first_not_of(" \t") == std::string_view::npos) {
    Warning(romforge_cfg.Line_Number)
        << "a line of spaces and tabs is a data line, not a blank one";
  } else {
    Warning(romforge_cfg.Line_Number)
        << "a tab in a data line: only spaces are dropped before a field, and a tab "
           "is kept in the value";
  }
}

void Database_Check::Report_Missing(size_t Index) {
  Error(romforge_cfg.Line_Number)
      << Fields[Index].Key << " is missing: the line ends before its semicolon";
}

// Tells what is wrong with a value that is not plainly right.
template <size_t Index>
void Database_Check::Report_Value(std::string_view Value) {
  constexpr const Field_Facts& Field = Fields[Index];
  unsigned long Line = romforge_cfg.Line_Number;
  if (Value.size() > Field.Size - 1) {
    Error(Line) << Field.Key << ' ' << Quoted{Value} << " is longer than "
                << static_cast<unsigned long>(Field.Size - 1) << " characters";
  }
  bool Trailing_Space = !Value.empty() && Value.back() == ' ';
  if (Trailing_Space) {
    Warning(Line) << Field.Key << ' ' << Quoted{Value}
                  << " ends in a space, which is written into the property file";
  }
  // A value that is valid but for its trailing spaces was warned about above.
  if (Is_Valid_Value(Index, Value) ||
      (Trailing_Space && Is_Valid_Value(Index, Without_Trailing_Spaces(Value)))) {
    return;
  }
  Report_Line Report = Warning(Line);
  Report << Field.Key << ' ' << Quoted{Value};
  switch (Field.Valid) {
    case Valid_Values::One_Of:
      Report << " is not one of " << Field.Choices;
      break;
    case Valid_Values::Whole_Number:
      Report << " is not a whole number";
      if (Field.Maximum >= 0) {
        Report << " of at most " << static_cast<unsigned long>(Field.Maximum);
      }
      break;
    case Valid_Values::Signed_Number:
      Report << " is not a whole number (a sign may lead)";
      break;
    case Valid_Values::Any:
      break;
  }
}

// Takes field Index from a record's line into Values and checks it; false when
// the line holds no more fields. Each field has its own copy, with its facts
// folded in, as every value of a large database is judged here.
template <size_t Index>
ROMFORGE_ALWAYS_INLINE bool Database_Check::Check_Field(std::string_view Text,
                                                        size_t& PtrLine,
                                                        Semicolons& Find) {
  std::string_view Value;
  if (!Take_Field(Text, PtrLine, Value, Find)) {
    Report_Missing(Index);
    return false;
  }
  if constexpr (Index < First_Line_Fields) {
    Values[Index] = Value;  // for the checks of the image
  }
  // The reader leaves a block after every line that can be read.
  if (!Is_Plainly_Right<Index>(Value)) {
    Report_Value<Index>(Value);
  }
  return true;
}

// Takes the fields First + Index from a record's line into Values and checks
// them; false when the line has fewer.
template <size_t First, size_t... Index>
bool Database_Check::Check_Fields(std::string_view Text,
                                  std::index_sequence<Index...> /*Fields_Taken*/,
                                  Semicolons& Find) {
  size_t PtrLine = 0;
  if (!(Check_Field<First + Index>(Text, PtrLine, Find) && ...)) {
    return false;
  }
  std::string_view Rest = Text.substr(PtrLine);
  if (Rest.find_first_not_of(' ') != std::string_view::npos) {
    constexpr size_t Last = First + sizeof...(Index) - 1;
    Warning(romforge_cfg.Line_Number)
        << "the text after " << Fields[Last].Key << " is ignored: " << Quoted{Rest};
  }
  return true;
}

void Database_Check::Check_Image(std::string_view Image) {
  unsigned long Line = romforge_cfg.Line_Number;
  // The first dot, and the bytes that Holds_Path refuses, a block at a time:
  // the reader leaves a block after every line.
  size_t Dot = Image.size();
  bool Path = false;
  for (size_t Block = 0; Block < Image.size(); Block += Block_Size) {
    const char* Bytes = Image.data() + Block;
    uint64_t In_Image = Bits_Below(Image.size() - Block);
    uint64_t Dots = Byte_Mask(Bytes, '.') & In_Image;
    if (Dot == Image.size() && Dots != 0) {
      Dot = Block + Lowest_Bit(Dots);
    }
    Path = Path || ((Byte_Mask(Bytes, '/') | Byte_Mask(Bytes, '\\')) & In_Image) != 0;
  }
  std::string_view Base = Image.substr(0, Dot);
  Written.Take(Base, Line);
  if (Path) {
    Error(Line) << "Cartridge.Image " << Quoted{Image} << " holds a path";
    return;
  }
  if (Base.empty()) {
    Warning(Line) << "Cartridge.Image " << Quoted{Image}
                  << " has an empty base name: its property file would be the hidden "
                     "\".VCS\"";
  }
  // romforge NAME looks for NAME.bin: one dot, the extension in any case.
  std::string_view Name = Without_Trailing_Spaces(Image);
  bool Reachable = Name.size() >= Base.size() &&
                   Equal_Ignoring_Case(Name.substr(Base.size()), ".bin");
  if (!Reachable) {
    Warning(Line) << "Cartridge.Image " << Quoted{Image}
                  << " is not of the form NAME.bin: only romforge -a writes its "
                     "property file";
  }
  // Whether an earlier record writes the same property file is settled after
  // the second line, so that the table's memory is fetched meanwhile; the
  // warning is put in here then.
  Pending_Base = Base;
  Pending_Line = Line;
  Pending_At = Out.Size();
  Writer_Pending = true;
  Out.Hold();
}

// Copies the base name of the record at hand, before the text it stands in is
// overwritten.
void Database_Check::Keep_Pending_Base() {
  if (Writer_Pending && Pending_Base.data() != Pending_Copy.data()) {
    Pending_Copy.assign(Pending_Base);
    Pending_Base = Pending_Copy;
  }
}

void Database_Check::Settle_Writer() {
  if (!Writer_Pending) {
    return;
  }
  Writer_Pending = false;
  unsigned long First = Written.First_Writer();
  if (First != Pending_Line) {
    size_t Line_Start = Out.Size();
    {
      Report_Line Report = Warning(Pending_Line);
      Report << "the record at line " << First << " writes the same property file ";
      Report << Quoted{std::string(Pending_Base) + ".VCS"};
    }
    Out.Move_Back(Line_Start, Pending_At);
  }
  Out.Release();
}

int Database_Check::Run() {
  Open_Database(romforge_cfg);
  Written.Expect(romforge_cfg.Reader.Size());
  std::string_view Lines;
  while (Next_Lines(Lines)) {
    Check_Run(Lines);
  }
  Settle_Writer();
  if (Second_Line_Due && !Stopped) {
    Error(Record_Line) << "the record has no second line before the end of "
                       << Database_Name;
  }
  long long Ignored = Stopped ? 0 : romforge_cfg.Reader.Bytes_After_End_Mark();
  if (Ignored > 0) {
    unsigned long Mark_Line =
        romforge_cfg.Line_Number + (romforge_cfg.Reader.Last_Line_Ended() ? 1 : 0);
    Warning(Mark_Line) << "the " << static_cast<unsigned long>(Ignored)
                       << (Ignored == 1 ? " byte after the end mark 0x1A is ignored"
                                        : " bytes after the end mark 0x1A are ignored");
  }
  Out.Write_Out();
  std::printf("%s: %lu record%s, %lu error%s, %lu warning%s\n", Database_Name, Records,
              Plural(Records), Errors, Plural(Errors), Warnings, Plural(Warnings));
  return Errors > 0 ? 1 : 0;
}

}  // namespace

int Check_Database() {
  Database_Check Check;
  return Check.Run();
}
