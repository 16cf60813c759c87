#include "stellafile.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

namespace {

// The cartridge's keys that most records of a list give and romforge does not
// read, in the later spelling: a list of the earlier spelling is read without
// writing them anew.
constexpr std::string_view Other_Cart_Keys[] = {
    "Cart.Manufacturer", "Cart.ModelNo", "Cart.Note", "Cart.Rarity", "Cart.Sound",
};

// The keys romforge reads by their length, each a place in Stella_Key_Texts
// (-1 for none): most keys are told apart by their length, the others by a
// compare or two.
constexpr size_t Longest_Key = 24;
constexpr auto Keys_By_Length = [] {
  std::array<std::array<int, 6>, Longest_Key + 1> By_Length{};
  for (auto& Of_Length : By_Length) {
    Of_Length.fill(-1);
  }
  for (size_t Index = 0; Index < Stella_Key_Count; ++Index) {
    auto& Of_Length = By_Length[Stella_Key_Texts[Index].size()];
    size_t Free = 0;
    while (Of_Length[Free] >= 0) {
      ++Free;
    }
    Of_Length[Free] = static_cast<int>(Index);
  }
  return By_Length;
}();

// A key as a record keeps it: one of the keys romforge reads, or the text of
// any other in the later spelling.
struct Kept_Key {
  std::optional<Stella_Key> Read;
  std::string_view Text;  // where it is none of those
  // Where Text is only the rest of an earlier spelling, which the later one
  // writes after "Cart.".
  bool After_Cart = false;
};

constexpr std::string_view Cart = "Cart.";

// Key in the spelling of Stella 6.7 and later: as it stands, one of the keys
// above, or else the part of it that follows "Cart.".
Kept_Key Later_Spelling(std::string_view Key) {
  constexpr std::string_view Cartridge = "Cartridge.";
  constexpr std::pair<std::string_view, Stella_Key> Console_Keys[] = {
      {"Console.LeftDifficulty", Stella_Key::Left_Difficulty},
      {"Console.RightDifficulty", Stella_Key::Right_Difficulty},
      {"Console.TelevisionType", Stella_Key::Television},
  };
  if (Key.starts_with(Cartridge)) {
    std::string_view Rest = Key.substr(Cartridge.size());
    for (Stella_Key Known : {Stella_Key::Md5, Stella_Key::Name, Stella_Key::Type}) {
      if (Key_Text(Known).substr(Cart.size()) == Rest) {
        return {Known, {}};
      }
    }
    for (std::string_view Known : Other_Cart_Keys) {
      if (Known.size() == Cart.size() + Rest.size() && Known.ends_with(Rest)) {
        return {std::nullopt, Known};
      }
    }
    return {std::nullopt, Rest, true};
  }
  for (auto [Long, Short] : Console_Keys) {
    if (Key == Long) {
      return {Short, {}};
    }
  }
  const std::optional<Stella_Key> Read = Read_Key_Of(Key);
  return {Read, Read ? std::string_view() : Key};
}

// A set of bytes, each looked up at once.
struct Byte_Set {
  bool Has[256] = {};
};

constexpr Byte_Set Set_Of(std::string_view Bytes) {
  Byte_Set Set;
  for (char Byte : Bytes) {
    Set.Has[static_cast<unsigned char>(Byte)] = true;
  }
  return Set;
}

// The bytes with a meaning outside strings and in a comment: those between
// them are passed over.
constexpr Byte_Set Outside_Stops = Set_Of("\"\n;");
constexpr Byte_Set Comment_Stops = Set_Of("\n\r");
// Those of the table's first line.
constexpr Byte_Set Name_Stops = Set_Of("|\n\r_");

// What the table's first line begins with.
constexpr std::string_view Table_Start = "Cart_MD5|";

// Where the first byte of Stops is in Bytes from At on; the end of Bytes where
// none is.
size_t Run_End(std::string_view Bytes, size_t At, const Byte_Set& Stops) {
  while (At < Bytes.size() && !Stops.Has[static_cast<unsigned char>(Bytes[At])]) {
    ++At;
  }
  return At;
}

// Where the next Letter is in Bytes from At on (npos for none), Found where
// it is not yet passed.
size_t Next_From(std::string_view Bytes, size_t At, char Letter, size_t& Found) {
  if (Found < At) {
    Found = Bytes.find(Letter, At);
  }
  return Found;
}

}  // namespace

std::optional<Stella_Key> Read_Key_Of(std::string_view Key) {
  if (Key.size() > Longest_Key) {
    return std::nullopt;
  }
  for (int Index : Keys_By_Length[Key.size()]) {
    if (Index < 0) {
      break;
    }
    if (Stella_Key_Texts[Index] == Key) {
      return static_cast<Stella_Key>(Index);
    }
  }
  return std::nullopt;
}

std::string_view Stella_Record::Value(std::string_view Key) const {
  if (std::optional<Stella_Key> Known = Read_Key_Of(Key)) {
    return Value(*Known);
  }
  const size_t Place = Place_Of(Key);
  return Place < Others.size() ? Others[Place].second : std::string_view();
}

size_t Stella_Record::Place_Of(std::string_view Key) const {
  if (Places.empty()) {
    size_t Place = 0;
    while (Place < Others.size() && Others[Place].first != Key) {
      ++Place;
    }
    return Place;
  }
  auto Found = Places.find(Key);
  return Found == Places.end() ? Others.size() : Found->second;
}

void Stella_Record::Set(std::string_view Key, std::string_view Value) {
  if (std::optional<Stella_Key> Known = Read_Key_Of(Key)) {
    Read[static_cast<size_t>(*Known)] = Value;
  } else {
    Set_Other(Key, Value);
  }
}

void Stella_Record::Set_Other(std::string_view Key, std::string_view Value) {
  const size_t Place = Place_Of(Key);
  if (Place < Others.size()) {
    Others[Place].second = Value;
    return;
  }
  Others.emplace_back(Key, Value);
  if (!Places.empty()) {
    Places.emplace(Key, Place);
  } else if (Others.size() > Few_Keys) {
    Index_Others();
  }
}

void Stella_Record::Index_Others() {
  if (Places.empty() && Others.size() <= Few_Keys) {
    return;
  }
  Places.clear();
  for (size_t Place = 0; Place < Others.size(); ++Place) {
    Places.emplace(Others[Place].first, Place);
  }
}

size_t Stella_Record::Count() const {
  size_t Given = Others.size();
  for (std::string_view Its_Value : Read) {
    Given += Its_Value.empty() ? 0 : 1;
  }
  return Given;
}

void Stella_Record::Clear() {
  std::fill(std::begin(Read), std::end(Read), std::string_view());
  Others.clear();
  if (!Places.empty()) {  // which would otherwise clear its table
    Places.clear();
  }
}

void Stella_Reader::Text_Store::Move_On(size_t More) {
  // Each block is at least twice the one before, so that a record of any size
  // takes few; a block after the one at hand is free, and made larger where it
  // has not the room.
  const size_t Length = Blocks.empty() ? 0 : Used - Begun;
  const size_t Free = Blocks.empty() ? 0 : At_Block + 1;
  const size_t Need = Length + More;
  if (Free == Blocks.size()) {
    Blocks.emplace_back();
  }
  Block& Into = Blocks[Free];
  if (Into.Room < Need) {
    Into.Room = std::max({Need, Free == 0 ? size_t{4096} : 2 * Blocks[Free - 1].Room});
    Into.Bytes.reset(new char[Into.Room]);
  }
  if (Length > 0) {
    std::memcpy(Into.Bytes.get(), Blocks[At_Block].Bytes.get() + Begun, Length);
  }
  At_Block = Free;
  Begun = 0;
  Used = Length;
}

std::string_view Stella_Reader::Text_Store::Take() {
  if (Blocks.empty()) {
    return {};
  }
  const std::string_view Text(Blocks[At_Block].Bytes.get() + Begun, Used - Begun);
  Begun = Used;
  return Text;
}

void Stella_Reader::Text_Store::Empty() {
  At_Block = Used = Begun = 0;
}

Stella_Reader::Stella_Reader(std::string_view Bytes) : At_End(true), Bytes(Bytes) {
  Find_Marks();
}

void Stella_Reader::Find_Marks() {
  Next_Quote = Bytes.find('"', At);
  Next_Backslash = Bytes.find('\\', At);
  Next_Lf = Bytes.find('\n', At);
  Next_Cr = Bytes.find('\r', At);
}

Stella_Reader::Stella_Reader(std::FILE* File, size_t Piece)
    : File(File), Start(std::ftell(File)), Piece(std::max(Piece, size_t{1})) {}

// Reads the next piece of the file in place of the one read; false where
// there is none.
bool Stella_Reader::Read_More(Stella_Record& Into) {
  if (File == nullptr || At_End) {
    return false;
  }
  if (!Buffer) {
    Buffer.reset(new char[Piece]);
  }
  if (Started && !Broken && !Copying) {
    Keep_Texts(Into);
  }
  Passed += Bytes.size();
  const size_t Count = std::fread(Buffer.get(), 1, Piece, File);
  Failed = std::ferror(File) != 0;
  At_End = Count == 0 || Failed;
  Bytes = std::string_view(Buffer.get(), Count);
  At = 0;
  Find_Marks();
  return Count > 0;
}

// Copies into Texts the texts of the record at hand, Into, that are bytes of
// the piece, before the next piece is read over them: from then on, the
// record's strings are copied as they are read.
void Stella_Reader::Keep_Texts(Stella_Record& Into) {
  // The string being read, which Texts holds already, goes on after them.
  const std::string_view Partial = Texts.Take();
  const char* const First = Bytes.data();
  const char* const Stop = First + Bytes.size();
  auto Copy_Out = [&](std::string_view& Text) {
    const std::less<const char*> Before;
    if (!Before(Text.data(), First) && Before(Text.data(), Stop)) {
      Texts.Add(Text);
      Text = Texts.Take();
    }
  };
  Copy_Out(Key);
  for (std::string_view& Value : Into.Read) {
    Copy_Out(Value);
  }
  for (auto& [Its_Key, Its_Value] : Into.Others) {
    Copy_Out(Its_Key);
    Copy_Out(Its_Value);
  }
  Into.Index_Others();
  Copying = true;
  Texts.Add(Partial);
}

bool Stella_Reader::Read_From(unsigned long long Offset, unsigned long From_Line) {
  if (State == Within::Form || State == Within::Names) {
    return false;
  }
  if (File == nullptr) {
    if (Offset > Bytes.size()) {
      return false;
    }
    At = Offset;
    Find_Marks();
  } else {
    if (Start < 0 || Offset > static_cast<unsigned long long>(LONG_MAX - Start) ||
        std::fseek(File, Start + static_cast<long>(Offset), SEEK_SET) != 0) {
      return false;
    }
    Bytes = {};
    At = 0;
    Passed = Offset;
    At_End = Failed = false;
  }
  Line = From_Line;
  State = Columns.empty() ? Within::Outside : Within::Row;
  Texts.Empty();
  Started = Broken = Value_Next = false;
  return true;
}

std::string Stella_Problem_Words(const Stella_Problem& Problem) {
  switch (Problem.What) {
    case Stella_Problem::Cut_Off:
      return "the record has no end (an empty key \"\") before the end of the file, "
             "and is passed over";
    case Stella_Problem::Unclosed_String:
      return "the line ends before the closing quote of a string, and its record is "
             "passed over";
    case Stella_Problem::Wrong_Count:
      return "the line has " + std::to_string(Problem.Values) +
             (Problem.Values == 1 ? " value" : " values") +
             " where the first line names " + std::to_string(Problem.Columns) +
             ", and is passed over";
  }
  return {};
}

// Reads the first line's start, as far as it tells the form: the table's
// "Cart_MD5|", CRs aside, or else a properties file, whose reading goes on at
// the byte that differs (those before it mean nothing outside a string).
void Stella_Reader::Read_Form() {
  if (Bytes[At] == '\r') {
    ++At;
  } else if (Bytes[At] != Table_Start[Form_Matched]) {
    State = Within::Outside;
  } else {
    ++At;
    if (++Form_Matched == Table_Start.size()) {
      Columns.push_back({Stella_Key::Md5, {}});
      State = Within::Names;
    }
  }
}

// Reads the table's first line on, one name after another.
void Stella_Reader::Read_Names() {
  const size_t End = Run_End(Bytes, At, Name_Stops);
  Names.Add(Bytes.substr(At, End - At));
  At = End;
  if (At == Bytes.size()) {
    return;
  }
  switch (Bytes[At++]) {
    case '_':
      Names.Add(Name_Dotted ? "_" : ".");
      Name_Dotted = true;
      break;
    case '|':
      Name_Ended();
      break;
    case '\n':
      Name_Ended();
      ++Line;
      State = Within::Row;
      break;
    default:  // a CR
      break;
  }
}

// The name at hand is a column's, in the later spelling.
void Stella_Reader::Name_Ended() {
  const Kept_Key Kept = Later_Spelling(Names.Take());
  std::string_view Its_Key = Kept.Text;
  if (Kept.After_Cart) {
    Names.Add(Cart);
    Names.Add(Kept.Text);
    Its_Key = Names.Take();
  }
  size_t Other = 0;
  if (!Kept.Read && !Its_Key.empty()) {
    while (Other < Row_Others.size() && Row_Others[Other].first != Its_Key) {
      ++Other;
    }
    if (Other == Row_Others.size()) {
      Row_Others.emplace_back(Its_Key, std::string_view());
    }
  }
  Columns.push_back({Kept.Read, Its_Key, Other});
  Name_Dotted = false;
}

// Reads a line of the table on: a record, a problem, or nothing yet.
std::optional<Stella_Reader::Result> Stella_Reader::Read_Row(Stella_Record& Into,
                                                             Stella_Problem& Met) {
  if (!Started) {
    if (Bytes[At] == '\n' || Bytes[At] == '\r') {
      Line += Bytes[At++] == '\n' ? 1 : 0;
      return std::nullopt;  // a line of nothing is passed over
    }
    Lay_Out_Row(Into);
    Into.Line = Line;
    Into.Offset = Passed + At;
    Texts.Empty();
    Values = 0;
    Started = true;
    Copying = false;
  }
  // The values up to the line's end, a CR or the piece's end, each a run up
  // to the next |: a value that is one run of the piece is taken where it lies.
  const size_t Stop = std::min({Next_From(Bytes, At, '\n', Next_Lf),
                                Next_From(Bytes, At, '\r', Next_Cr), Bytes.size()});
  const char* const Data = Bytes.data();
  for (size_t Here = At;;) {
    const char* const Bar =
        static_cast<const char*>(std::memchr(Data + Here, '|', Stop - Here));
    const size_t End = Bar == nullptr ? Stop : static_cast<size_t>(Bar - Data);
    const std::string_view Run(Data + Here, End - Here);
    if (End == Bytes.size() || Data[End] == '\r') {  // which the value is read without
      Texts.Add(Run);
      At = End + (End < Bytes.size() ? 1 : 0);
      return std::nullopt;
    }
    Here = End + 1;
    Value_Ended(Into, Run);
    if (Data[End] == '\n') {
      At = Here;
      ++Line;
      return Row_Ended(Into, Met);
    }
  }
}

// Makes Into the record of a line of the table, no key yet given a value: its
// other keys are those of the columns, as it holds them where it was the
// record of the line before.
void Stella_Reader::Lay_Out_Row(Stella_Record& Into) const {
  auto Same_Key = [](const auto& Given, const auto& Column) {
    return Given.first.data() == Column.first.data() &&
           Given.first.size() == Column.first.size();
  };
  if (std::equal(Into.Others.begin(), Into.Others.end(), Row_Others.begin(),
                 Row_Others.end(), Same_Key)) {
    std::fill(std::begin(Into.Read), std::end(Into.Read), std::string_view());
    for (auto& Other : Into.Others) {
      Other.second = {};
    }
    return;
  }
  Into.Clear();
  Into.Others = Row_Others;
  Into.Index_Others();
}

// The value at hand, whose last run is Run, is its column's key's.
void Stella_Reader::Value_Ended(Stella_Record& Into, std::string_view Run) {
  std::string_view Value = Run;
  if (Copying || Texts.Holding()) {
    Texts.Add(Run);
    Value = Texts.Take();
  }
  if (Values < Columns.size()) {
    const Column& Its = Columns[Values];
    if (Its.Read) {
      Into.Read[static_cast<size_t>(*Its.Read)] = Value;
    } else if (!Its.Key.empty()) {
      Into.Others[Its.Other].second = Value;
    }
  }
  ++Values;
}

// The line at hand of the table has ended: its record, a problem, or nothing
// where it is passed over.
std::optional<Stella_Reader::Result> Stella_Reader::Row_Ended(const Stella_Record& Into,
                                                              Stella_Problem& Met) {
  Started = false;
  if (Values != Columns.size()) {
    Met = {Stella_Problem::Wrong_Count, Into.Line, Values, Columns.size()};
    return Problem;
  }
  return Into.Value(Stella_Key::Md5).empty() ? Without_Md5 : Record;
}

// Takes String, a string closed by its quote, into the record at hand, Into:
// a key, the value of the key before it, or the empty key that ends the
// record. The record, where that gives it.
std::optional<Stella_Reader::Result> Stella_Reader::String_Ended(
    std::string_view String, Stella_Record& Into) {
  if (!Started && !String.empty()) {
    Into.Clear();
    Into.Line = Record_Line = String_Line;
    Into.Offset = String_Offset;
    Started = true;
    Copying = false;
  }
  if (Value_Next) {
    if (Broken) {
      // Its record is passed over.
    } else if (Key_Read) {
      Into.Read[static_cast<size_t>(*Key_Read)] = String;
    } else {
      Into.Set_Other(Key, String);
    }
    Value_Next = false;
    return std::nullopt;
  }
  if (!String.empty()) {
    const Kept_Key Kept = Later_Spelling(String);
    Key_Read = Kept.Read;
    Key = Kept.Text;
    if (Kept.After_Cart) {
      Texts.Add(Cart);
      Texts.Add(Kept.Text);
      Key = Texts.Take();
    }
    Value_Next = true;
    return std::nullopt;
  }
  if (!Started) {
    return std::nullopt;  // an empty key between records ends nothing
  }
  Started = false;
  if (Broken) {  // told as a problem already
    Broken = false;
    Texts.Empty();
    return std::nullopt;
  }
  return Into.Value(Stella_Key::Md5).empty() ? Without_Md5 : Record;
}

// The string at hand is left open by the end of its line or of the file: its
// record is passed over, a problem at the string's line.
void Stella_Reader::Left_Open(Stella_Problem& Met) {
  State = Within::Outside;
  if (!Started) {
    Record_Line = String_Line;
    Started = true;
  }
  Met = {Stella_Problem::Unclosed_String, String_Line, 0, 0, Broken};
  Broken = true;
  Value_Next = false;  // the next line starts with a key, as the file lays them
  Texts.Empty();       // what it has read of the record is not given
}

Stella_Reader::Result Stella_Reader::Next(Stella_Record& Into, Stella_Problem& Met) {
  if (!Started) {
    Texts.Empty();  // the texts of the record given last, which last until now
  }
  while (At < Bytes.size() || Read_More(Into)) {
    switch (State) {
      case Within::Form:
        Read_Form();
        break;
      case Within::Names:
        Read_Names();
        break;
      case Within::Row:
        if (const std::optional<Result> Got = Read_Row(Into, Met)) {
          return *Got;
        }
        break;
      case Within::Outside:
        At = Run_End(Bytes, At, Outside_Stops);
        if (At == Bytes.size()) {
          break;
        }
        switch (Bytes[At++]) {
          case '\n':
            ++Line;
            break;
          case ';':
            State = Within::Comment;
            break;
          default: {  // a quote
            String_Line = Line;
            String_Offset = Passed + At - 1;
            // Most strings are plain up to their closing quote, and are taken
            // at once.
            const size_t Quote = Next_From(Bytes, At, '"', Next_Quote);
            if (Quote < Next_From(Bytes, At, '\\', Next_Backslash) &&
                Quote < Next_From(Bytes, At, '\n', Next_Lf) &&
                Quote < Next_From(Bytes, At, '\r', Next_Cr)) {
              std::string_view String = Bytes.substr(At, Quote - At);
              if (Copying) {
                Texts.Add(String);
                String = Texts.Take();
              }
              At = Quote + 1;
              if (const std::optional<Result> Got = String_Ended(String, Into)) {
                return *Got;
              }
            } else {
              State = Within::String;
            }
          }
        }
        break;
      case Within::Comment:
        // It ends at the line's end, which is read outside it.
        At = Run_End(Bytes, At, Comment_Stops);
        State = At < Bytes.size() ? Within::Outside : Within::Comment;
        break;
      case Within::String: {
        // The plain run up to the next byte with a meaning, taken at once.
        const size_t Plain_End =
            std::min({Next_From(Bytes, At, '"', Next_Quote),
                      Next_From(Bytes, At, '\\', Next_Backslash),
                      Next_From(Bytes, At, '\n', Next_Lf),
                      Next_From(Bytes, At, '\r', Next_Cr), Bytes.size()});
        Texts.Add(Bytes.substr(At, Plain_End - At));
        At = Plain_End;
        if (At == Bytes.size()) {
          break;
        }
        switch (Bytes[At++]) {
          case '"':
            State = Within::Outside;
            if (const std::optional<Result> Got = String_Ended(Texts.Take(), Into)) {
              return *Got;
            }
            break;
          case '\n':  // read outside the string
            --At;
            Left_Open(Met);
            return Problem;
          case '\r':
            break;
          default:  // a backslash
            State = Within::Escape;
        }
        break;
      }
      case Within::Escape:
        // Before a quote or a backslash, CRs between, a backslash stands for
        // it; before anything else, for itself.
        if (Bytes[At] == '\r') {
          ++At;
        } else if (Bytes[At] == '"' || Bytes[At] == '\\') {
          Texts.Add(Bytes.substr(At++, 1));
          State = Within::String;
        } else {
          Texts.Add("\\");
          State = Within::String;
        }
        break;
    }
  }
  if (State == Within::Row && Started) {
    Value_Ended(Into, {});  // the last line, without its line end
    if (const std::optional<Result> Got = Row_Ended(Into, Met)) {
      return *Got;
    }
  }
  if (State == Within::String || State == Within::Escape) {
    Left_Open(Met);  // and its record is then cut off
    return Problem;
  }
  if (Started) {
    Met = {Stella_Problem::Cut_Off, Record_Line, 0, 0, Broken};
    Started = false;
    Broken = false;
    return Problem;
  }
  return End;
}

Stella_List Read_Stella_List(Stella_Reader& Reader) {
  Stella_List List;
  Stella_Record Record;
  Stella_Problem Problem{};
  for (;;) {
    switch (Reader.Next(Record, Problem)) {
      case Stella_Reader::Record: {
        // Its texts, end to end in one string of their own.
        size_t Size = 0;
        for (std::string_view Value : Record.Read) {
          Size += Value.size();
        }
        for (const auto& [Key, Value] : Record.Others) {
          Size += Key.size() + Value.size();
        }
        std::string& Texts = List.Texts.emplace_back();
        Texts.reserve(Size);
        auto Append_Text = [&Texts](std::string_view Text) {
          const size_t Start = Texts.size();
          Texts.append(Text);
          return std::string_view(Texts).substr(Start);
        };
        Stella_Record& Kept = List.Records.emplace_back();
        Kept.Line = Record.Line;
        Kept.Offset = Record.Offset;
        for (size_t Index = 0; Index < Stella_Key_Count; ++Index) {
          Kept.Read[Index] = Append_Text(Record.Read[Index]);
        }
        for (const auto& [Key, Value] : Record.Others) {
          const std::string_view Its_Key = Append_Text(Key);
          Kept.Set(Its_Key, Append_Text(Value));
        }
        break;
      }
      case Stella_Reader::Without_Md5:
        break;
      case Stella_Reader::Problem:
        List.Problems.push_back(Problem);
        break;
      case Stella_Reader::End:
        return List;
    }
  }
}

Stella_List Read_Stella_List(std::string_view Bytes) {
  Stella_Reader Reader(Bytes);
  return Read_Stella_List(Reader);
}
