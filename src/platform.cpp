// The parts of the platform layer that are the same on every system: the fatal
// exit and the DOS text conventions, which romforge keeps as its own code so that
// every build reads and writes exactly the same bytes.
#include "platform.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

void Fatal(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): clang 14 misreads va_start
  std::vfprintf(stdout, Format, Args);
  va_end(Args);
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
constexpr size_t Read_Size = size_t{64} * 1024;  // below malloc's own mapping size
#endif
constexpr char Dos_End_Of_File = 0x1A;
constexpr char Byte_Order_Mark[] = "\xEF\xBB\xBF";  // as some editors save UTF-8
}  // namespace

Text_Reader::~Text_Reader() {
  if (File != nullptr) {
    std::fclose(File);
  }
}

bool Text_Reader::Open(const char* Name) {
  File = std::fopen(Name, "rb");
  Buffer.reset(new char[Read_Size]);
  Capacity = Read_Size;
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
  if (Capacity - Stop < Read_Size) {
    // A line longer than all that is buffered: room for twice as much.
    std::unique_ptr<char[]> Larger(new (std::nothrow) char[2 * (Stop + Read_Size)]);
    if (Larger == nullptr) {
      Buffer.reset();  // what follows needs a little memory
      Start = Stop = Capacity = 0;
      No_Memory = Failed = At_End = true;
      return false;
    }
    std::memcpy(Larger.get(), Buffer.get(), Stop);
    Buffer = std::move(Larger);
    Capacity = 2 * (Stop + Read_Size);
  }
  size_t Count = std::fread(Buffer.get() + Stop, 1, Read_Size, File);
  if (Count < Read_Size) {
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

Text_Reader::Result Text_Reader::Read_Line(std::string_view& Text) {
  size_t Scanned = 0;  // bytes after Start known to hold no LF
  char* Line_End = nullptr;
  bool Has_Lf = true;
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
      Line_End = Buffer.get() + Stop;  // a last line without its LF
      Has_Lf = false;
      break;
    }
  }
  char* First = Buffer.get() + Start;
  if (Holds_Nul(static_cast<size_t>(Line_End - First))) {
    return Nul_Byte;
  }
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
