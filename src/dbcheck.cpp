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
#include "report.h"
#include "written.h"

namespace {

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
  size_t Pending_At = 0;        // where in the report its warning goes
  Report_Text Out;
  Run_Masks Masks;
  // A line with its CRs dropped, and a block to spare after it, with the
  // masks of its semicolons.
  std::unique_ptr<char[]> Scratch;
  size_t Scratch_Size = 0;
  std::vector<uint64_t> Scratch_Semicolons;
};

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
    Scratch_Semicolons[Block] = Byte_Mask(Scratch.get() + Block * Block_Size, ';');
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
  Pending_At = Out.Size();
  Writer_Pending = true;
  Out.Hold();
}

void Database_Check::Settle_Writer() {
  if (!Writer_Pending) {
    return;
  }
  Writer_Pending = false;
  unsigned long First = Written.First_Writer();
  if (First != Record_Line) {
    size_t Line_Start = Out.Size();
    {
      Report_Line Report = Warning(Record_Line);
      Report << "the record at line " << First << " writes the same property file ";
      Report << Quoted{std::string(Written.Taken_Name()) + ".VCS"};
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
