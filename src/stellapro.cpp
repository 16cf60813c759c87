#include "stellapro.h"

#include <cstring>
#include <utility>

#include "cartdb.h"
#include "dostext.h"
#include "scan.h"

namespace {

// Key in the spelling of Stella 6.7 and later.
std::string Later_Spelling(std::string Key) {
  constexpr std::string_view Cartridge = "Cartridge.";
  constexpr std::pair<std::string_view, std::string_view> Console_Keys[] = {
      {"Console.LeftDifficulty", Stella_Key::Left_Difficulty},
      {"Console.RightDifficulty", Stella_Key::Right_Difficulty},
      {"Console.TelevisionType", Stella_Key::Television},
  };
  if (Key.starts_with(Cartridge)) {
    Key.replace(0, Cartridge.size(), "Cart.");
    return Key;
  }
  for (auto [Long, Short] : Console_Keys) {
    if (Key == Long) {
      return std::string(Short);
    }
  }
  return Key;
}

// Gives Key the value Value in Record, in place of any it had.
void Set_Property(Stella_Record& Record, std::string&& Key, std::string&& Value) {
  for (auto& [Its_Key, Its_Value] : Record.Properties) {
    if (Its_Key == Key) {
      Its_Value = std::move(Value);
      return;
    }
  }
  Record.Properties.emplace_back(std::move(Key), std::move(Value));
}

// Reads the string whose opening quote is at At into Text, and moves At past
// its closing quote; false, with At at the LF or the end of the bytes, where
// the line ends first. A string never runs past its line: a quote left open
// would otherwise swallow the records after it.
bool Read_String(std::string_view Bytes, size_t& At, std::string& Text) {
  Text.clear();
  ++At;
  while (At < Bytes.size()) {
    // The plain run up to the next byte with a meaning, taken at once.
    size_t Stop = Bytes.find_first_of("\"\\\n\r", At);
    if (Stop == std::string_view::npos) {
      Text.append(Bytes.substr(At));
      At = Bytes.size();
      break;
    }
    Text.append(Bytes.substr(At, Stop - At));
    At = Stop;
    switch (Bytes[At]) {
      case '"':
        ++At;
        return true;
      case '\n':
        return false;
      case '\r':
        ++At;
        break;
      default: {  // a backslash: before a quote or a backslash, it stands for it
        size_t Next = Bytes.find_first_not_of('\r', At + 1);
        if (Next != std::string_view::npos && Bytes[Next] != '\n' &&
            (Bytes[Next] == '"' || Bytes[Next] == '\\')) {
          Text += Bytes[Next];
          At = Next + 1;
        } else {
          Text += '\\';
          ++At;
        }
      }
    }
  }
  return false;
}

}  // namespace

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

Stella_List Read_Stella_List(std::string_view Bytes) {
  Stella_List List;
  Stella_Record Record;
  bool Started = false;     // a key of Record has been read
  bool Broken = false;      // Record holds a string left open
  bool Value_Next = false;  // Key waits for its value
  std::string Key;
  std::string Text;
  unsigned long Line = 1;
  size_t At = 0;
  while (At < Bytes.size()) {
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
    const bool Closed = Read_String(Bytes, At, Text);
    if (!Started && (!Closed || !Text.empty())) {
      Record.Line = String_Line;
      Started = true;
    }
    if (!Closed) {
      List.Problems.push_back({Stella_Problem::Unclosed_String, String_Line});
      Broken = true;
      Value_Next = false;  // the next line starts with a key, as the file lays them
    } else if (Value_Next) {
      Set_Property(Record, std::exchange(Key, std::string()), std::move(Text));
      Value_Next = false;
    } else if (!Text.empty()) {
      Key = Later_Spelling(std::move(Text));
      Value_Next = true;
    } else if (Started) {
      if (!Broken && !Record.Value(Stella_Key::Md5).empty()) {
        List.Records.push_back(std::move(Record));
      }
      Record = Stella_Record();
      Started = false;
      Broken = false;
    }
  }
  if (Started) {
    List.Problems.push_back({Stella_Problem::Cut_Off, Record.Line});
  }
  return List;
}

namespace {

// Why a record cannot hold Value in a field, or in its comment where not
// Into_Field; empty when it can.
std::string_view Unholdable(std::string_view Value, bool Into_Field) {
  for (char Letter : Value) {
    auto Byte = static_cast<unsigned char>(Letter);
    if (Byte < 0x20 || Byte == 0x7F) {
      return "holds a control byte, which has no place in a line of the database";
    }
  }
  if (Into_Field && Value.find(';') != std::string_view::npos) {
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
      Note(std::string(Key) + " cut to " + std::to_string(Room) +
           (Room == 1 ? " character" : " characters"));
      Value = Value.substr(0, Room);
    }
    char* Text = Field_Text(Import.Record, Index);
    std::memcpy(Text, Value.data(), Value.size());
    Text[Value.size()] = '\0';
    return true;
  }

  void Note(std::string_view Text) {
    Import.Comment += "; ";
    Import.Comment += Text;
  }

 private:
  bool Can_Hold(std::string_view Key, std::string_view Value, bool Into_Field) {
    std::string_view Why = Unholdable(Value, Into_Field);
    if (!Why.empty()) {
      Import.Refused_Key = Key;
      Import.Refused_Value = Value;
      Import.Why = Why;
    }
    return Why.empty();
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
  const std::string_view Key = Stella_Key::Type;
  if (!Detected(Type)) {
    if (!Maker.Put(Cartridge_Type, Key, Type)) {
      return false;
    }
    if (!Is_Valid_Value(Cartridge_Type, Type)) {
      Maker.Note("type \"" + std::string(Type) +
                 "\", which is none of those the property file lists");
    }
    return true;
  }
  if (!Image) {
    Maker.Note("Stella detects the type; with no image to read it from, " +
               std::string(Fields[Cartridge_Type].Default) + " stands");
    return true;
  }
  Type_Guess Guess = Guess_Type(*Image);
  Maker.Note("Stella detects the type: " + std::to_string(Image->size()) + " bytes" +
             Guess.How);
  return Maker.Put(Cartridge_Type, Key, Guess.Type);
}

// A port of the console: the key of its controller, its two paddles' fields
// and the numbers they take, and its joystick's field.
struct Port {
  std::string_view Key;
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
  if (!Maker.Can_Tell(Port.Key, Controller)) {
    return false;
  }
  if (Begins_Ignoring_Case(Controller, "PADDLES")) {
    std::string_view First = Port.Paddle_Numbers.substr(Swap_Paddles ? 1 : 0, 1);
    std::string_view Second = Port.Paddle_Numbers.substr(Swap_Paddles ? 0 : 1, 1);
    return Maker.Put(Port.First_Paddle, Port.Key, First) &&
           Maker.Put(Port.Second_Paddle, Port.Key, Second) &&
           Maker.Put(Port.Joystick, Port.Key, "None");
  }
  if (Equal_Ignoring_Case(Controller, "NONE")) {
    return Maker.Put(Port.Joystick, Port.Key, "None");
  }
  if (!Detected(Controller) && !Equal_Ignoring_Case(Controller, "JOYSTICK")) {
    Maker.Note(std::string(Port.Side) + " controller \"" + std::string(Controller) +
               "\", which the property file has no key for: a joystick stands");
  }
  return true;
}

}  // namespace

Stella_Import From_Stella_Record(const Stella_Record& Stella,
                                 std::string_view Image_Name,
                                 std::optional<std::string_view> Image) {
  Stella_Import Import;
  Init_Default_VCS(std::string(Base_Name(Image_Name)), Import.Record);
  std::string Unfit = Unfit_For_A_Record(Image_Name);
  if (!Unfit.empty()) {
    Import.Refused_Key = Fields[Cartridge_Image].Key;
    Import.Refused_Value = Image_Name;
    Import.Why = std::move(Unfit);
    return Import;
  }
  Import_Maker Maker(Import);
  const std::string_view Md5 = Stella.Value(Stella_Key::Md5);
  if (!Maker.Can_Tell(Stella_Key::Md5, Md5) ||
      !Maker.Put(Cartridge_Image, Fields[Cartridge_Image].Key, Image_Name)) {
    return Import;
  }
  Import.Comment = "# From Stella's list, MD5 " + std::string(Md5);

  // The values the property file takes as they are.
  constexpr std::pair<std::string_view, Field_Index> As_They_Are[] = {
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
    if (!Value.empty() && !Maker.Put(Index, Key, Value)) {
      return Import;
    }
  }
  if (!Put_Type(Maker, Stella.Value(Stella_Key::Type), Image)) {
    return Import;
  }

  std::string_view Television = Stella.Value(Stella_Key::Television);
  if (Equal_Ignoring_Case(Television, "BlackAndWhite") ||
      Equal_Ignoring_Case(Television, "BW")) {
    Television = "Mono";
  } else if (Equal_Ignoring_Case(Television, "Color")) {
    Television = "Color";
  }
  if (!Television.empty() &&
      !Maker.Put(Console_TelevisionType, Stella_Key::Television, Television)) {
    return Import;
  }

  std::string_view Format = Stella.Value(Stella_Key::Format);
  if (!Maker.Can_Tell(Stella_Key::Format, Format)) {
    return Import;
  }
  if (!Detected(Format) && !Equal_Ignoring_Case(Format, "NTSC")) {
    Maker.Note("display format \"" + std::string(Format) +
               "\", which the property file cannot hold");
  }

  // Swapped ports swap the joysticks; a port with paddles or with nothing has
  // none.
  const bool Swap_Ports =
      Equal_Ignoring_Case(Stella.Value(Stella_Key::Swap_Ports), "YES");
  const bool Swap_Paddles =
      Equal_Ignoring_Case(Stella.Value(Stella_Key::Swap_Paddles), "YES");
  if (Swap_Ports) {
    Maker.Put(Controller_Joystick0, Stella_Key::Swap_Ports, "1");
    Maker.Put(Controller_Joystick1, Stella_Key::Swap_Ports, "0");
  }
  const Port Left = {Stella_Key::Left_Controller, "left", Controller_Paddle0,
                     Controller_Paddle1,          "01",   Controller_Joystick0};
  const Port Right = {Stella_Key::Right_Controller, "right", Controller_Paddle2,
                      Controller_Paddle3,           "23",    Controller_Joystick1};
  if (!Put_Port(Maker, Left, Stella.Value(Left.Key), Swap_Paddles)) {
    return Import;
  }
  Put_Port(Maker, Right, Stella.Value(Right.Key), Swap_Paddles);
  return Import;
}
