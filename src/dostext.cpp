#include "dostext.h"

#include <cerrno>
#include <new>

namespace {
#if defined(ROMFORGE_FUZZING)
constexpr size_t Read_Size = 64;  // small reads put lines across their edges
#else
constexpr size_t Read_Size = size_t{32} * 1024;  // below malloc's own mapping size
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
  if (File == nullptr && errno == ENOMEM) {
    throw std::bad_alloc();  // not the file's fault
  }
  // Room for a line that runs past a read beside what is left of the one
  // before: only a line longer than a read needs more, and only such a line
  // can be too long for the memory available.
  Capacity = 2 * Read_Size;
  Buffer.reset(new char[Capacity]);
  if (File == nullptr) {
    Open_Not_Found = errno == ENOENT;
    Failed = At_End = true;
    return false;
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
    size_t Larger_Capacity = 2 * (Stop + Read_Size);
    std::unique_ptr<char[]> Larger(new (std::nothrow) char[Larger_Capacity]);
    if (Larger == nullptr) {
      Buffer.reset();  // what follows needs a little memory
      Start = Stop = Capacity = 0;
      No_Memory = Failed = At_End = true;
      return false;
    }
    std::memcpy(Larger.get(), Buffer.get(), Stop);
    Buffer = std::move(Larger);
    Capacity = Larger_Capacity;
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
  Note_Lone_Crs(Buffer.get() + Stop, Count);
  Stop += Count;
  return Count > 0;
}

// Notes whether the Count bytes read at Data hold a CR that does not stand just
// before an LF. Until one is read, a line needs no search for CRs: at most the
// byte before its LF is one. One pass over what is read, with no turn that the
// bytes decide, costs less than a search of every line.
void Text_Reader::Note_Lone_Crs(const char* Data, size_t Count) {
  if (Count == 0 || Saw_Lone_Cr) {
    return;
  }
  unsigned char Lone = Cr_Pending && Data[0] != '\n' ? 1 : 0;
  for (size_t Index = 0; Index + 1 < Count; ++Index) {
    Lone |=
        static_cast<unsigned char>((Data[Index] == '\r') & (Data[Index + 1] != '\n'));
  }
  Cr_Pending = Data[Count - 1] == '\r';  // its LF may come with the next read
  Saw_Lone_Cr = Lone != 0;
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

// Drops every CR of the Length bytes at First in place, noting where; how many
// bytes are left.
size_t Text_Reader::Drop_Crs(char* First, size_t Length) {
  char* Out = static_cast<char*>(std::memchr(First, '\r', Length));
  if (Out == nullptr) {
    return Length;
  }
  for (const char* In = Out; In != First + Length; ++In) {
    if (*In != '\r') {
      *Out++ = *In;
    } else {
      Inner_Crs.push_back(static_cast<size_t>(Out - First));
    }
  }
  return static_cast<size_t>(Out - First);
}

// Read_Line for a line that runs past what is buffered, the last line of the
// data, and every line once a NUL byte was read.
Text_Reader::Result Text_Reader::Read_Line_Slowly(std::string_view& Text) {
  // The end of the line at Start, reading more as needed: its LF, or the end of
  // the data for a last line without one.
  size_t Scanned = 0;  // bytes after Start known to hold no LF
  bool Has_Lf = true;
  char* Line_End;
  for (;;) {
    Line_End = static_cast<char*>(
        std::memchr(Buffer.get() + Start + Scanned, '\n', Stop - Start - Scanned));
    if (Line_End != nullptr) {
      break;
    }
    Scanned = Stop - Start;
    if (Saw_Nul && std::memchr(Buffer.get() + Start, '\0', Scanned) != nullptr) {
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
  char* First = Buffer.get() + Start;
  auto Length = static_cast<size_t>(Line_End - First);
  if (Saw_Nul && std::memchr(First, '\0', Length) != nullptr) {
    return Nul_Byte;
  }
  Start += Length + (Has_Lf ? 1 : 0);
  Last_Had_Lf = Has_Lf;
  size_t Kept = Has_Lf && Length > 0 && First[Length - 1] == '\r' ? Length - 1 : Length;
  Inner_Crs.clear();
  Text = std::string_view(First, Drop_Crs(First, Kept));
  return Line;
}

void Dos_Text::Grow(size_t More) {
  Capacity = 2 * (Length + More);
  std::unique_ptr<char[]> Larger(new char[Capacity]);
  std::memcpy(Larger.get(), Buffer.get(), Length);
  Buffer = std::move(Larger);
}
