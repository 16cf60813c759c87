// What the operating system gives romforge: console, the fatal exit, reading the
// database as a DOS text file, writing property files safely, one keystroke.
// Everything above this header is plain logic over these few calls.
#ifndef ROMFORGE_PLATFORM_H_
#define ROMFORGE_PLATFORM_H_

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// Called once at start: puts the process into a state where a signal or a full
// disk can never leave a torn file or a raw terminal behind. Ends the run when a
// closed standard descriptor cannot be held safely.
void Platform_Init();

// Prints to standard output and ends the process with exit status 1.
[[noreturn]] void Fatal(const char* Format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Ends the process. A status of 0 becomes 1 when standard output could not be
// written, so a lost message is never reported as success.
[[noreturn]] void Exit_Program(int Status);

#if defined(ROMFORGE_FUZZING)
// In the fuzzing build the exit returns control to the fuzz target as this
// exception, so that an error message is an answer, not a crash.
struct Program_Exit {
  int Status;
};
#endif

// Reads one keystroke without waiting for Enter, echoed by the terminal; from a
// pipe or file, one byte, not echoed. A key that sends several bytes (an arrow,
// a function key, a character of several bytes) is read whole and returned as 0.
// Standard output is flushed first so the prompt is seen. Returns EOF at end of
// input or on a read error.
int Read_Key();

// How many processors this process may run on (as its affinity allows): at
// least 1.
unsigned Processors_At_Hand();

// The size of the open File when it is a regular file, else 0.
long long Regular_File_Size(std::FILE* File);

// A text file read with the DOS conventions: every CR is dropped wherever it
// stands, and the first 0x1A byte ends the data. A UTF-8 byte order mark at the
// very start is not data. Lines are delivered whole, without their LF, however
// long they are, as far as memory allows.
class Text_Reader {
 public:
  // Nul_Byte: the line holds a NUL byte, told as soon as it is read, so that
  // a binary file is never gathered into one endless line.
  enum Result { Line, End, Error, Nul_Byte };

  Text_Reader() = default;
  Text_Reader(const Text_Reader&) = delete;
  Text_Reader& operator=(const Text_Reader&) = delete;
  ~Text_Reader();

  // False when no file of that name exists. A file that is there but cannot
  // be opened opens, and its first read is an Error.
  bool Open(const char* Name);
  // Reads Size bytes at a time from here on, in place of a few kilobytes: for
  // a reader that does more with each piece than one line at a time does.
  // Before the first read.
  void Read_In_Pieces_Of(size_t Size);
  // On Line, Text holds the line until the next call.
  Result Read_Line(std::string_view& Text);
  // Read_Line, but first passes over every line whose first byte other than a
  // space or a CR is neither One nor Other, adding their count to Passed: a
  // search need not even look at a line that cannot hold what it seeks.
  Result Read_Line_Led_By(char One, char Other, std::string_view& Text,
                          unsigned long& Passed);
  // Read_Line for as many lines as are at hand, CRs and LFs left in: Lines
  // holds whole lines, each ended by its LF but for a last line without one. At
  // least a block of bytes after Lines can be read. For a reader that takes
  // every line apart on its own.
  Result Read_Lines(std::string_view& Lines);
  // After Read_Lines: gives the buffer that holds Lines to the caller, who
  // keeps it, with its capacity, for as long as Lines is needed, and takes
  // Spare (Spare_Capacity bytes and a block more) in its place, for what is
  // left unread and the reads to come; a Spare too small for them is made
  // larger first. A reader that checks lines while more are read so needs no
  // copy of them.
  void Trade_Buffer(std::unique_ptr<char[]>& Spare, size_t& Spare_Capacity);
  // The size of the file when it is a regular one, else 0: a hint of how
  // much is to come.
  long long Size() const { return Regular_File_Size(File); }
  // After an Error: whether it came from a line longer than memory allows.
  bool Out_Of_Memory() const { return No_Memory; }
  // After End: whether the last line delivered ended with its LF.
  bool Last_Line_Ended() const { return Last_Had_Lf; }
  // After End: how many bytes stand after the 0x1A that ended the data, if one
  // did (reading them to count them); -1 when none did.
  long long Bytes_After_End_Mark();

 private:
  bool Fill();
  bool Holds_Nul(size_t Count) const;
  Result Find_Line_End(char*& Line_End, bool& Has_Lf);
  int Lead_Byte();
  const char* Pass_Lines_In_Blocks(const char* Line, const char* Data_End, char One,
                                   char Other, unsigned long& Passed);

  std::FILE* File = nullptr;
  // Not a vector: its zero fill of a buffer that reads will fill anyway cost
  // more than the whole start-up of a single-ROM run.
  std::unique_ptr<char[]> Buffer;
  size_t Piece = 0;     // how much a read asks for
  size_t Capacity = 0;  // a block more is there to spare
  size_t Start = 0;     // first unread byte
  size_t Stop = 0;      // one past the last byte of data in Buffer
  bool At_End = false;
  bool Failed = false;
  bool No_Memory = false;
  bool At_Start = true;
  bool Last_Had_Lf = true;
  long long After_Mark = -1;
  bool Saw_Nul = false;  // until one is read, no line needs to be searched for one
  // Which bytes may lead a line that a search led by the two in Lead_Table_For
  // must look at.
  bool May_Lead[256] = {};
  char Lead_Table_For[2] = {};
};

// Letters a to z in upper case; every other byte as it is. Case is folded for
// these letters only, the same on every system.
inline char Upper_Case(char Letter) {
  return Letter >= 'a' && Letter <= 'z' ? static_cast<char>(Letter - 'a' + 'A')
                                        : Letter;
}

// Whether Left and Right are the same text but for the case of letters a to z.
inline bool Equal_Ignoring_Case(std::string_view Left, std::string_view Right) {
  if (Left.size() != Right.size()) {
    return false;
  }
  for (size_t Index = 0; Index < Left.size(); ++Index) {
    if (Upper_Case(Left[Index]) != Upper_Case(Right[Index])) {
      return false;
    }
  }
  return true;
}

// Whether Name is a directory.
bool Is_Directory(const char* Name);

// The bytes of a DOS text file, built in memory: every line ends in CR LF, on
// every platform. Appending is a plain copy, as a batch run builds thousands.
class Dos_Text {
 public:
  // Appends Text to the line being built.
  void Add(std::string_view Text) {
    if (Capacity - Length < Text.size()) {
      Grow(Text.size());
    }
    std::memcpy(Buffer.get() + Length, Text.data(), Text.size());
    Length += Text.size();
  }
  // Appends Text and ends the line.
  void Add_Line(std::string_view Text) {
    Add(Text);
    Add("\r\n");
  }
  std::string_view Bytes() const { return std::string_view(Buffer.get(), Length); }

 private:
  void Grow(size_t More) {
    Capacity = 2 * (Length + More);
    std::unique_ptr<char[]> Larger(new char[Capacity]);
    std::memcpy(Larger.get(), Buffer.get(), Length);
    Buffer = std::move(Larger);
  }

  size_t Capacity = 4096;  // a property file with the longest values fits
  std::unique_ptr<char[]> Buffer{new char[Capacity]};
  size_t Length = 0;
};

// Whether Letter makes a name a path on this system: a slash or a backslash, and
// on Windows a colon too, which names a drive (C:GAME) or a stream of another
// file (GAME:STREAM) there.
bool Is_Path_Character(char Letter);

// A key for a file's name such that two names are one file on a file system
// that ignores case, as Windows and macOS have them, exactly when their keys are
// equal: a name of valid UTF-8 is folded by the system's own case mapping for
// every letter, any other name for the letters a to z only.
std::string File_Name_Key(std::string_view Name);

enum class Write_Result { Written, Exists, Open_Failed, Write_Failed };

// Both writes below run whole or not at all as far as the run is concerned: a
// signal or console event that would end the run takes effect only after the
// write is done, and a file under construction never outlives the process
// except after a kill that cannot be caught.

// Creates Name exclusively and writes Data into it. Exists when any directory
// entry of that name is there already (a dangling link too); nothing is touched
// then. On Write_Failed the new file has been removed again.
Write_Result Write_New_File(const char* Name, std::string_view Data);

// Replaces the existing entry Name by a new file holding Data: Data goes to a
// temporary file that takes Name's place only once it is written whole, so the
// old file is intact on any failure. A link is replaced, never its target, and
// another hard link to the old file keeps the old text.
Write_Result Replace_File(const char* Name, std::string_view Data);

#endif  // ROMFORGE_PLATFORM_H_
