#include "dbcheck.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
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

#if defined(ROMFORGE_FUZZING)
// Small pieces put records across their edges.
constexpr size_t Piece_Size = 256;
#else
// The database is checked in pieces of about this size, side by side: small
// enough that a piece and its report stay in a processor's cache.
constexpr size_t Piece_Size = size_t{64} << 10;
#endif
// The table of property files is in this many shards, which different pieces
// settle side by side.
constexpr size_t Shards = 8;
// More threads than this gain little: reading the database, a piece at a
// time, is the floor.
constexpr unsigned Most_Threads = 8;

// The shard of the table of property files for the names of a hash: bits
// that the slots of a shard do not use.
size_t Shard_Of(uint64_t Hash) {
  return static_cast<size_t>((Hash >> 32) % Shards);
}

std::string_view Without_Trailing_Spaces(std::string_view Text) {
  size_t Last = Text.find_last_not_of(' ');
  return Last == std::string_view::npos ? std::string_view() : Text.substr(0, Last + 1);
}

const char* Plural(unsigned long Count) {
  return Count == 1 ? "" : "s";
}

// Report lines and their count of errors and warnings.
struct Findings {
  explicit Findings(Report_Text::Keeping How) : Report(How) {}

  ROMFORGE_ALWAYS_INLINE Report_Line Error(unsigned long Line) {
    ++Errors;
    return Report_Line(Report, Line, "error");
  }
  ROMFORGE_ALWAYS_INLINE Report_Line Warning(unsigned long Line) {
    ++Warnings;
    return Report_Line(Report, Line, "warning");
  }

  Report_Text Report;
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
};

// A record that writes a property file. Whether an earlier record writes the
// same file is settled once its piece is checked, and every piece before it.
struct Writer {
  std::string_view Name;  // its base name
  uint64_t Hash;          // of the name, for the table of property files
  unsigned long Line;
  size_t Warning_At;         // where in its piece's report a warning of it goes
  unsigned long First_Line;  // of the first record that writes the same file
};

// What the check of a piece must know of the lines before it.
struct Piece_Start {
  unsigned long Line_Number;  // of the line before the piece's first
  bool Second_Line_Due;       // whether its first line of data ends a record
};

// The check of a piece of the database: whole lines, checked side by side
// with other pieces once their lines are counted, so that it is known where
// each starts.
class Piece_Check {
 public:
  // Takes the piece's lines, each ended by its LF but perhaps the last, with a
  // block after them that can be read, and counts them and the lines of data
  // among them.
  void Scan(std::string_view Piece_Lines);
  unsigned long Line_Count() const { return Lines_Seen; }
  unsigned long Data_Line_Count() const { return Data_Lines_Seen; }

  // Checks the piece's lines, which come after those that Start tells of.
  void Check(Piece_Start Start);

  // What the check found: its report, with the warnings of records that
  // write a property file an earlier record writes still to be put in.
  const Findings& Found() const { return Out; }
  unsigned long Record_Count() const { return Records; }
  // The first line of the last record begun in the piece; 0 when none was.
  unsigned long Last_Record_Line() const { return Records > 0 ? Record_Line : 0; }
  std::vector<Writer>& Writers() { return Writers_Found; }
  const std::vector<Writer>& Writers() const { return Writers_Found; }
  // The writers whose names are in a shard of the table, in their order.
  const std::vector<uint32_t>& Writers_Of_Shard(size_t Shard) const {
    return By_Shard[Shard];
  }

 private:
  template <typename Line_Job>
  void For_Each_Line(Line_Job&& Job) const;
  void Check_Raw_Line(size_t Start, size_t End);
  void Check_Odd_Line(std::string_view Line);
  void Check_Line(std::string_view Text, const uint64_t* Semicolon_Masks, size_t Start,
                  bool In_Scratch);
  void Check_Line_Text(std::string_view Text);
  template <size_t First, size_t... Index>
  bool Check_Fields(std::string_view Text, std::index_sequence<Index...> Fields_Taken,
                    Semicolons& Find);
  template <size_t Index>
  bool Check_Field(std::string_view Text, size_t& PtrLine, Semicolons& Find);
  void Report_Missing(size_t Index);
  template <size_t Index>
  ROMFORGE_NOINLINE void Report_Value(std::string_view Value);
  void Check_Image(std::string_view Image, bool In_Scratch);

  std::string_view Lines;
  Run_Masks Masks;
  unsigned long Lines_Seen = 0;
  unsigned long Data_Lines_Seen = 0;
  unsigned long Line_Number = 0;
  bool Second_Line_Due = false;
  unsigned long Record_Line = 0;  // the first line of the record at hand
  std::string_view Values[Field_Count];
  unsigned long Records = 0;
  Findings Out{Report_Text::Kept_Whole};
  std::vector<Writer> Writers_Found;
  std::array<std::vector<uint32_t>, Shards> By_Shard;
  // Base names from lines with CRs dropped, which the scratch line loses.
  std::deque<std::string> Kept_Names;
  // A line with its CRs dropped, and a block to spare after it, with the
  // masks of its semicolons.
  std::unique_ptr<char[]> Scratch;
  size_t Scratch_Size = 0;
  std::vector<uint64_t> Scratch_Semicolons;
};

// Calls Job(Start, End) for each line, bytes Start to End (its LF not
// included) of the piece.
template <typename Line_Job>
void Piece_Check::For_Each_Line(Line_Job&& Job) const {
  size_t Start = 0;
  for (size_t Block = 0; Block < Masks.Blocks(); ++Block) {
    for (uint64_t Lf = Masks.Lf()[Block]; Lf != 0; Lf &= Lf - 1) {
      size_t End = Block * Block_Size + Lowest_Bit(Lf);
      Job(Start, End);
      Start = End + 1;
    }
  }
  if (Start < Lines.size()) {
    Job(Start, Lines.size());
  }
}

void Piece_Check::Scan(std::string_view Piece_Lines) {
  Lines = Piece_Lines;
  Masks.Scan(Lines);
  Lines_Seen = Data_Lines_Seen = 0;
  For_Each_Line([this](size_t Start, size_t End) {
    ++Lines_Seen;
    // Counted as the check below tells them, so that the two pair the
    // records alike.
    Data_Lines_Seen += Is_Line_Of_Data(Lines.substr(Start, End - Start)) ? 1 : 0;
  });
}

void Piece_Check::Check(Piece_Start Start) {
  Line_Number = Start.Line_Number;
  Second_Line_Due = Start.Second_Line_Due;
  Records = 0;
  Out.Report.Clear();
  Out.Errors = Out.Warnings = 0;
  Writers_Found.clear();
  for (std::vector<uint32_t>& Shard : By_Shard) {
    Shard.clear();
  }
  Kept_Names.clear();
  For_Each_Line(
      [this](size_t Line_Start, size_t End) { Check_Raw_Line(Line_Start, End); });
}

// Checks bytes Start to End of the piece, a line without its LF, as the batch
// run would read it: without its CRs.
void Piece_Check::Check_Raw_Line(size_t Start, size_t End) {
  ++Line_Number;
  if (!Is_Line_Of_Data(Lines.substr(Start, End - Start))) {
    return;
  }
  // Most lines hold no CR but the one before their LF, and no tab.
  if (Masks.Odd_Between(Start, End)) {
    Check_Odd_Line(Lines.substr(Start, End - Start));
    return;
  }
  size_t Content = End > Start && Lines[End - 1] == '\r' ? End - 1 : End;
  Check_Line(Lines.substr(Start, Content - Start), Masks.Semicolons(), Start, false);
}

// Checks a line that holds a tab, or a CR elsewhere than before its LF.
void Piece_Check::Check_Odd_Line(std::string_view Line) {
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

// Checks a line of data as the batch run reads it: byte Start on of a text
// whose semicolon masks are Semicolon_Masks, the scratch line or the piece.
void Piece_Check::Check_Line(std::string_view Text, const uint64_t* Semicolon_Masks,
                             size_t Start, bool In_Scratch) {
  if (In_Scratch) {
    Check_Line_Text(Text);
  }
  Semicolons Find(Semicolon_Masks, Start, Text.size());
  if (!Second_Line_Due) {
    ++Records;
    Record_Line = Line_Number;
    if (Check_Fields<0>(Text, std::make_index_sequence<First_Line_Fields>(), Find)) {
      Check_Image(Values[Cartridge_Image], In_Scratch);
    }
    Second_Line_Due = true;
    return;
  }
  Check_Fields<First_Line_Fields>(
      Text, std::make_index_sequence<Field_Count - First_Line_Fields>(), Find);
  Second_Line_Due = false;
}

void Piece_Check::Check_Line_Text(std::string_view Text) {
  if (Text.find('\t') == std::string_view::npos) {
    return;
  }
  if (Text.find_first_not_of(" \t") == std::string_view::npos) {
    Out.Warning(Line_Number)
        << "a line of spaces and tabs is a data line, not a blank one";
  } else {
    Out.Warning(Line_Number)
        << "a tab in a data line: only spaces are dropped before a field, and a tab "
           "is kept in the value";
  }
}

void Piece_Check::Report_Missing(size_t Index) {
  Out.Error(Line_Number) << Fields[Index].Key
                         << " is missing: the line ends before its semicolon";
}

// Tells what is wrong with a value that is not plainly right.
template <size_t Index>
void Piece_Check::Report_Value(std::string_view Value) {
  constexpr const Field_Facts& Field = Fields[Index];
  unsigned long Line = Line_Number;
  if (Value.size() > Field.Size - 1) {
    Out.Error(Line) << Field.Key << ' ' << Quoted{Value} << " is longer than "
                    << static_cast<unsigned long>(Field.Size - 1) << " characters";
  }
  bool Trailing_Space = !Value.empty() && Value.back() == ' ';
  if (Trailing_Space) {
    Out.Warning(Line) << Field.Key << ' ' << Quoted{Value}
                      << " ends in a space, which is written into the property file";
  }
  // A value that is valid but for its trailing spaces was warned about above.
  if (Is_Valid_Value(Index, Value) ||
      (Trailing_Space && Is_Valid_Value(Index, Without_Trailing_Spaces(Value)))) {
    return;
  }
  Report_Line Report = Out.Warning(Line);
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
ROMFORGE_ALWAYS_INLINE bool Piece_Check::Check_Field(std::string_view Text,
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
bool Piece_Check::Check_Fields(std::string_view Text,
                               std::index_sequence<Index...> /*Fields_Taken*/,
                               Semicolons& Find) {
  size_t PtrLine = 0;
  if (!(Check_Field<First + Index>(Text, PtrLine, Find) && ...)) {
    return false;
  }
  std::string_view Rest = Text.substr(PtrLine);
  if (Rest.find_first_not_of(' ') != std::string_view::npos) {
    constexpr size_t Last = First + sizeof...(Index) - 1;
    Out.Warning(Line_Number) << "the text after " << Fields[Last].Key
                             << " is ignored: " << Quoted{Rest};
  }
  return true;
}

void Piece_Check::Check_Image(std::string_view Image, bool In_Scratch) {
  unsigned long Line = Line_Number;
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
  if (Path) {
    Out.Error(Line) << "Cartridge.Image " << Quoted{Image} << " holds a path";
    return;
  }
  std::string_view Base = Image.substr(0, Dot);
  if (Base.empty()) {
    Out.Warning(Line) << "Cartridge.Image " << Quoted{Image}
                      << " has an empty base name: its property file would be the "
                         "hidden \".VCS\"";
  }
  // romforge NAME looks for NAME.bin: one dot, the extension in any case.
  std::string_view Name = Without_Trailing_Spaces(Image);
  bool Reachable = Name.size() >= Base.size() &&
                   Equal_Ignoring_Case(Name.substr(Base.size()), ".bin");
  if (!Reachable) {
    Out.Warning(Line) << "Cartridge.Image " << Quoted{Image}
                      << " is not of the form NAME.bin: only romforge -a writes its "
                         "property file";
  }
  if (In_Scratch) {
    Base = Kept_Names.emplace_back(Base);
  }
  uint64_t Hash = Written_Files::Hash(Base);
  By_Shard[Shard_Of(Hash)].push_back(static_cast<uint32_t>(Writers_Found.size()));
  // A warning that an earlier record writes the same file comes after the
  // others of this line.
  Writers_Found.push_back({Base, Hash, Line, Out.Report.Size(), 0});
}

// A thread's place for the piece it checks: the piece's lines and what its
// check finds, until they are reported.
struct Piece_Place {
  // A buffer of the reader's: the one that holds the piece's lines, or, when
  // the place is free, the one the reader reads into next (none at first).
  std::unique_ptr<char[]> Bytes;
  size_t Capacity = 0;
  std::string_view Lines;
  Piece_Check Check;
};

// Counters of turns that threads wait on. A wait first gives the processor
// away a few times, as a turn mostly comes soon, then sleeps until the
// counter moves, so that threads with nothing to do leave the processors to
// those that have.
class Turns {
 public:
  // Waits until Counter is Value.
  void Wait_For(const std::atomic<size_t>& Counter, size_t Value);
  // Moves Counter on to Value, and wakes those that wait.
  void Move(std::atomic<size_t>& Counter, size_t Value);

 private:
  std::mutex Lock;
  std::condition_variable Moved;
  std::atomic<unsigned> Sleepers{0};
};

void Turns::Wait_For(const std::atomic<size_t>& Counter, size_t Value) {
  constexpr int Yields = 64;
  for (int Yield = 0; Yield < Yields; ++Yield) {
    if (Counter.load() == Value) {
      return;
    }
    std::this_thread::yield();
  }
  std::unique_lock<std::mutex> Guard(Lock);
  ++Sleepers;
  Moved.wait(Guard, [&] { return Counter.load() == Value; });
  --Sleepers;
}

void Turns::Move(std::atomic<size_t>& Counter, size_t Value) {
  // Either a sleeper that came before this store is counted here, or it
  // sees the store before it sleeps.
  Counter.store(Value);
  if (Sleepers.load() > 0) {
    std::lock_guard<std::mutex> Guard(Lock);
    Moved.notify_all();
  }
}

// Every thread of the check takes the next piece of the database in turn, reads
// it into its own buffer, checks it, and reports it in its turn. The turns
// keep the pieces in their order: a piece's start is known once the piece
// before it is counted, each shard of the table of property files takes the
// pieces' writers in their order, and the report keeps the order of the lines.
class Database_Check {
 public:
  // Helpers: how many more threads take pieces.
  explicit Database_Check(unsigned Helpers);
  Database_Check(const Database_Check&) = delete;
  Database_Check& operator=(const Database_Check&) = delete;
  int Run();

 private:
  void Take_Pieces(Piece_Place& Place);
  void Check_Piece(Piece_Place& Place, size_t Number);
  void Settle(Piece_Check& Piece, size_t Shard);
  void Report_Piece(const Piece_Check& Piece);
  void Report_Stop(Text_Reader::Result Ending);

  Cart_Database romforge_cfg;
  Findings Out{Report_Text::Written_Out_When_Full};
  unsigned long Records = 0;
  unsigned long Record_Line = 0;  // the first line of the last record begun
  // The table of property files, in shards that pieces settle side by side:
  // the names of a hash are all in one.
  std::array<Written_Files, Shards> Written;
  std::vector<Piece_Place> Places;  // one for each thread
  size_t Helper_Count;

  std::mutex Reading;  // held to read a piece
  size_t Pieces_Read = 0;
  bool Read_Ended = false;
  Text_Reader::Result Ending = Text_Reader::End;
  // How many pieces are counted, and the start of the next.
  std::atomic<size_t> Counted{0};
  Piece_Start Next_Start = {0, false};
  // For each shard, how many pieces it has taken the writers of.
  std::array<std::atomic<size_t>, Shards> Settled{};
  std::atomic<size_t> Reported{0};
  Turns Waits;
};

Database_Check::Database_Check(unsigned Helpers) : Helper_Count(Helpers) {
#if defined(ROMFORGE_FUZZING)
  Helper_Count = 0;  // one piece after another, so that a finding can be replayed
#endif
}

// Reads, checks and reports pieces, one after another, until the reading ends.
void Database_Check::Take_Pieces(Piece_Place& Place) {
  Text_Reader& Reader = romforge_cfg.Reader;
  for (;;) {
    std::unique_lock<std::mutex> Turn(Reading);
    if (Read_Ended) {
      return;
    }
    // The piece is read into this thread's buffer, which its cache holds from
    // the piece before; what the reader held is only what is left unread.
    Reader.Trade_Buffer(Place.Bytes, Place.Capacity);
    std::string_view Lines;
    Text_Reader::Result Got = Reader.Read_Lines(Lines);
    if (Got != Text_Reader::Line) {
      Read_Ended = true;
      Ending = Got;
      return;
    }
    Place.Lines = Lines;
    size_t Number = Pieces_Read++;
    Reader.Trade_Buffer(Place.Bytes, Place.Capacity);
    Turn.unlock();
    Check_Piece(Place, Number);
  }
}

// Checks piece Number, settles its writers and reports it, each in its turn.
void Database_Check::Check_Piece(Piece_Place& Place, size_t Number) {
  Piece_Check& Piece = Place.Check;
  Piece.Scan(Place.Lines);
  Waits.Wait_For(Counted, Number);
  Piece_Start Start = Next_Start;
  Next_Start.Line_Number += Piece.Line_Count();
  Next_Start.Second_Line_Due =
      Next_Start.Second_Line_Due != (Piece.Data_Line_Count() % 2 == 1);
  Waits.Move(Counted, Number + 1);
  Piece.Check(Start);
  for (size_t Shard = 0; Shard < Shards; ++Shard) {
    Waits.Wait_For(Settled[Shard], Number);
    Settle(Piece, Shard);
    Waits.Move(Settled[Shard], Number + 1);
  }
  Waits.Wait_For(Reported, Number);
  Report_Piece(Piece);
  Waits.Move(Reported, Number + 1);
}

// Settles which record writes each property file of a piece's writers in a
// shard first.
void Database_Check::Settle(Piece_Check& Piece, size_t Shard) {
  Written_Files& Table = Written[Shard];
  std::vector<Writer>& Writers = Piece.Writers();
  const std::vector<uint32_t>& Numbers = Piece.Writers_Of_Shard(Shard);
  // The search of a name ahead is fetched into the cache meanwhile.
  constexpr size_t Ahead = 8;
  for (size_t Index = 0; Index < Numbers.size(); ++Index) {
    if (Index + Ahead < Numbers.size()) {
      const Writer& Later = Writers[Numbers[Index + Ahead]];
      Table.Prefetch_Slot(Later.Hash);
      Prefetch(Later.Name.data());
    }
    Writer& Record = Writers[Numbers[Index]];
    Record.First_Line = Table.First_Writer(Record.Name, Record.Hash, Record.Line);
  }
}

// Adds a piece's findings to the report, with the warnings of records whose
// property file an earlier record writes.
void Database_Check::Report_Piece(const Piece_Check& Piece) {
  const Findings& Found = Piece.Found();
  std::string_view Report = Found.Report.Text();
  size_t Done = 0;
  for (const Writer& Record : Piece.Writers()) {
    if (Record.First_Line != Record.Line) {
      Out.Report.Add(Report.substr(Done, Record.Warning_At - Done));
      Done = Record.Warning_At;
      Out.Warning(Record.Line) << "the record at line " << Record.First_Line
                               << " writes the same property file "
                               << Quoted{std::string(Record.Name) + ".VCS"};
    }
  }
  Out.Report.Add(Report.substr(Done));
  Out.Errors += Found.Errors;
  Out.Warnings += Found.Warnings;
  Records += Piece.Record_Count();
  if (Piece.Last_Record_Line() != 0) {
    Record_Line = Piece.Last_Record_Line();
  }
}

// Reports what ended the reading before the end of the data, as the batch run
// would stop there. A database that cannot be read at all ends the run.
void Database_Check::Report_Stop(Text_Reader::Result Ending) {
  switch (Ending) {
    case Text_Reader::Line:
    case Text_Reader::End:
      break;
    case Text_Reader::Nul_Byte:
      Out.Error(romforge_cfg.Line_Number + 1)
          << "a NUL byte: romforge stops here, and the rest is not checked";
      break;
    case Text_Reader::Error:
      if (romforge_cfg.Line_Number == 0) {
        Database_Unreadable(romforge_cfg);
      }
      Out.Error(romforge_cfg.Line_Number + 1)
          << (romforge_cfg.Reader.Out_Of_Memory()
                  ? "this line is too long for the memory available; the rest is not "
                    "checked"
                  : "ROMFORGE.CFG could not be read from here on");
      break;
  }
}

int Database_Check::Run() {
  Open_Database(romforge_cfg);
  romforge_cfg.Reader.Read_In_Pieces_Of(Piece_Size);
  long long Size = romforge_cfg.Reader.Size();
  for (Written_Files& Shard : Written) {
    Shard.Expect(Size / static_cast<long long>(Shards));
  }
  // A database of one piece is not worth more threads.
  size_t Threads =
      Size > 0 && Size <= static_cast<long long>(Piece_Size) ? 1 : Helper_Count + 1;
  Places.resize(Threads);
  std::vector<std::thread> Helpers;
  for (size_t Number = 1; Number < Threads; ++Number) {
    try {
      Helpers.emplace_back(&Database_Check::Take_Pieces, this,
                           std::ref(Places[Number]));
    } catch (const std::system_error&) {
      break;  // no thread to spare: fewer take the pieces
    }
  }
  Take_Pieces(Places[0]);
  for (std::thread& Helper : Helpers) {
    Helper.join();
  }
  romforge_cfg.Line_Number = Next_Start.Line_Number;
  Report_Stop(Ending);
  bool Stopped = Ending != Text_Reader::End;
  if (Next_Start.Second_Line_Due && !Stopped) {
    Out.Error(Record_Line) << "the record has no second line before the end of "
                           << Database_Name;
  }
  long long Ignored = Stopped ? 0 : romforge_cfg.Reader.Bytes_After_End_Mark();
  if (Ignored > 0) {
    unsigned long Mark_Line =
        romforge_cfg.Line_Number + (romforge_cfg.Reader.Last_Line_Ended() ? 1 : 0);
    Out.Warning(Mark_Line) << "the " << static_cast<unsigned long>(Ignored)
                           << (Ignored == 1
                                   ? " byte after the end mark 0x1A is ignored"
                                   : " bytes after the end mark 0x1A are ignored");
  }
  Out.Report.Write_Out();
  std::printf("%s: %lu record%s, %lu error%s, %lu warning%s\n", Database_Name, Records,
              Plural(Records), Out.Errors, Plural(Out.Errors), Out.Warnings,
              Plural(Out.Warnings));
  return Out.Errors > 0 ? 1 : 0;
}

}  // namespace

int Check_Database() {
  Database_Check Check(std::min(Processors_At_Hand(), Most_Threads) - 1);
  return Check.Run();
}
