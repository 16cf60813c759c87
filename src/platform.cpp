// The parts of the platform layer that are the same on every system: the fatal
// exit and the DOS text conventions, which romforge keeps as its own code so that
// every build reads and writes exactly the same bytes.
#include "platform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "blockscan.h"

namespace {
bool Fatal_On_Standard_Error = false;
}  // namespace

void Fatal_To_Standard_Error() {
  Fatal_On_Standard_Error = true;
}

void Fatal(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  std::FILE* Stream = Fatal_On_Standard_Error ? stderr : stdout;
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): clang 14 misreads va_start
  std::vfprintf(Stream, Format, Args);
  va_end(Args);
  size_t Length = std::strlen(Format);
  if (Fatal_On_Standard_Error && (Length == 0 || Format[Length - 1] != '\n')) {
    std::fputc('\n', stderr);
  }
  Exit_Program(1);
}

void Exit_Program(int Status) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fputs("romforge: could not write to standard output\n", stderr);
    Status = 1;
  }
#if defined(ROMFORGE_FUZZING)
  throw Program_Exit{Status};
#else
  std::exit(Status);
#endif
}

namespace {
#if defined(ROMFORGE_FUZZING)
constexpr size_t Read_Size = 64;  // small reads put lines across their edges
#else
constexpr size_t Read_Size = size_t{32} * 1024;  // below malloc's own mapping size
#endif
constexpr char Dos_End_Of_File = 0x1A;
constexpr char Byte_Order_Mark[] = "\xEF\xBB\xBF";  // as some editors save UTF-8
// Readable bytes after the data, so that a line can be looked at a block at a
// time wherever it ends.
constexpr size_t Padding = Block_Size;
}  // namespace

Text_Reader::~Text_Reader() {
  if (File != nullptr) {
    std::fclose(File);
  }
}

bool Text_Reader::Open(const char* Name) {
  File = std::fopen(Name, "rb");
  Buffer.reset(new char[Read_Size + Padding]);
  Capacity = Piece = Read_Size;
  if (File == nullptr) {
    // A name that is there but cannot be opened (no permission; a directory on
    // Windows) is unreadable, not missing.
    if (errno == ENOENT && !Is_Directory(Name)) {
      return false;
    }
    Failed = At_End = true;
  }
  return true;
}

void Text_Reader::Read_In_Pieces_Of(size_t Size) {
  // Room for a piece behind the end of a line left from the last one.
  Buffer.reset(new char[2 * Size + Padding]);
  Capacity = 2 * Size;
  Piece = Size;
}

void Text_Reader::Trade_Buffer(std::unique_ptr<char[]>& Spare, size_t& Spare_Capacity) {
  size_t Left = Stop - Start;
  if (Spare == nullptr || Spare_Capacity < Left + Piece) {
    Spare_Capacity = 2 * (Left + Piece);
    Spare.reset(new char[Spare_Capacity + Padding]);
  }
  std::memcpy(Spare.get(), Buffer.get() + Start, Left);
  std::memset(Spare.get() + Left, '\n', Padding);
  std::swap(Buffer, Spare);
  std::swap(Capacity, Spare_Capacity);
  Start = 0;
  Stop = Left;
}

// Reads more data behind what is left unread; false when nothing more came.
bool Text_Reader::Fill() {
  if (At_End) {
    return false;
  }
  if (Start > 0) {
    std::memmove(Buffer.get(), Buffer.get() + Start, Stop - Start);
    Stop -= Start;
    Start = 0;
  }
  if (Capacity - Stop < Piece) {
    // A line longer than all that is buffered: room for twice as much.
    std::unique_ptr<char[]> Larger(
        new (std::nothrow) char[2 * (Stop + Piece) + Padding]);
    if (Larger == nullptr) {
      Buffer.reset();  // what follows needs a little memory
      Start = Stop = Capacity = 0;
      No_Memory = Failed = At_End = true;
      return false;
    }
    std::memcpy(Larger.get(), Buffer.get(), Stop);
    Buffer = std::move(Larger);
    Capacity = 2 * (Stop + Piece);
  }
  size_t Count = std::fread(Buffer.get() + Stop, 1, Piece, File);
  if (Count < Piece) {
    Failed = std::ferror(File) != 0;
    At_End = true;
  }
  const void* Eof_Mark = std::memchr(Buffer.get() + Stop, Dos_End_Of_File, Count);
  if (Eof_Mark != nullptr) {
    size_t Kept =
        static_cast<size_t>(static_cast<const char*>(Eof_Mark) - (Buffer.get() + Stop));
    After_Mark = static_cast<long long>(Count - Kept - 1);
    Count = Kept;
    At_End = true;
  }
  if (At_Start) {
    At_Start = false;
    if (Count >= sizeof Byte_Order_Mark - 1 &&
        std::memcmp(Buffer.get(), Byte_Order_Mark, sizeof Byte_Order_Mark - 1) == 0) {
      Start = sizeof Byte_Order_Mark - 1;
    }
  }
  Saw_Nul = Saw_Nul || std::memchr(Buffer.get() + Stop, '\0', Count) != nullptr;
  Stop += Count;
  std::memset(Buffer.get() + Stop, '\n', Padding);  // never read unset
  return Count > 0;
}

long long Text_Reader::Bytes_After_End_Mark() {
  if (After_Mark >= 0 && File != nullptr) {
    char Rest[4096];
    size_t Count;
    while ((Count = std::fread(Rest, 1, sizeof Rest, File)) > 0) {
      After_Mark += static_cast<long long>(Count);
    }
  }
  return After_Mark;
}

// Whether the Count bytes of the line at hand hold a NUL.
bool Text_Reader::Holds_Nul(size_t Count) const {
  return Saw_Nul && std::memchr(Buffer.get() + Start, '\0', Count) != nullptr;
}

// Finds the end of the line at Start, reading more as needed: its LF, or the end
// of the data for a last line without one. Line, or what ends the reading.
Text_Reader::Result Text_Reader::Find_Line_End(char*& Line_End, bool& Has_Lf) {
  size_t Scanned = 0;  // bytes after Start known to hold no LF
  Has_Lf = true;
  for (;;) {
    Line_End = static_cast<char*>(
        std::memchr(Buffer.get() + Start + Scanned, '\n', Stop - Start - Scanned));
    if (Line_End != nullptr) {
      break;
    }
    Scanned = Stop - Start;
    if (Holds_Nul(Scanned)) {
      return Nul_Byte;  // never gather the rest of a binary file
    }
    if (!Fill()) {
      if (Failed) {
        return Error;
      }
      if (Start == Stop) {
        return End;
      }
      Line_End = Buffer.get() + Stop;
      Has_Lf = false;
      break;
    }
  }
  if (Holds_Nul(static_cast<size_t>(Line_End - (Buffer.get() + Start)))) {
    return Nul_Byte;
  }
  return Line;
}

Text_Reader::Result Text_Reader::Read_Line(std::string_view& Text) {
  char* Line_End = nullptr;
  bool Has_Lf = true;
  Result Found = Find_Line_End(Line_End, Has_Lf);
  if (Found != Line) {
    return Found;
  }
  char* First = Buffer.get() + Start;
  Start = static_cast<size_t>(Line_End - Buffer.get()) + (Has_Lf ? 1 : 0);
  Last_Had_Lf = Has_Lf;
  // Drop every CR in place; most lines hold none, or one just before the LF.
  char* Out = static_cast<char*>(std::memchr(First, '\r', Line_End - First));
  if (Out != nullptr) {
    for (const char* In = Out; In != Line_End; ++In) {
      if (*In != '\r') {
        *Out++ = *In;
      }
    }
    Line_End = Out;
  }
  Text = std::string_view(First, static_cast<size_t>(Line_End - First));
  return Line;
}

Text_Reader::Result Text_Reader::Read_Lines(std::string_view& Lines) {
  char* Line_End = nullptr;
  bool Has_Lf = true;
  Result Found = Find_Line_End(Line_End, Has_Lf);
  if (Found != Line) {
    return Found;
  }
  char* First = Buffer.get() + Start;
  char* Last = Line_End + (Has_Lf ? 1 : 0);
  if (Has_Lf) {
    // Every further line that is whole in the buffer, up to a line with a NUL,
    // which the next call tells of.
    const char* Data_End = Buffer.get() + Stop;
    if (Saw_Nul) {
      const void* Nul = std::memchr(Last, '\0', static_cast<size_t>(Data_End - Last));
      if (Nul != nullptr) {
        Data_End = static_cast<const char*>(Nul);
      }
    }
    for (const char* At = Data_End; At != Last; --At) {
      if (At[-1] == '\n') {
        Last += At - Last;
        break;
      }
    }
  }
  Start = static_cast<size_t>(Last - Buffer.get());
  Last_Had_Lf = Has_Lf;
  Lines = std::string_view(First, static_cast<size_t>(Last - First));
  return Line;
}

// The first byte of the line at Start that is neither a space nor a CR (its LF
// for a blank line), reading more as needed; EOF when the data ends first.
int Text_Reader::Lead_Byte() {
  size_t At = Start;
  for (;;) {
    while (At < Stop && (Buffer[At] == ' ' || Buffer[At] == '\r')) {
      ++At;
    }
    if (At < Stop) {
      return static_cast<unsigned char>(Buffer[At]);
    }
    size_t Offset = At - Start;  // reading more moves the line to the front
    if (!Fill()) {
      return EOF;
    }
    At = Start + Offset;
  }
}

#if defined(__SSE2__)
namespace {

// Whether the line at Line, before Data_End, is plainly not led by One or Other:
// its first byte is none of them and no space, or it is a CR before its LF.
bool Plainly_Led_Otherwise(const char* Line, const char* Data_End, char One,
                           char Other) {
  if (Line == Data_End || *Line == One || *Line == Other || *Line == ' ') {
    return false;
  }
  return *Line != '\r' || (Data_End - Line >= 2 && Line[1] == '\n');
}

}  // namespace
#endif

const char* Text_Reader::Pass_Lines_In_Blocks(const char* Line, const char* Data_End,
                                              char One, char Other,
                                              unsigned long& Passed) {
#if defined(__SSE2__)
  if (!Plainly_Led_Otherwise(Line, Data_End, One, Other)) {
    return Line;
  }
  if (Lead_Table_For[0] != One || Lead_Table_For[1] != Other) {
    for (int Byte = 0; Byte < 256; ++Byte) {
      char Letter = static_cast<char>(Byte);
      May_Lead[Byte] =
          Letter == One || Letter == Other || Letter == ' ' || Letter == '\r';
    }
    Lead_Table_For[0] = One;
    Lead_Table_For[1] = Other;
  }
  unsigned long Count = 0;
  bool Stopped = false;
  // Buffer has bytes to spare after the data, so a line's first byte can be read
  // even where the data ends.
  for (const char* Block = Line; !Stopped && Data_End - Block >= 64; Block += 64) {
    for (uint64_t Mask = Byte_Mask(Block, '\n'); Mask != 0; Mask &= Mask - 1) {
      Line = Block + __builtin_ctzll(Mask) + 1;
      ++Count;
      if (May_Lead[static_cast<unsigned char>(*Line)] &&
          !Plainly_Led_Otherwise(Line, Data_End, One, Other)) {
        Stopped = true;
        break;
      }
    }
  }
  if (Count > 0) {
    Passed += Count;
    Last_Had_Lf = true;
  }
#else
  (void)Data_End, (void)One, (void)Other, (void)Passed;
#endif
  return Line;
}

Text_Reader::Result Text_Reader::Read_Line_Led_By(char One, char Other,
                                                  std::string_view& Text,
                                                  unsigned long& Passed) {
  for (;;) {
    if (!Saw_Nul) {
      Start = static_cast<size_t>(Pass_Lines_In_Blocks(Buffer.get() + Start,
                                                       Buffer.get() + Stop, One, Other,
                                                       Passed) -
                                  Buffer.get());
    }
    // The line at Start, one at a time: reading on where it runs past the buffer.
    int Lead = Lead_Byte();
    if (Lead == EOF || Lead == static_cast<unsigned char>(One) ||
        Lead == static_cast<unsigned char>(Other)) {
      return Read_Line(Text);
    }
    char* Line_End = nullptr;
    bool Has_Lf = true;
    Result Found = Find_Line_End(Line_End, Has_Lf);
    if (Found != Line) {
      return Found;
    }
    Start = static_cast<size_t>(Line_End - Buffer.get()) + (Has_Lf ? 1 : 0);
    Last_Had_Lf = Has_Lf;
    ++Passed;
  }
}
