#include "dbcheck.h"

#include <algorithm>
#include <array>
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

 private:
  friend class Report_Line;
  static constexpr size_t Capacity = size_t{64} * 1024;
  std::unique_ptr<char[]> Bytes{new char[Capacity]};
  size_t Length = 0;
};

// One line of the report, added as it is built and ended when it goes out of
// scope. Its pieces are copied straight into the report's buffer.
class Report_Line {
 public:
  Report_Line(Report_Text& Out, unsigned long Line, std::string_view Kind)
      : Out(Out),
        At(Out.Bytes.get() + Out.Length),
        Limit(Out.Bytes.get() + Report_Text::Capacity) {
    *this << Database_Name << ':' << Line << ": " << Kind << ": ";
  }
  Report_Line(const Report_Line&) = delete;
  Report_Line& operator=(const Report_Line&) = delete;
  ~Report_Line() {
    *this << '\n';
    Out.Length = static_cast<size_t>(At - Out.Bytes.get());
  }

  Report_Line& operator<<(std::string_view Text) {
    if (static_cast<size_t>(Limit - At) < Text.size()) {
      Add_Long(Text);
    } else {
      Copy(At, Text);
      At += Text.size();
    }
    return *this;
  }
  Report_Line& operator<<(char Letter) { return *this << std::string_view(&Letter, 1); }
  Report_Line& operator<<(unsigned long Number) {
    static constexpr char Pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char Digits[24];
    char* First = Digits + sizeof Digits;
    for (; Number >= 100; Number /= 100) {
      First -= 2;
      std::memcpy(First, Pairs + 2 * (Number % 100), 2);
    }
    if (Number >= 10) {
      First -= 2;
      std::memcpy(First, Pairs + 2 * Number, 2);
    } else {
      *--First = static_cast<char>('0' + Number);
    }
    return *this << std::string_view(
               First, static_cast<size_t>(Digits + sizeof Digits - First));
  }
  Report_Line& operator<<(const Quoted& Text);

 private:
  // Most pieces of a line are short: two copies of eight bytes that may
  // overlap beat a call to copy them.
  static void Copy(char* To, std::string_view Text) {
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
  // a piece larger than the buffer goes out at once.
  void Add_Long(std::string_view Text) {
    Out.Write_Out(At);
    At = Out.Bytes.get();
    if (Text.size() >= Report_Text::Capacity) {
      std::fwrite(Text.data(), 1, Text.size(), stdout);
    } else {
      std::memcpy(At, Text.data(), Text.size());
      At += Text.size();
    }
  }

  Report_Text& Out;
  char* At;     // where the next byte goes
  char* Limit;  // where the buffer ends
};

// The property files the records write, by their names in upper case (as file
// systems that fold case see them), with the line of the record that writes
// each first. Every record of a large database adds one, so the table is
// small: a slot is a number, and the names are kept one after the other.
class Written_Files {
 public:
  // Takes the name at hand, of the record at Line, and fetches what its
  // search will look at while the caller does other work. Eight bytes after
  // Name can be read.
  void Take(std::string_view Name, unsigned long Line);
  // The line of the first record that writes the name at hand: its own line
  // when the name is new, which is then kept.
  unsigned long First_Writer();

 private:
  // An entry: the line (8 bytes), the length of the name (4), the name.
  static constexpr size_t Header_Size = 12;
  static constexpr size_t Chunk_Size = size_t{1} << 20;

  static uint64_t Hash(std::string_view Folded);
  // A slot's tag: a byte of its name's hash that is never 0, which marks a
  // free slot.
  static uint8_t Tag_Of(uint64_t Hash) {
    auto Tag = static_cast<uint8_t>(Hash >> 56);
    return Tag == 0 ? 1 : Tag;
  }
  // Entries sit in chunks, so that no entry moves as more come; the place of
  // an entry is its chunk's number times Chunk_Size plus its offset there.
  struct Chunk {
    std::unique_ptr<char[]> Bytes;
    size_t Capacity;
    size_t Used;
  };
  const char* Entry(uint64_t Place) const {
    return Chunks[Place / Chunk_Size].Bytes.get() + Place % Chunk_Size;
  }
  static std::string_view Name_Of(const char* Entry);
  void Make_Room(size_t Size);
  void Insert(uint64_t Hash, uint64_t Place);
  void Grow();

  // Each slot has a tag and a place. The tags are a byte each, so that they
  // stay in the cache, and a search reads a place only where a tag matches.
  std::vector<uint8_t> Tags = std::vector<uint8_t>(1024);
  std::vector<uint64_t> Places = std::vector<uint64_t>(1024);
  size_t Used = 0;
  std::vector<Chunk> Chunks;
  uint64_t Taken_Hash = 0;  // of the name at hand
  size_t Taken_Size = 0;    // of its entry
};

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

std::string_view Written_Files::Name_Of(const char* Entry) {
  uint32_t Length = 0;
  std::memcpy(&Length, Entry + 8, sizeof Length);
  return std::string_view(Entry + Header_Size, Length);
}

void Written_Files::Take(std::string_view Name, unsigned long Line) {
  // The entry is made where it would go, and kept only if the name is new.
  Taken_Size = Header_Size + Name.size();
  Make_Room(Taken_Size + 8);
  Chunk& Last = Chunks.back();
  char* Made = Last.Bytes.get() + Last.Used;
  uint64_t Line_Bytes = Line;
  auto Length = static_cast<uint32_t>(Name.size());
  std::memcpy(Made, &Line_Bytes, sizeof Line_Bytes);
  std::memcpy(Made + 8, &Length, sizeof Length);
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
    std::memcpy(Made + Header_Size + At, &Word, sizeof Word);
  }
  Taken_Hash = Hash(Name_Of(Made));
  Prefetch(&Tags[Taken_Hash & (Tags.size() - 1)]);
}

unsigned long Written_Files::First_Writer() {
  Chunk& Last = Chunks.back();
  const char* Made = Last.Bytes.get() + Last.Used;
  std::string_view Folded = Name_Of(Made);
  uint8_t Tag = Tag_Of(Taken_Hash);
  size_t Mask = Tags.size() - 1;
  size_t At = Taken_Hash & Mask;
  for (; Tags[At] != 0; At = (At + 1) & Mask) {
    if (Tags[At] == Tag) {
      const char* Found = Entry(Places[At]);
      if (Name_Of(Found) == Folded) {
        uint64_t First = 0;
        std::memcpy(&First, Found, sizeof First);
        return static_cast<unsigned long>(First);
      }
    }
  }
  Tags[At] = Tag;
  Places[At] = (Chunks.size() - 1) * Chunk_Size + Last.Used;
  Last.Used += Taken_Size;
  // Linear probing stays short up to four fifths full.
  if (++Used * 5 > Tags.size() * 4) {
    Grow();
  }
  uint64_t Line = 0;
  std::memcpy(&Line, Made, sizeof Line);
  return static_cast<unsigned long>(Line);
}

// Room for an entry of Size bytes at the end of the last chunk.
void Written_Files::Make_Room(size_t Size) {
  if (!Chunks.empty() && Chunks.back().Used + Size <= Chunks.back().Capacity) {
    return;
  }
  if (Size - Header_Size > UINT32_MAX) {
    throw std::bad_alloc();  // more than any memory holds
  }
  // An entry larger than a chunk has one of its own.
  size_t Capacity = Size > Chunk_Size ? Size : Chunk_Size;
  Chunks.push_back({std::unique_ptr<char[]>(new char[Capacity]), Capacity, 0});
}

void Written_Files::Insert(uint64_t Hash, uint64_t Place) {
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
      std::string_view Name = Name_Of(Chunks[Index].Bytes.get() + Offset);
      Insert(Hash(Name), Index * Chunk_Size + Offset);
      Offset += Header_Size + Name.size();
    }
  }
}

// The semicolons of one line in their order, found a block at a time as the
// fields are taken.
class Semicolons {
 public:
  // A block of bytes after Line can be read; First_Block is the semicolon
  // mask of its first block.
  Semicolons(std::string_view Line, uint64_t First_Block)
      : Line(Line), Mask(First_Block) {}

  // The next semicolon, or the line's size when there is none. Fields are
  // taken in their order, so it is the first at or after any field's start.
  ROMFORGE_ALWAYS_INLINE size_t operator()(std::string_view /*Line*/, size_t /*From*/) {
    if (Mask == 0) {
      Block_After Next = Next_Block(Line, Base);
      Base = Next.Base;
      Mask = Next.Mask;
      if (Mask == 0) {
        return Line.size();
      }
    }
    size_t Semicolon = Base + Lowest_Bit(Mask);
    Mask &= Mask - 1;
    return Semicolon < Line.size() ? Semicolon : Line.size();
  }

 private:
  struct Block_After {
    size_t Base;
    uint64_t Mask;
  };

  // The next block after the one at Base that holds a semicolon, with its
  // mask; a mask of 0 when there is none.
  static Block_After Next_Block(std::string_view Line, size_t Base) {
    for (Base += Block_Size; Base < Line.size(); Base += Block_Size) {
      uint64_t Mask = Semicolon_Mask(Line.data() + Base);
      if (Mask != 0) {
        return {Base, Mask};
      }
    }
    return {Base, 0};
  }

  std::string_view Line;
  size_t Base = 0;  // where the block of Mask starts
  uint64_t Mask;
};

class Database_Check {
 public:
  int Run();

 private:
  Report_Line Error(unsigned long Line);
  Report_Line Warning(unsigned long Line);
  bool Next_Lines(std::string_view& Lines);
  const char* Check_Raw_Line(const char* Line, const char* Lines_End);
  void Check_Line(std::string_view Text, uint64_t First_Semicolons, bool Unusual);
  void Check_Line_Text(std::string_view Text);
  template <size_t First, size_t... Index>
  bool Check_Fields(std::string_view Text, std::index_sequence<Index...> Fields_Taken,
                    Semicolons& Find);
  template <size_t Index>
  bool Check_Field(std::string_view Text, size_t& PtrLine, Semicolons& Find);
  void Report_Missing(size_t Index);
  void Report_Value(size_t Index, std::string_view Value);
  void Check_Image(std::string_view Image);

  Cart_Database romforge_cfg;
  bool Stopped = false;  // a NUL byte or a read error: nothing after it is read
  bool Second_Line_Due = false;
  unsigned long Record_Line = 0;  // the first line of the record at hand
  std::string_view Values[Field_Count];
  unsigned long Records = 0;
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
  Written_Files Written;
  Report_Text Out;
  // A line with its CRs dropped, and a block to spare after it.
  std::unique_ptr<char[]> Scratch;
  size_t Scratch_Size = 0;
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

Report_Line& Report_Line::operator<<(const Quoted& Text) {
  *this << '"';
  std::string_view Rest = Text.Value;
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
  return *this << '"';
}

std::string_view Without_Trailing_Spaces(std::string_view Text) {
  size_t Last = Text.find_last_not_of(' ');
  return Last == std::string_view::npos ? std::string_view() : Text.substr(0, Last + 1);
}

const char* Plural(unsigned long Count) {
  return Count == 1 ? "" : "s";
}

Report_Line Database_Check::Error(unsigned long Line) {
  ++Errors;
  return Report_Line(Out, Line, "error");
}

Report_Line Database_Check::Warning(unsigned long Line) {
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

// Checks the line at Line, which ends at its LF or at Lines_End, as the batch
// run would read it: without its CRs. Returns where the next line starts.
const char* Database_Check::Check_Raw_Line(const char* Line, const char* Lines_End) {
  ++romforge_cfg.Line_Number;
  auto Room = static_cast<size_t>(Lines_End - Line);
  Block_Masks Masks = Scan_Block(Line);
  uint64_t Lf = Masks.Lf & Bits_Below(Room);
  size_t Length = Room;  // up to its LF
  if (Lf != 0) {
    Length = Lowest_Bit(Lf);
  } else if (Room > Block_Size) {
    const void* Found = std::memchr(Line + Block_Size, '\n', Room - Block_Size);
    if (Found != nullptr) {
      Length = static_cast<size_t>(static_cast<const char*>(Found) - Line);
    }
  }
  const char* Next = Length < Room ? Line + Length + 1 : Lines_End;
  // Most lines hold no CR but the one before their LF, and no tab.
  size_t Content = Length > 0 && Line[Length - 1] == '\r' ? Length - 1 : Length;
  bool Unusual = (Masks.Cr_Or_Tab & Bits_Below(Content)) != 0;
  for (size_t Block = Block_Size; !Unusual && Block < Content; Block += Block_Size) {
    Unusual = (Scan_Block(Line + Block).Cr_Or_Tab & Bits_Below(Content - Block)) != 0;
  }
  if (!Unusual) {
    Check_Line(std::string_view(Line, Content), Masks.Semicolon, false);
    return Next;
  }
  if (Scratch_Size < Content) {
    Scratch.reset(new char[Content + Block_Size]);
    Scratch_Size = Content;
  }
  char* Out_End = Scratch.get();
  for (size_t Index = 0; Index < Content; ++Index) {
    *Out_End = Line[Index];
    Out_End += Line[Index] != '\r' ? 1 : 0;
  }
  std::memset(Out_End, '\n', Block_Size);
  Check_Line(
      std::string_view(Scratch.get(), static_cast<size_t>(Out_End - Scratch.get())),
      Semicolon_Mask(Scratch.get()), true);
  return Next;
}

// Checks a line as the batch run reads it; Unusual when it may hold a tab.
void Database_Check::Check_Line(std::string_view Text, uint64_t First_Semicolons,
                                bool Unusual) {
  if (!Is_Line_Of_Data(Text)) {
    return;
  }
  if (Unusual) {
    Check_Line_Text(Text);
  }
  Semicolons Find(Text, First_Semicolons);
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
void Database_Check::Report_Value(size_t Index, std::string_view Value) {
  const Field_Facts& Field = Fields[Index];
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
  std::string_view& Value = Values[Index];
  if (!Take_Field(Text, PtrLine, Value, Find)) {
    Report_Missing(Index);
    return false;
  }
  // The reader leaves a block after every line that can be read.
  if (!Is_Plainly_Right<Index>(Value)) {
    Report_Value(Index, Value);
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
  std::string_view Base = Image.substr(0, Image.find('.'));
  Written.Take(Base, Line);
  if (Holds_Path(Image)) {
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
  unsigned long First = Written.First_Writer();
  if (First != Line) {
    Report_Line Report = Warning(Line);
    Report << "the record at line " << First << " writes the same property file ";
    Report << Quoted{std::string(Base) + ".VCS"};
  }
}

int Database_Check::Run() {
  Open_Database(romforge_cfg);
  std::string_view Lines;
  while (Next_Lines(Lines)) {
    const char* Lines_End = Lines.data() + Lines.size();
    for (const char* Line = Lines.data(); Line != Lines_End;) {
      Line = Check_Raw_Line(Line, Lines_End);
    }
  }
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
