#include "stellarecord.h"

#include <cstring>
#include <initializer_list>
#include <utility>

#include "cartdb.h"
#include "dostext.h"
#include "names.h"
#include "romimage.h"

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

// Value, Stella's for field Index, as the property file spells it: Stella
// upper-cases the values of the keys it knows as it loads a record, so a value
// that is one of the field's choices in any case is that choice; and Stella's
// FA (CBS RAM Plus, 12 KiB) is the property file's FASC.
std::string_view Spelled_For(size_t Index, std::string_view Value) {
  if (Index == Cartridge_Type && Equal_Ignoring_Case(Value, "FA")) {
    return "FASC";
  }
  for (std::string_view Choice : Fields[Index].Choices) {
    if (Equal_Ignoring_Case(Value, Choice)) {
      return Choice;
    }
  }
  return Value;
}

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

// The type: Stella's, or where Stella detects it, the one read from Image, or
// without an image the default, which Unread then says.
bool Put_Type(Import_Maker& Maker, std::string_view Type,
              std::optional<std::string_view> Image, bool& Unread) {
  const std::string_view Key = Key_Text(Stella_Key::Type);
  if (!Detected(Type)) {
    const std::string_view Spelled = Spelled_For(Cartridge_Type, Type);
    if (!Maker.Put(Cartridge_Type, Key, Spelled)) {
      return false;
    }
    if (!Is_Valid_Value(Cartridge_Type, Spelled)) {
      Maker.Note(
          {"type \"", Type, "\", which is none of those the property file lists"});
    }
    return true;
  }
  if (!Image) {
    Maker.Note({"Stella detects the type; with no image to read it from, ",
                Fields[Cartridge_Type].Default, " stands"});
    Unread = true;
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
                        Stella_Import& Import, std::optional<std::string_view> Image,
                        std::string_view From) {
  // The defaults, made once: the image and the cartridge's name are Image_Name's.
  static const ConfigDataStruct Defaults = [] {
    ConfigDataStruct Made;
    Init_Default_VCS("", Made);
    return Made;
  }();
  Import.Comment.clear();
  Import.Refused_Key = {};
  Import.Refused_Value.clear();
  Import.Why.clear();
  Import.Type_Unread = false;
  Import.Record = Defaults;
  std::string Unfit = Unfit_For_A_Record(Image_Name);
  if (!Unfit.empty()) {
    Import.Refused_Key = Fields[Cartridge_Image].Key;
    Import.Refused_Value = Image_Name;
    Import.Why = std::move(Unfit);
    return;
  }
  Import_Maker Maker(Import);
  const std::string_view Md5 = Stella.Value(Stella_Key::Md5);
  if (!Maker.Can_Tell(Key_Text(Stella_Key::Md5), Md5)) {
    return;
  }
  // A name a record can hold; without Stella's name, its base name is the
  // cartridge's, as a record read from an image's size has it.
  Put_Field(Import.Record, Cartridge_Image, Image_Name);
  Put_Field(Import.Record, Cartridge_Name, Base_Name(Image_Name));
  // Room for the notes of most records, so that the comment is made once.
  Import.Comment.reserve(160);
  Import.Comment.append("# From ").append(From).append(", MD5 ").append(Md5);

  // The values the property file takes as they are, in its spelling.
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
    if (!Value.empty() && !Maker.Put(Index, Key_Text(Key), Spelled_For(Index, Value))) {
      return;
    }
  }
  if (!Put_Type(Maker, Stella.Value(Stella_Key::Type), Image, Import.Type_Unread)) {
    return;
  }

  std::string_view Television = Stella.Value(Stella_Key::Television);
  if (Equal_Ignoring_Case(Television, "BlackAndWhite") ||
      Equal_Ignoring_Case(Television, "BW")) {
    Television = "Mono";
  }
  if (!Television.empty() &&
      !Maker.Put(Console_TelevisionType, Key_Text(Stella_Key::Television),
                 Spelled_For(Console_TelevisionType, Television))) {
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
