// Stella's properties file, the list in which later Stella releases keep what
// they know of each cartridge, keyed by the MD5 of its image: its keys in both
// spellings, and the reading of its records, from bytes given whole or from a
// file a piece at a time.
#ifndef ROMFORGE_STELLAFILE_H_
#define ROMFORGE_STELLAFILE_H_

#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The keys romforge reads, as a record keeps them once read. Stella 1.x to 6.6
// write "Cartridge.X" and the long console keys, 6.7 and later "Cart.X" and the
// short ones; either spelling is read into the later one.
enum class Stella_Key : size_t {
  Md5,
  Name,
  Type,
  Format,
  Frame_Rate,
  Y_Start,
  Height,
  X_Start,
  Width,
  Left_Difficulty,
  Right_Difficulty,
  Television,
  Swap_Ports,
  Left_Controller,
  Right_Controller,
  Swap_Paddles,
  Timer,
};
constexpr size_t Stella_Key_Count = 17;

// Each key in the later spelling, in the order above.
constexpr std::string_view Stella_Key_Texts[Stella_Key_Count] = {
    "Cart.MD5",          "Cart.Name",
    "Cart.Type",         "Display.Format",
    "Display.FrameRate", "Display.YStart",
    "Display.Height",    "Display.XStart",
    "Display.Width",     "Console.LeftDiff",
    "Console.RightDiff", "Console.TVType",
    "Console.SwapPorts", "Controller.Left",
    "Controller.Right",  "Controller.SwapPaddles",
    "Timer.Adjustment",
};
constexpr std::string_view Key_Text(Stella_Key Key) {
  return Stella_Key_Texts[static_cast<size_t>(Key)];
}

// Which of the keys romforge reads Key is, in the later spelling; nothing for
// any other key.
std::optional<Stella_Key> Read_Key_Of(std::string_view Key);

// One record of the list: its keys in the later spelling, each once, with the
// value it was last given. The texts are those of the list that holds it.
struct Stella_Record {
  unsigned long Line = 0;  // of its first key
  // The values of the keys romforge reads, each in its place: empty where the
  // record gives none.
  std::string_view Read[Stella_Key_Count] = {};
  // Every other key the record gives, with its value.
  std::vector<std::pair<std::string_view, std::string_view>> Others;

  std::string_view Value(Stella_Key Key) const {
    return Read[static_cast<size_t>(Key)];
  }
  // The value of any key; empty where the record gives none.
  std::string_view Value(std::string_view Key) const;
  // Gives Key the value Value, in place of any it had.
  void Set(std::string_view Key, std::string_view Value);
  // How many keys it gives a value.
  size_t Count() const;
  // Empties it, keeping its room.
  void Clear();
};

// What the reader passes over, and where.
struct Stella_Problem {
  enum Kind { Cut_Off, Unclosed_String };
  Kind What;
  unsigned long Line;  // a cut-off record's first line; the line of the string
};

// What a problem is, in words that follow "FILE:LINE: error: ".
std::string_view Stella_Problem_Words(Stella_Problem::Kind What);

// The reading of a properties file, one record after another: each a list of
// "key" "value" strings ended by an empty key "", where \" stands for a quote
// and \\ for a backslash; outside the strings a ; starts a comment that runs to
// the end of the line, and anything else is passed over. CRs count for nothing.
// A record without an MD5 is passed over; so is one cut off by the end of the
// file or holding a string whose line ends before its closing quote, each a
// problem. Prints nothing.
class Stella_Reader {
 public:
  enum Result { Record, Problem, End };

  // Reads the bytes Bytes, all there is of the file.
  explicit Stella_Reader(std::string_view Bytes);
  // Room for twice a piece stays below the size from which the C library
  // maps memory of its own for a block, each page of it new to the process.
  static constexpr size_t Default_Piece = size_t{32} * 1024;

  // Reads the open file File Piece bytes at a time, so that a list of any
  // length takes no more memory than its longest record; the file is the
  // caller's.
  explicit Stella_Reader(std::FILE* File, size_t Piece = Default_Piece);
  Stella_Reader(const Stella_Reader&) = delete;
  Stella_Reader& operator=(const Stella_Reader&) = delete;

  // The next record, into Into, or the next problem, into Met, in the order
  // of their lines. The record's texts last until the next call: they are the
  // reader's bytes, or strings that it wrote anew (those with escapes or CRs,
  // a key in the earlier spelling). Into is best given again each time: it
  // keeps its room for the next record.
  Result Next(Stella_Record& Into, Stella_Problem& Met);
  // After End: whether reading the file failed, so that it ended early.
  bool Read_Failed() const { return Failed; }
  // The line the reading has come to.
  unsigned long Line_Reached() const { return Line; }

 private:
  bool Read_String(std::string_view& Text);
  bool Read_More();

  std::FILE* File = nullptr;  // none where the bytes are given whole
  size_t Piece = Default_Piece;
  std::unique_ptr<char[]> Buffer;
  size_t Room = 0;
  size_t Stop = 0;  // how many bytes the buffer holds
  bool At_End = false;
  bool Failed = false;
  // The bytes read from: the whole lines the buffer holds, as strings and
  // comments end with their line.
  std::string_view Bytes;
  size_t At = 0;
  unsigned long Line = 1;
  // Where the next quote, LF, CR and backslash are, found again only once the
  // reading has passed them: the bytes that make a string other than its
  // plain bytes are few and far between.
  size_t Next_Quote = 0;
  size_t Next_Lf = 0;
  size_t Next_Cr = 0;
  size_t Next_Backslash = 0;
  std::deque<std::string> Made;
  Stella_Record Building;   // the record at hand
  size_t Record_Start = 0;  // where it starts in the buffer
  bool Started = false;     // a key of it has been read
  bool Broken = false;      // it holds a string left open
  bool Value_Next = false;  // Key waits for its value
  // The key that waits: one of those romforge reads, or the text of another.
  std::optional<Stella_Key> Key_Read;
  std::string_view Key;
};

// A whole list, its records' texts its own.
struct Stella_List {
  std::vector<Stella_Record> Records;  // in the file's order
  std::vector<Stella_Problem> Problems;
  std::deque<std::string> Texts;  // of each record, which stay put as more are added
};

// Reads the whole list that Reader reads.
Stella_List Read_Stella_List(Stella_Reader& Reader);
// Reads the whole list whose bytes are Bytes.
Stella_List Read_Stella_List(std::string_view Bytes);

#endif  // ROMFORGE_STELLAFILE_H_
