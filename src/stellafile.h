// Stella's properties file, the list in which later Stella releases keep what
// they know of each cartridge, keyed by the MD5 of its image: its keys in both
// spellings, and the reading of its records, from bytes given whole or from a
// file a piece at a time.
#ifndef ROMFORGE_STELLAFILE_H_
#define ROMFORGE_STELLAFILE_H_

#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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
  unsigned long Line = 0;  // of its first key, or its line of the table
  // Where the record starts in the list, at its first key's opening quote or
  // its line of the table, so that a reader can read it again from there.
  unsigned long long Offset = 0;
  // The values of the keys romforge reads, each in its place: empty where the
  // record gives none.
  std::string_view Read[Stella_Key_Count] = {};
  // Every other key the record gives, with its value, in the order of their
  // first values; changed by Set and Clear only.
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

 private:
  friend class Stella_Reader;

  // Where Key stands in Others; Others.size() where it is not there.
  size_t Place_Of(std::string_view Key) const;
  // Set, for a Key that is none of those romforge reads.
  void Set_Other(std::string_view Key, std::string_view Value);
  // Makes Places anew where it is wanted, its keys those of Others.
  void Index_Others();

  // Most records give a few keys romforge does not read: looking at each is
  // quicker than a table that takes memory for each key.
  static constexpr size_t Few_Keys = 16;
  // Where each key of Others stands in it, made once it holds more than a few,
  // so that a record of any number of keys finds one at once.
  std::unordered_map<std::string_view, size_t> Places;
};

// What the reader passes over, and where.
struct Stella_Problem {
  enum Kind { Cut_Off, Unclosed_String, Wrong_Count };
  Kind What;
  // A cut-off record's first line; the line of the string; the table's line.
  unsigned long Line;
  // For Wrong_Count: how many values the line has, and how many columns the
  // first line names.
  size_t Values = 0;
  size_t Columns = 0;
  // Of a record that an earlier problem was of: a record with a string left
  // open can have more, so that counting the records passed over counts the
  // problems without it.
  bool Same_Record = false;
};

// What Problem is, in words that follow "FILE:LINE: error: ".
std::string Stella_Problem_Words(const Stella_Problem& Problem);

// The reading of a list, one record after another, in either of its forms;
// the first line tells which.
// - Stella's table, as "stella -listrominfo" prints it: a first line of
//   column names beginning "Cart_MD5|", each a key with its first _ read as a
//   dot, then a line for each record, its values separated by | in the order
//   of the names. CRs count for nothing, and an empty line is passed over; a
//   line with another count of values is a problem, and is passed over.
// - A properties file: each record a list of "key" "value" strings ended by
//   an empty key "", where \" stands for a quote and \\ for a backslash;
//   outside the strings a ; starts a comment that runs to the end of the line
//   (an LF or a CR), and anything else is passed over. CRs count for nothing.
//   A record cut off by the end of the file or holding a string whose line
//   ends before its closing quote is a problem, and is passed over.
// A record without an MD5 is given as such, for no image can be found by
// it. The reader holds no more than the strings of the record at hand, the
// first line's names and the piece of the file it reads: whatever lies outside
// the strings is passed over as it is read. Prints nothing.
class Stella_Reader {
 public:
  // Without_Md5 is a record that gives no MD5, its texts given as a record's.
  enum Result { Record, Without_Md5, Problem, End };

  // A piece that stays below the size from which the C library maps memory of
  // its own for a block, each page of it new to the process.
  static constexpr size_t Default_Piece = size_t{32} * 1024;

  // Reads the bytes Bytes, all there is of the file.
  explicit Stella_Reader(std::string_view Bytes);
  // Reads the open file File Piece bytes at a time; the file is the caller's.
  explicit Stella_Reader(std::FILE* File, size_t Piece = Default_Piece);
  Stella_Reader(const Stella_Reader&) = delete;
  Stella_Reader& operator=(const Stella_Reader&) = delete;

  // The next record, into Into, or the next problem, into Met, in the order
  // of their lines. The record's texts are the reader's and last until the
  // next call. Into is best given again each time: it keeps its room for the
  // next record.
  Result Next(Stella_Record& Into, Stella_Problem& Met);
  // After End: whether reading the file failed, so that it ended early.
  bool Read_Failed() const { return Failed; }
  // The line the reading has come to.
  unsigned long Line_Reached() const { return Line; }
  // Reads on from Offset, where a record given before starts, counting its
  // line as Line: the next record is that one again. False, with nothing
  // changed, where the file cannot be read from there (standard input, say)
  // or the first line has not yet told the list's form.
  bool Read_From(unsigned long long Offset, unsigned long Line);
  // Whether the reading can go back to where a record stands, as a file on a
  // disk can, and a pipe cannot.
  bool Can_Read_Again() const { return File == nullptr || Start >= 0; }

 private:
  // Texts laid end to end in blocks that never move, so that each stays where
  // it was made until the store is emptied; the room stays for the next ones.
  class Text_Store {
   public:
    // Adds More to the text at hand: the first bytes after Take or Empty
    // begin one.
    void Add(std::string_view More) {
      if (Blocks.empty() || Blocks[At_Block].Room - Used < More.size()) {
        Move_On(More.size());
      }
      if (!More.empty()) {
        std::memcpy(Blocks[At_Block].Bytes.get() + Used, More.data(), More.size());
        Used += More.size();
      }
    }
    // The text at hand, ended: it stays put until Empty.
    std::string_view Take();
    // Whether a text is at hand: bytes added since Take or Empty.
    bool Holding() const { return !Blocks.empty() && Used > Begun; }
    // Forgets every text.
    void Empty();

   private:
    // Moves the text at hand into the next block, with room for More bytes
    // after it.
    void Move_On(size_t More);

    struct Block {
      std::unique_ptr<char[]> Bytes;
      size_t Room = 0;
    };
    std::vector<Block> Blocks;
    size_t At_Block = 0;  // the block the text at hand is in
    size_t Used = 0;      // of that block
    size_t Begun = 0;     // where the text at hand starts in it
  };

  // Where the reading is between two bytes: the first line's start, which
  // tells the form; the table's first line and its other lines; outside the
  // strings of a properties file, in a comment, in a string, and after a
  // backslash in one.
  enum class Within { Form, Names, Row, Outside, Comment, String, Escape };

  // A column of the table: the key its values are given.
  struct Column {
    std::optional<Stella_Key> Read;  // one of those romforge reads
    std::string_view Key;            // or another; empty for none
    size_t Other = 0;                // where that other key stands in Others
  };

  bool Read_More(Stella_Record& Into);
  void Keep_Texts(Stella_Record& Into);
  // Finds the marks below from At on.
  void Find_Marks();
  std::optional<Result> String_Ended(std::string_view String, Stella_Record& Into);
  void Left_Open(Stella_Problem& Met);
  void Read_Form();
  void Read_Names();
  void Name_Ended();
  std::optional<Result> Read_Row(Stella_Record& Into, Stella_Problem& Met);
  void Lay_Out_Row(Stella_Record& Into) const;
  void Value_Ended(Stella_Record& Into, std::string_view Run);
  std::optional<Result> Row_Ended(const Stella_Record& Into, Stella_Problem& Met);

  std::FILE* File = nullptr;  // none where the bytes are given whole
  // Where the reading of File started, from which each offset counts; -1 where
  // it cannot be told, as on a pipe.
  long Start = 0;
  size_t Piece = Default_Piece;
  std::unique_ptr<char[]> Buffer;  // the piece read
  bool At_End = false;
  bool Failed = false;
  std::string_view Bytes;  // the piece read, or all the bytes given whole
  size_t At = 0;
  unsigned long long Passed = 0;  // the bytes of the file before Bytes
  unsigned long Line = 1;
  // Where the next quote, backslash, LF and CR are in Bytes (npos for none),
  // found again only once the reading has passed them: the bytes that end a
  // plain run of a string are few and far between.
  size_t Next_Quote = 0;
  size_t Next_Backslash = 0;
  size_t Next_Lf = 0;
  size_t Next_Cr = 0;
  Within State = Within::Form;
  size_t Form_Matched = 0;  // of the first line's "Cart_MD5|", at its start
  // The table's columns, with the texts of their keys and the name at hand.
  std::vector<Column> Columns;
  // The other keys of the columns, each once, in the order of the columns,
  // their values empty: every line gives each a value, so that each record of
  // the table holds them so, and a record laid out so once is laid out for
  // the next.
  std::vector<std::pair<std::string_view, std::string_view>> Row_Others;
  Text_Store Names;
  bool Name_Dotted = false;  // its first _ is read
  size_t Values = 0;         // of the line at hand
  // The string at hand: its line and where it starts in the file.
  unsigned long String_Line = 0;
  unsigned long long String_Offset = 0;
  // The record at hand, read into the caller's: a record is read whole within
  // one call, or passed over.
  Text_Store Texts;  // its strings that are not bytes of the piece
  unsigned long Record_Line = 0;
  bool Started = false;  // a key of it, or a byte of its line, has been read
  bool Broken = false;   // it holds a string left open
  // Its strings are copied as they are read, as it runs on past a piece:
  // until then, they are bytes of the piece.
  bool Copying = false;
  bool Value_Next = false;  // Key waits for its value
  // The key that waits: one of those romforge reads, or the text of another.
  std::optional<Stella_Key> Key_Read;
  std::string_view Key;
};

// A whole list, its records' texts its own.
struct Stella_List {
  std::vector<Stella_Record> Records;  // that give an MD5, in the file's order
  std::vector<Stella_Problem> Problems;
  std::deque<std::string> Texts;  // of each record, which stay put as more are added
};

// Reads the whole list that Reader reads.
Stella_List Read_Stella_List(Stella_Reader& Reader);
// Reads the whole list whose bytes are Bytes.
Stella_List Read_Stella_List(std::string_view Bytes);

#endif  // ROMFORGE_STELLAFILE_H_
