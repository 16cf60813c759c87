#include "stellapro.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

#include "cartdb.h"
#include "dostext.h"
#include "romimage.h"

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
};

// Key in the spelling of Stella 6.7 and later: as it stands, one of the keys
// above, or else one written anew into Made.
Kept_Key Later_Spelling(std::string_view Key, std::deque<std::string>& Made) {
  constexpr std::string_view Cartridge = "Cartridge.";
  constexpr std::string_view Cart = "Cart.";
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
    Made.emplace_back(Cart);
    return {std::nullopt, Made.back().append(Rest)};
  }
  for (auto [Long, Short] : Console_Keys) {
    if (Key == Long) {
      return {Short, {}};
    }
  }
  const std::optional<Stella_Key> Read = Read_Key_Of(Key);
  return {Read, Read ? std::string_view() : Key};
}

// Where the next Letter is in Bytes from At on, Found where it is not yet
// passed.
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
  for (const auto& [Its_Key, Its_Value] : Others) {
    if (Its_Key == Key) {
      return Its_Value;
    }
  }
  return {};
}

void Stella_Record::Set(std::string_view Key, std::string_view Value) {
  if (std::optional<Stella_Key> Known = Read_Key_Of(Key)) {
    Read[static_cast<size_t>(*Known)] = Value;
    return;
  }
  for (auto& [Its_Key, Its_Value] : Others) {
    if (Its_Key == Key) {
      Its_Value = Value;
      return;
    }
  }
  Others.emplace_back(Key, Value);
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
}

Stella_Reader::Stella_Reader(std::string_view Bytes)
    : Stop(Bytes.size()), At_End(true), Bytes(Bytes) {}

Stella_Reader::Stella_Reader(std::FILE* File) : File(File) {}

// Brings in more whole lines behind those read, keeping only the record at
// hand of those before; false where there are no more. The record's texts
// move with its bytes.
bool Stella_Reader::Read_More() {
  // Room for twice a piece stays below the size from which the C library
  // maps memory of its own for a block, each page of it new to the process.
  constexpr size_t Piece = size_t{32} * 1024;
  while (File != nullptr && !At_End) {
    const size_t Keep = Started ? Record_Start : At;
    const char* Old = Buffer.get();
    const size_t Old_Stop = Stop;
    std::unique_ptr<char[]> Larger;
    if (Room - (Stop - Keep) < Piece) {  // a record longer than all the room
      Room = 2 * (Stop - Keep + Piece);
      Larger.reset(new char[Room]);
    }
    char* Into = Larger ? Larger.get() : Buffer.get();
    if (Stop > Keep) {
      std::memmove(Into, Old + Keep, Stop - Keep);
    }
    // A text in the bytes kept moves with them; one written anew stays.
    auto Move = [&](std::string_view& Text) {
      const std::less<const char*> Before;
      if (!Before(Text.data(), Old) && Before(Text.data(), Old + Old_Stop)) {
        Text = std::string_view(Into + (Text.data() - Old - Keep), Text.size());
      }
    };
    Move(Key);
    for (std::string_view& Value : Building.Read) {
      Move(Value);
    }
    for (auto& [Its_Key, Its_Value] : Building.Others) {
      Move(Its_Key);
      Move(Its_Value);
    }
    if (Larger) {
      Buffer = std::move(Larger);
    }
    Stop -= Keep;
    At -= Keep;
    Record_Start -= Started ? Keep : 0;
    const size_t Count = std::fread(Buffer.get() + Stop, 1, Room - Stop, File);
    Stop += Count;
    if (Count == 0 || std::ferror(File) != 0) {
      At_End = true;
      Failed = std::ferror(File) != 0;
    }
    // Only whole lines are read from, but at the end.
    size_t Whole = Stop;
    while (!At_End && Whole > At && Buffer[Whole - 1] != '\n') {
      --Whole;
    }
    Next_Quote = Next_Lf = Next_Cr = Next_Backslash = 0;
    Bytes = std::string_view(Buffer.get(), Whole);
    if (Whole > At) {
      return true;
    }
  }
  return false;
}

// Reads the string whose opening quote is at At into Text, written anew where
// it holds an escape or a CR, and moves At past its closing quote; false, with
// At at the LF or the end of the bytes, where the line ends first. A string
// never runs past its line: a quote left open would otherwise swallow the
// records after it.
bool Stella_Reader::Read_String(std::string_view& Text) {
  ++At;
  // Most strings are plain up to their closing quote, and stand as they are.
  const size_t Quote = Next_From(Bytes, At, '"', Next_Quote);
  if (Quote != std::string_view::npos && Next_From(Bytes, At, '\n', Next_Lf) > Quote &&
      Next_From(Bytes, At, '\r', Next_Cr) > Quote &&
      Next_From(Bytes, At, '\\', Next_Backslash) > Quote) {
    Text = Bytes.substr(At, Quote - At);
    At = Quote + 1;
    return true;
  }
  std::string& Written = Made.emplace_back();
  Text = {};
  while (At < Bytes.size()) {
    // The plain run up to the next byte with a meaning, taken at once.
    size_t Plain_End = At;
    while (Plain_End < Bytes.size() && Bytes[Plain_End] != '"' &&
           Bytes[Plain_End] != '\\' && Bytes[Plain_End] != '\n' &&
           Bytes[Plain_End] != '\r') {
      ++Plain_End;
    }
    Written.append(Bytes.substr(At, Plain_End - At));
    At = Plain_End;
    if (At == Bytes.size()) {
      break;
    }
    switch (Bytes[At]) {
      case '"':
        ++At;
        Text = Written;
        return true;
      case '\n':
        return false;
      case '\r':
        ++At;
        break;
      default: {  // a backslash: before a quote or a backslash, it stands for it
        size_t After = Bytes.find_first_not_of('\r', At + 1);
        if (After != std::string_view::npos && Bytes[After] != '\n' &&
            (Bytes[After] == '"' || Bytes[After] == '\\')) {
          Written += Bytes[After];
          At = After + 1;
        } else {
          Written += '\\';
          ++At;
        }
      }
    }
  }
  return false;
}

std::string_view Stella_Problem_Words(Stella_Problem::Kind What) {
  switch (What) {
    case Stella_Problem::Cut_Off:
      return "the record has no end (an empty key \"\") before the end of the file, "
             "and is passed over";
    case Stella_Problem::Unclosed_String:
      return "the line ends before the closing quote of a string, and its record is "
             "passed over";
  }
  return {};
}

Stella_Reader::Result Stella_Reader::Next(Stella_Record& Into, Stella_Problem& Met) {
  if (!Started) {
    Made.clear();  // the texts of the record given last, which last until now
  }
  while (At < Bytes.size() || Read_More()) {
    switch (Bytes[At]) {
      case '\n':
        ++Line;
        ++At;
        continue;
      case ';': {
        size_t End = Bytes.find('\n', At);
        At = End == std::string_view::npos ? Bytes.size() : End;
        continue;
      }
      case '"':
        break;
      default:
        ++At;
        continue;
    }
    const unsigned long String_Line = Line;
    const size_t String_Start = At;
    std::string_view String;
    const bool Closed = Read_String(String);
    if (!Started && (!Closed || !String.empty())) {
      Building.Line = String_Line;
      Record_Start = String_Start;
      Started = true;
    }
    if (!Closed) {
      Broken = true;
      Value_Next = false;  // the next line starts with a key, as the file lays them
      Met = {Stella_Problem::Unclosed_String, String_Line};
      return Problem;
    }
    if (Value_Next) {
      if (Key_Read) {
        Building.Read[static_cast<size_t>(*Key_Read)] = String;
      } else {
        Building.Set(Key, String);
      }
      Value_Next = false;
    } else if (!String.empty()) {
      const Kept_Key Kept = Later_Spelling(String, Made);
      Key_Read = Kept.Read;
      Key = Kept.Text;
      Value_Next = true;
    } else if (Started) {
      const bool Kept = !Broken && !Building.Value(Stella_Key::Md5).empty();
      Started = false;
      Broken = false;
      if (Kept) {
        // The record goes out, and Into's room stays for the next one.
        Into.Line = Building.Line;
        std::copy(std::begin(Building.Read), std::end(Building.Read),
                  std::begin(Into.Read));
        std::swap(Into.Others, Building.Others);
        Building.Clear();
        return Record;
      }
      Building.Clear();
    }
  }
  if (Started) {
    Started = false;
    Met = {Stella_Problem::Cut_Off, Building.Line};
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
        auto Keep = [&Texts](std::string_view Text) {
          const size_t Start = Texts.size();
          Texts.append(Text);
          return std::string_view(Texts).substr(Start);
        };
        Stella_Record& Kept = List.Records.emplace_back();
        Kept.Line = Record.Line;
        for (size_t Index = 0; Index < Stella_Key_Count; ++Index) {
          Kept.Read[Index] = Keep(Record.Read[Index]);
        }
        for (const auto& [Key, Value] : Record.Others) {
          const std::string_view Kept_Key = Keep(Key);
          Kept.Others.emplace_back(Kept_Key, Keep(Value));
        }
        break;
      }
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

namespace {

// Why a record cannot hold Value in a field, or in its comment where not
// Into_Field, naming the character; empty when it can.
std::string Unholdable(std::string_view Value, bool Into_Field) {
  const Unfit_Bytes Unfit = Unfit_Bytes_In(Value);
  if (Unfit.Control) {
    for (char Letter : Value) {
      auto Byte = static_cast<unsigned char>(Letter);
      if (Byte < 0x20 || Byte == 0x7F) {
        return "holds " + Control_Byte_Words(Letter) +
               ", which has no place in a line of the database";
      }
    }
  }
  if (Into_Field && Unfit.Semicolon) {
    return "holds a semicolon, which would end its field in the record";
  }
  return {};
}

// The record being made, with the notes of its comment.
class Import_Maker {
 public:
  explicit Import_Maker(Stella_Import& Import) : Import(Import) {}

  // Whether the comment can hold Value, Stella's value of Key; where it cannot,
  // the record is refused.
  bool Can_Tell(std::string_view Key, std::string_view Value) {
    return Can_Hold(Key, Value, false);
  }

  // Puts Value, Stella's value of Key, into field Index, cut to its room with a
  // note; false where the record cannot hold it, which refuses the record.
  bool Put(size_t Index, std::string_view Key, std::string_view Value) {
    if (!Can_Hold(Key, Value, true)) {
      return false;
    }
    const size_t Room = Fields[Index].Size - 1;
    if (Value.size() > Room) {
      Note({Key, " cut to ", std::to_string(Room),
            Room == 1 ? " character" : " characters"});
      Value = Value.substr(0, Room);
    }
    Put_Field(Import.Record, Index, Value);  // it fits now
    return true;
  }

  // Adds to the comment the note made of Pieces.
  void Note(std::initializer_list<std::string_view> Pieces) {
    Import.Comment += "; ";
    for (std::string_view Piece : Pieces) {
      Import.Comment += Piece;
    }
  }

 private:
  bool Can_Hold(std::string_view Key, std::string_view Value, bool Into_Field) {
    std::string Why = Unholdable(Value, Into_Field);
    if (Why.empty()) {
      return true;
    }
    Import.Refused_Key = Key;
    Import.Refused_Value = Value;
    Import.Why = std::move(Why);
    return false;
  }

  Stella_Import& Import;
};

// Whether Value begins with Start, letters a to z in either case.
bool Begins_Ignoring_Case(std::string_view Value, std::string_view Start) {
  return Value.size() >= Start.size() &&
         Equal_Ignoring_Case(Value.substr(0, Start.size()), Start);
}

// Whether Stella is to detect what Value names.
bool Detected(std::string_view Value) {
  return Value.empty() || Equal_Ignoring_Case(Value, "AUTO") ||
         Equal_Ignoring_Case(Value, "AUTO-DETECT");
}

// The type: Stella's, or where Stella detects it, the one read from Image.
bool Put_Type(Import_Maker& Maker, std::string_view Type,
              std::optional<std::string_view> Image) {
  const std::string_view Key = Key_Text(Stella_Key::Type);
  if (!Detected(Type)) {
    if (!Maker.Put(Cartridge_Type, Key, Type)) {
      return false;
    }
    if (!Is_Valid_Value(Cartridge_Type, Type)) {
      Maker.Note(
          {"type \"", Type, "\", which is none of those the property file lists"});
    }
    return true;
  }
  if (!Image) {
    Maker.Note({"Stella detects the type; with no image to read it from, ",
                Fields[Cartridge_Type].Default, " stands"});
    return true;
  }
  Type_Guess Guess = Guess_Type(*Image);
  Maker.Note({"Stella detects the type: ", std::to_string(Image->size()), " bytes",
              Guess.How});
  return Maker.Put(Cartridge_Type, Key, Guess.Type);
}

// A port of the console: the key of its controller, its two paddles' fields
// and the numbers they take, and its joystick's field.
struct Port {
  Stella_Key Key;
  std::string_view Side;  // for the comment
  Field_Index First_Paddle;
  Field_Index Second_Paddle;
  std::string_view Paddle_Numbers;  // of the first and the second
  Field_Index Joystick;
};

// The fields of Port for Stella's Controller: paddles (swapped where
// Swap_Paddles), no joystick, or the joystick it has, which the comment names
// where Stella's controller is one the property file has no key for.
bool Put_Port(Import_Maker& Maker, const Port& Port, std::string_view Controller,
              bool Swap_Paddles) {
  if (!Maker.Can_Tell(Key_Text(Port.Key), Controller)) {
    return false;
  }
  if (Begins_Ignoring_Case(Controller, "PADDLES")) {
    std::string_view First = Port.Paddle_Numbers.substr(Swap_Paddles ? 1 : 0, 1);
    std::string_view Second = Port.Paddle_Numbers.substr(Swap_Paddles ? 0 : 1, 1);
    return Maker.Put(Port.First_Paddle, Key_Text(Port.Key), First) &&
           Maker.Put(Port.Second_Paddle, Key_Text(Port.Key), Second) &&
           Maker.Put(Port.Joystick, Key_Text(Port.Key), "None");
  }
  if (Equal_Ignoring_Case(Controller, "NONE")) {
    return Maker.Put(Port.Joystick, Key_Text(Port.Key), "None");
  }
  if (!Detected(Controller) && !Equal_Ignoring_Case(Controller, "JOYSTICK")) {
    Maker.Note({Port.Side, " controller \"", Controller,
                "\", which the property file has no key for: a joystick stands"});
  }
  return true;
}

}  // namespace

void From_Stella_Record(const Stella_Record& Stella, std::string_view Image_Name,
                        Stella_Import& Import, std::optional<std::string_view> Image) {
  // The defaults, made once: a record mostly names its cartridge itself, and
  // the image is Image_Name.
  static const ConfigDataStruct Defaults = [] {
    ConfigDataStruct Made;
    Init_Default_VCS("", Made);
    return Made;
  }();
  Import.Comment.clear();
  Import.Refused_Key = {};
  Import.Refused_Value.clear();
  Import.Why.clear();
  std::string Unfit = Unfit_For_A_Record(Image_Name);
  if (!Unfit.empty()) {
    Import.Refused_Key = Fields[Cartridge_Image].Key;
    Import.Refused_Value = Image_Name;
    Import.Why = std::move(Unfit);
    return;
  }
  if (Stella.Value(Stella_Key::Name).empty()) {
    // A name a record can hold has a base name short enough for the defaults.
    Init_Default_VCS(std::string(Base_Name(Image_Name)), Import.Record);
  } else {
    Import.Record = Defaults;
  }
  Import_Maker Maker(Import);
  const std::string_view Md5 = Stella.Value(Stella_Key::Md5);
  if (!Maker.Can_Tell(Key_Text(Stella_Key::Md5), Md5)) {
    return;
  }
  Put_Field(Import.Record, Cartridge_Image, Image_Name);  // a name a record can hold
  // Room for the notes of most records, so that the comment is made once.
  Import.Comment.reserve(160);
  Import.Comment.append("# From Stella's list, MD5 ").append(Md5);

  // The values the property file takes as they are.
  constexpr std::pair<Stella_Key, Field_Index> As_They_Are[] = {
      {Stella_Key::Name, Cartridge_Name},
      {Stella_Key::Frame_Rate, Display_FrameRate},
      {Stella_Key::Y_Start, Display_YStart},
      {Stella_Key::Height, Display_Height},
      {Stella_Key::X_Start, Display_XStart},
      {Stella_Key::Width, Display_Width},
      {Stella_Key::Left_Difficulty, Console_LeftDifficulty},
      {Stella_Key::Right_Difficulty, Console_RightDifficulty},
      {Stella_Key::Timer, Timer_Adjustment},
  };
  for (auto [Key, Index] : As_They_Are) {
    std::string_view Value = Stella.Value(Key);
    if (!Value.empty() && !Maker.Put(Index, Key_Text(Key), Value)) {
      return;
    }
  }
  if (!Put_Type(Maker, Stella.Value(Stella_Key::Type), Image)) {
    return;
  }

  std::string_view Television = Stella.Value(Stella_Key::Television);
  if (Equal_Ignoring_Case(Television, "BlackAndWhite") ||
      Equal_Ignoring_Case(Television, "BW")) {
    Television = "Mono";
  } else if (Equal_Ignoring_Case(Television, "Color")) {
    Television = "Color";
  }
  if (!Television.empty() && !Maker.Put(Console_TelevisionType,
                                        Key_Text(Stella_Key::Television), Television)) {
    return;
  }

  std::string_view Format = Stella.Value(Stella_Key::Format);
  if (!Maker.Can_Tell(Key_Text(Stella_Key::Format), Format)) {
    return;
  }
  if (!Detected(Format) && !Equal_Ignoring_Case(Format, "NTSC")) {
    Maker.Note(
        {"display format \"", Format, "\", which the property file cannot hold"});
  }

  // Swapped ports swap the joysticks; a port with paddles or with nothing has
  // none.
  const bool Swap_Ports =
      Equal_Ignoring_Case(Stella.Value(Stella_Key::Swap_Ports), "YES");
  const bool Swap_Paddles =
      Equal_Ignoring_Case(Stella.Value(Stella_Key::Swap_Paddles), "YES");
  if (Swap_Ports) {
    Maker.Put(Controller_Joystick0, Key_Text(Stella_Key::Swap_Ports), "1");
    Maker.Put(Controller_Joystick1, Key_Text(Stella_Key::Swap_Ports), "0");
  }
  const Port Left = {Stella_Key::Left_Controller, "left", Controller_Paddle0,
                     Controller_Paddle1,          "01",   Controller_Joystick0};
  const Port Right = {Stella_Key::Right_Controller, "right", Controller_Paddle2,
                      Controller_Paddle3,           "23",    Controller_Joystick1};
  if (!Put_Port(Maker, Left, Stella.Value(Left.Key), Swap_Paddles)) {
    return;
  }
  Put_Port(Maker, Right, Stella.Value(Right.Key), Swap_Paddles);
}
