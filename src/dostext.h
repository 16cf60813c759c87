// The DOS text rules, romforge's own code on every system so that every build
// reads and writes exactly the same bytes: reading a text file (CRs dropped, the
// 0x1A end mark, the byte order mark, NUL bytes told), writing CR LF line ends,
// and the letters a to z: folding their case, and telling them and the digits.
#ifndef ROMFORGE_DOSTEXT_H_
#define ROMFORGE_DOSTEXT_H_

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

  // False when the file could not be opened; its first read is then an Error.
  bool Open(const char* Name);
  // After a failed Open: whether the system said there is no such file.
  bool Not_Found() const { return Open_Not_Found; }
  // On Line, Text holds the line until the next call.
  Result Read_Line(std::string_view& Text) {
    // Most lines are whole in the buffer, end in LF, and hold no CR but one
    // before it: they take no more than this.
    char* First = Buffer.get() + Start;
    auto* Line_End = static_cast<char*>(std::memchr(First, '\n', Stop - Start));
    if (Line_End == nullptr || Saw_Nul) {
      return Read_Line_Slowly(Text);
    }
    auto Length = static_cast<size_t>(Line_End - First);
    Start += Length + 1;
    Last_Had_Lf = true;
    size_t Kept = Length > 0 && First[Length - 1] == '\r' ? Length - 1 : Length;
    Inner_Crs.clear();
    if (Saw_Lone_Cr) {
      Kept = Drop_Crs(First, Kept);
    }
    Text = std::string_view(First, Kept);
    return Line;
  }
  // Where CRs were dropped from inside the line last delivered (not the one
  // before its LF): for each, how many of the line's bytes come before it. Most
  // lines have none. The check counts its columns in the line as it stands in
  // the file.
  const std::vector<size_t>& Crs_Dropped() const { return Inner_Crs; }
  // After an Error: whether it came from a line longer than memory allows.
  bool Out_Of_Memory() const { return No_Memory; }
  // After End: whether the last line delivered ended with its LF.
  bool Last_Line_Ended() const { return Last_Had_Lf; }
  // After End: how many bytes stand after the 0x1A that ended the data, if one
  // did (reading them to count them); -1 when none did.
  long long Bytes_After_End_Mark();

 private:
  bool Fill();
  Result Read_Line_Slowly(std::string_view& Text);
  void Note_Lone_Crs(const char* Data, size_t Count);
  size_t Drop_Crs(char* First, size_t Length);

  std::FILE* File = nullptr;
  // Not a vector: its zero fill of a buffer that reads will fill anyway cost
  // more than the whole start-up of a single-ROM run.
  std::unique_ptr<char[]> Buffer;
  size_t Capacity = 0;
  size_t Start = 0;  // first unread byte
  size_t Stop = 0;   // one past the last byte of data in Buffer
  bool At_End = false;
  bool Failed = false;
  bool Open_Not_Found = false;
  bool No_Memory = false;
  bool At_Start = true;
  bool Last_Had_Lf = true;
  long long After_Mark = -1;
  bool Saw_Nul = false;      // until one is read, no line needs to be searched for one
  bool Saw_Lone_Cr = false;  // a CR elsewhere than before an LF
  bool Cr_Pending = false;   // the last byte read is a CR
  std::vector<size_t> Inner_Crs;
};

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
  void Grow(size_t More);

  size_t Capacity = 4096;  // a property file with the longest values fits
  std::unique_ptr<char[]> Buffer{new char[Capacity]};
  size_t Length = 0;
};

// Letters a to z in upper case; every other byte as it is. Case is folded for
// these letters only, the same on every system.
inline char Upper_Case(char Letter) {
  return Letter >= 'a' && Letter <= 'z' ? static_cast<char>(Letter - 'a' + 'A')
                                        : Letter;
}

// Whether Letter is a digit or one of the letters a to z, in either case.
inline bool Is_Letter_Or_Digit(char Letter) {
  return (Letter >= '0' && Letter <= '9') ||
         (Upper_Case(Letter) >= 'A' && Upper_Case(Letter) <= 'Z');
}

// Text with its letters a to z in upper case.
inline std::string Upper_Cased(std::string_view Text) {
  std::string Folded(Text);
  for (char& Letter : Folded) {
    Letter = Upper_Case(Letter);
  }
  return Folded;
}

// Text less the spaces at its end.
inline std::string_view Without_Trailing_Spaces(std::string_view Text) {
  size_t Last = Text.find_last_not_of(' ');
  return Text.substr(0, Last == std::string_view::npos ? 0 : Last + 1);
}

// Whether Left and Right are the same text but for the case of letters a to z.
inline bool Equal_Ignoring_Case(std::string_view Left, std::string_view Right) {
  if (Left.size() != Right.size()) {
    return false;
  }
  for (size_t Index = 0; Index < Left.size(); ++Index) {
    // Most letters compared are the same byte, which needs no folding.
    if (Left[Index] != Right[Index] &&
        Upper_Case(Left[Index]) != Upper_Case(Right[Index])) {
      return false;
    }
  }
  return true;
}

#endif  // ROMFORGE_DOSTEXT_H_
