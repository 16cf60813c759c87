#include "dbcheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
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

// One line of the report, appended to Out as it is built and ended when it goes
// out of scope. The report is built in memory, as a large database can have a
// problem on every record.
class Report_Line {
 public:
  Report_Line(std::string& Out, unsigned long Line, const char* Kind) : Out(Out) {
    *this << Database_Name << ':' << Line << ": " << Kind << ": ";
  }
  Report_Line(const Report_Line&) = delete;
  Report_Line& operator=(const Report_Line&) = delete;
  ~Report_Line() { Out += '\n'; }

  Report_Line& operator<<(std::string_view Text) {
    Out.append(Text);
    return *this;
  }
  Report_Line& operator<<(char Letter) {
    Out += Letter;
    return *this;
  }
  Report_Line& operator<<(unsigned long Number) {
    char Digits[24];
    char* First = Digits + sizeof Digits;
    do {
      *--First = static_cast<char>('0' + Number % 10);
      Number /= 10;
    } while (Number != 0);
    Out.append(First, static_cast<size_t>(Digits + sizeof Digits - First));
    return *this;
  }
  Report_Line& operator<<(const Quoted& Text);

 private:
  std::string& Out;
};

// The property files the records write, by their names in upper case (as file
// systems that fold case see them), with the line of the record that writes
// each first. Every record of a large database adds one, so the table is
// small: a slot is a number, and the names are kept one after the other.
class Written_Files {
 public:
  // The line of the first record that writes Name; Line when it is this one.
  unsigned long First_Writer(std::string_view Name, unsigned long Line);

 private:
  // An entry: the line (8 bytes), the length of the name (4), the name.
  static constexpr size_t Header_Size = 12;
  static constexpr size_t Chunk_Size = size_t{1} << 20;
  // A slot: 0 when free, else the top bits of the name's hash over one more
  // than the place of its entry.
  static constexpr unsigned Place_Bits = 40;
  static constexpr uint64_t Place_Mask = (uint64_t{1} << Place_Bits) - 1;

  static uint64_t Hash(const char* Folded, size_t Length);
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
  uint64_t Add_Entry(std::string_view Name, unsigned long Line);
  void Insert(uint64_t Hash, uint64_t Place);
  void Grow();

  std::vector<uint64_t> Slots = std::vector<uint64_t>(1024);
  size_t Used = 0;
  std::vector<Chunk> Chunks;
  std::string Folded;  // the name at hand, in upper case
};

// The semicolons of one line, found a block at a time as the fields are taken.
class Semicolons {
 public:
  // A block of bytes after Line can be read; First_Block is the semicolon
  // mask of its first block.
  Semicolons(std::string_view Line, uint64_t First_Block)
      : Line(Line), Mask(First_Block) {}

  // The position of the first semicolon at or after From, or the line's size.
  size_t operator()(std::string_view, size_t From) {
    while (From < Line.size()) {
      size_t Block = From - From % Block_Size;
      if (Block != Base) {
        Base = Block;
        Mask = Semicolon_Mask(Line.data() + Base);
      }
      uint64_t Ahead = Mask & ~Bits_Below(From - Base);
      if (Ahead != 0) {
        return std::min(Base + Lowest_Bit(Ahead), Line.size());
      }
      From = Base + Block_Size;
    }
    return Line.size();
  }

 private:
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
  bool Check_Fields(std::string_view Text, Semicolons& Find, size_t First, size_t Last);
  void Check_Value(size_t Index, std::string_view Value);
  void Check_Image(std::string_view Image);
  void Write_Out();

  Cart_Database romforge_cfg;
  bool Stopped = false;  // a NUL byte or a read error: nothing after it is read
  bool Second_Line_Due = false;
  unsigned long Record_Line = 0;  // the first line of the record at hand
  std::string_view Values[Field_Count];
  unsigned long Records = 0;
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
  Written_Files Written;
  std::string Out;
  // A line with its CRs dropped, and a block to spare after it.
  std::unique_ptr<char[]> Scratch;
  size_t Scratch_Size = 0;
};

Report_Line& Report_Line::operator<<(const Quoted& Text) {
  Out += '"';
  for (char Letter : Text.Value) {
    if (Letter == '\t') {
      Out += "\\t";
    } else if (Letter == '"' || Letter == '\\') {
      Out += '\\';
      Out += Letter;
    } else if (static_cast<unsigned char>(Letter) < 0x20 || Letter == 0x7F) {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\x%02X",
                    static_cast<unsigned char>(Letter));
      Out += Escape;
    } else {
      Out += Letter;
    }
  }
  Out += '"';
  return *this;
}

uint64_t Written_Files::Hash(const char* Folded, size_t Length) {
  uint64_t Hash = 14695981039346656037ULL;  // FNV-1a
  for (size_t Index = 0; Index < Length; ++Index) {
    Hash = (Hash ^ static_cast<unsigned char>(Folded[Index])) * 1099511628211ULL;
  }
  return Hash;
}

unsigned long Written_Files::First_Writer(std::string_view Name, unsigned long Line) {
  Folded.resize(Name.size());
  for (size_t Index = 0; Index < Name.size(); ++Index) {
    Folded[Index] = Upper_Case(Name[Index]);
  }
  uint64_t Name_Hash = Hash(Folded.data(), Folded.size());
  uint64_t Tag = Name_Hash >> Place_Bits;
  size_t Mask = Slots.size() - 1;
  for (size_t At = Name_Hash & Mask; Slots[At] != 0; At = (At + 1) & Mask) {
    if (Slots[At] >> Place_Bits != Tag) {
      continue;
    }
    const char* Found = Entry((Slots[At] & Place_Mask) - 1);
    uint32_t Length = 0;
    std::memcpy(&Length, Found + 8, 4);
    if (Length == Folded.size() &&
        std::memcmp(Found + Header_Size, Folded.data(), Length) == 0) {
      unsigned long First = 0;
      std::memcpy(&First, Found, sizeof First);
      return First;
    }
  }
  Insert(Name_Hash, Add_Entry(Folded, Line));
  if (++Used * 4 > Slots.size() * 3) {
    Grow();
  }
  return Line;
}

uint64_t Written_Files::Add_Entry(std::string_view Name, unsigned long Line) {
  size_t Size = Header_Size + Name.size();
  if (Chunks.empty() || Chunks.back().Used + Size > Chunks.back().Capacity) {
    if (Name.size() > UINT32_MAX || (Chunks.size() + 1) * Chunk_Size > Place_Mask) {
      throw std::bad_alloc();  // more than any memory holds
    }
    // An entry larger than a chunk has one of its own.
    size_t Capacity = Size > Chunk_Size ? Size : Chunk_Size;
    Chunks.push_back({std::unique_ptr<char[]>(new char[Capacity]), Capacity, 0});
  }
  Chunk& Last = Chunks.back();
  char* Place = Last.Bytes.get() + Last.Used;
  uint64_t Line_Bytes = Line;
  auto Length = static_cast<uint32_t>(Name.size());
  std::memcpy(Place, &Line_Bytes, 8);
  std::memcpy(Place + 8, &Length, 4);
  std::memcpy(Place + Header_Size, Name.data(), Name.size());
  uint64_t Added = (Chunks.size() - 1) * Chunk_Size + Last.Used;
  Last.Used += Size;
  return Added;
}

void Written_Files::Insert(uint64_t Hash, uint64_t Place) {
  size_t Mask = Slots.size() - 1;
  size_t At = Hash & Mask;
  while (Slots[At] != 0) {
    At = (At + 1) & Mask;
  }
  Slots[At] = (Hash >> Place_Bits) << Place_Bits | (Place + 1);
}

// Twice the slots; the names' hashes are taken again from the entries.
void Written_Files::Grow() {
  Slots.assign(Slots.size() * 2, 0);
  for (size_t Index = 0; Index < Chunks.size(); ++Index) {
    for (size_t Offset = 0; Offset < Chunks[Index].Used;) {
      const char* Found = Chunks[Index].Bytes.get() + Offset;
      uint32_t Length = 0;
      std::memcpy(&Length, Found + 8, 4);
      Insert(Hash(Found + Header_Size, Length), Index * Chunk_Size + Offset);
      Offset += Header_Size + Length;
    }
  }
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

void Database_Check::Write_Out() {
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  Out.clear();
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
    if (Check_Fields(Text, Find, 0, First_Line_Fields)) {
      Check_Image(Values[Cartridge_Image]);
    }
    Second_Line_Due = true;
    return;
  }
  Check_Fields(Text, Find, First_Line_Fields, Field_Count);
  Second_Line_Due = false;
  if (Out.size() > 65536) {
    Write_Out();
  }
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

void Database_Check::Check_Value(size_t Index, std::string_view Value) {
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

// Takes fields First to Last (not included) from a record's line into Values and
// checks each; false when the line has fewer.
bool Database_Check::Check_Fields(std::string_view Text, Semicolons& Find, size_t First,
                                  size_t Last) {
  size_t PtrLine = 0;
  for (size_t Index = First; Index < Last; ++Index) {
    if (!Take_Field(Text, PtrLine, Values[Index], Find)) {
      Error(romforge_cfg.Line_Number)
          << Fields[Index].Key << " is missing: the line ends before its semicolon";
      return false;
    }
    Check_Value(Index, Values[Index]);
  }
  std::string_view Rest = Text.substr(PtrLine);
  if (Rest.find_first_not_of(' ') != std::string_view::npos) {
    Warning(romforge_cfg.Line_Number)
        << "the text after " << Fields[Last - 1].Key << " is ignored: " << Quoted{Rest};
  }
  return true;
}

void Database_Check::Check_Image(std::string_view Image) {
  unsigned long Line = romforge_cfg.Line_Number;
  if (Holds_Path(Image)) {
    Error(Line) << "Cartridge.Image " << Quoted{Image} << " holds a path";
    return;
  }
  std::string_view Base = Image.substr(0, Image.find('.'));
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
  unsigned long First = Written.First_Writer(Base, Line);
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
  Write_Out();
  std::printf("%s: %lu record%s, %lu error%s, %lu warning%s\n", Database_Name, Records,
              Plural(Records), Errors, Plural(Errors), Warnings, Plural(Warnings));
  return Errors > 0 ? 1 : 0;
}

}  // namespace

int Check_Database() {
  Database_Check Check;
  return Check.Run();
}
