#include "proentry.h"

#include <initializer_list>
#include <utility>

#include "dostext.h"
#include "md5.h"
#include "report.h"
#include "romimage.h"

namespace {

// A record being put over an entry, with the notes of what the entry does not
// take.
class Note_Maker {
 public:
  Note_Maker(const ConfigDataStruct& Record, Stella_Entry& Entry, Pro_Mapping& Mapping)
      : Record(Record), Entry(Entry), Mapping(Mapping) {}

  // Notes that What keeps Kept_Key's value, Field's value the one told.
  Pro_Note& Note(Pro_Note::Kind What, Field_Index Field, Entry_Key Kept_Key) {
    return Mapping.Notes.emplace_back(Pro_Note{What, Field, Field_Text(Record, Field),
                                               Kept_Key,
                                               std::string(Entry.Value(Kept_Key))});
  }

  const ConfigDataStruct& Record;
  Stella_Entry& Entry;
  Pro_Mapping& Mapping;
};

// The type: the record's where it fits the image, the property file's FASC
// being Stella's FA. The property file's default, which most records never set,
// says nothing of an image of another size, and an empty type nothing at all; a
// type the property file does not list is one of Stella's own, taken as it
// stands.
void Put_Type(Note_Maker& Maker, std::string_view Image) {
  const std::string Type = Upper_Cased(Field_Text(Maker.Record, Cartridge_Type));
  if (Type.empty()) {
    return;
  }
  const size_t Size = Size_Of_Type(Type);
  if (Size == 0) {
    Maker.Entry.Set(Entry_Key::Cart_Type, Type);
  } else if (Size == Image.size()) {
    Maker.Entry.Set(Entry_Key::Cart_Type, Type == "FASC" ? "FA" : Type);
  } else if (Type != Fields[Cartridge_Type].Default) {
    Maker.Note(Pro_Note::Type_Not_Fitting, Cartridge_Type, Entry_Key::Cart_Type)
        .Image_Size = Image.size();
  }
}

// A value of the record and the value Stella gives the same.
struct Said_As {
  std::string_view Value;
  std::string_view Stella;
};

// Field's value as Stella says it, letters in any case as Stella compares the
// values it upper-cases.
void Put_Said(Note_Maker& Maker, Field_Index Field, Entry_Key Key,
              std::initializer_list<Said_As> Sayings) {
  const std::string_view Value = Field_Text(Maker.Record, Field);
  for (Said_As Saying : Sayings) {
    if (Equal_Ignoring_Case(Value, Saying.Value)) {
      Maker.Entry.Set(Key, Saying.Stella);
      return;
    }
  }
  Maker.Note(Pro_Note::Outside_Hints, Field, Key);
}

// A paddle or joystick field's value: the number it names, or one of these.
constexpr int No_Number = -1;
constexpr int Outside = -2;

int Number_In(const ConfigDataStruct& Record, Field_Index Field, int Largest) {
  const std::string_view Value = Field_Text(Record, Field);
  if (Equal_Ignoring_Case(Value, "None")) {
    return No_Number;
  }
  return Value.size() == 1 && Value[0] >= '0' && Value[0] <= '0' + Largest
             ? Value[0] - '0'
             : Outside;
}

// A console port: its paddles' fields and the paddle numbers that are its own,
// its joystick's field, and Stella's key of its controller.
struct Port {
  Field_Index First_Paddle;
  Field_Index Second_Paddle;
  int First_Number;  // the second is one more
  Field_Index Joystick;
  Entry_Key Key;
};

// What a port's fields say.
struct Port_Reading {
  bool Readable = true;  // each field holds a value the port can have
  bool Paddle = false;
  bool Joystick = false;
  bool In_Order = false;  // a paddle is where it is in order
  bool Swapped = false;   // a paddle is where it is when swapped
};

Port_Reading Read_Port(Note_Maker& Maker, const Port& Port) {
  Port_Reading Reading;
  for (Field_Index Field : {Port.First_Paddle, Port.Second_Paddle}) {
    const int Number = Number_In(Maker.Record, Field, 3);
    const int Place = Field == Port.First_Paddle ? 0 : 1;
    if (Number == Outside) {
      Maker.Note(Pro_Note::Outside_Hints, Field, Port.Key);
      Reading.Readable = false;
    } else if (Number != No_Number &&
               (Number < Port.First_Number || Number > Port.First_Number + 1)) {
      Maker.Note(Pro_Note::Other_Ports_Paddle, Field, Port.Key);
      Reading.Readable = false;
    } else if (Number != No_Number) {
      Reading.Paddle = true;
      (Number == Port.First_Number + Place ? Reading.In_Order : Reading.Swapped) = true;
    }
  }
  const int Joystick = Number_In(Maker.Record, Port.Joystick, 1);
  if (Joystick == Outside) {
    Maker.Note(Pro_Note::Outside_Hints, Port.Joystick, Port.Key);
    Reading.Readable = false;
  }
  Reading.Joystick = Joystick >= 0;
  return Reading;
}

// A port's controller: paddles where it has a paddle of its own; a joystick
// where it has a joystick, in place of paddles only, as ROMFORGE.CFG has no key
// for a keypad, a driving controller and the rest.
void Put_Port(Note_Maker& Maker, const Port& Port, const Port_Reading& Reading) {
  if (!Reading.Readable) {
    return;
  }
  if (Reading.Paddle) {
    Maker.Entry.Set(Port.Key, "PADDLES");
  } else if (Reading.Joystick) {
    const std::string_view Held = Maker.Entry.Value(Port.Key);
    if (Held == "PADDLES" || Held == "PADDLES_IAXIS" || Held == "PADDLES_IAXDR") {
      Maker.Entry.Set(Port.Key, "JOYSTICK");
    }
  } else {
    Maker.Note(Pro_Note::No_Controller, Port.Joystick, Port.Key);
  }
}

void Put_Controllers(Note_Maker& Maker) {
  const Port Left = {Controller_Paddle0, Controller_Paddle1, 0, Controller_Joystick0,
                     Entry_Key::Controller_Left};
  const Port Right = {Controller_Paddle2, Controller_Paddle3, 2, Controller_Joystick1,
                      Entry_Key::Controller_Right};
  const Port_Reading Left_Reading = Read_Port(Maker, Left);
  const Port_Reading Right_Reading = Read_Port(Maker, Right);
  Put_Port(Maker, Left, Left_Reading);
  Put_Port(Maker, Right, Right_Reading);

  // Stella swaps the paddles of both ports or of none.
  bool In_Order = false;
  bool Swapped = false;
  const std::pair<const Port*, const Port_Reading*> Ports[] = {
      {&Left, &Left_Reading}, {&Right, &Right_Reading}};
  for (auto [Its_Port, Reading] : Ports) {
    if (!Reading->Readable || !Reading->Paddle) {
      continue;
    }
    if (Reading->In_Order && Reading->Swapped) {
      Maker.Note(Pro_Note::Paddle_Twice, Its_Port->First_Paddle,
                 Entry_Key::Controller_Swap_Paddles);
      continue;
    }
    In_Order |= Reading->In_Order;
    Swapped |= Reading->Swapped;
  }
  if (In_Order && Swapped) {
    Maker.Note(Pro_Note::Paddles_Swapped_Differently, Controller_Paddle0,
               Entry_Key::Controller_Swap_Paddles);
  } else if (In_Order || Swapped) {
    Maker.Entry.Set(Entry_Key::Controller_Swap_Paddles, Swapped ? "YES" : "NO");
  }

  const int First = Number_In(Maker.Record, Controller_Joystick0, 1);
  const int Second = Number_In(Maker.Record, Controller_Joystick1, 1);
  if (First == 1 && Second == 0) {
    Maker.Entry.Set(Entry_Key::Console_Swap_Ports, "YES");
  } else if (First == 0 && Second == 1) {
    Maker.Entry.Set(Entry_Key::Console_Swap_Ports, "NO");
  } else if (First >= 0 && First == Second && !Left_Reading.Paddle &&
             !Right_Reading.Paddle && Left_Reading.Readable && Right_Reading.Readable) {
    Maker.Note(Pro_Note::Joystick_Twice, Controller_Joystick0,
               Entry_Key::Console_Swap_Ports);
  }
}

// The side of the port that Field is of.
std::string_view Side_Of(Field_Index Field) {
  return Field == Controller_Paddle0 || Field == Controller_Paddle1 ||
                 Field == Controller_Joystick0
             ? "left"
             : "right";
}

}  // namespace

Pro_Mapping Put_Record(const ConfigDataStruct& Record, std::string_view Image,
                       Stella_Entry& Entry) {
  return Put_Record(Record, Image, Md5_Hex(Image), Entry);
}

Pro_Mapping Put_Record(const ConfigDataStruct& Record, std::string_view Image,
                       std::string_view Md5, Stella_Entry& Entry) {
  Pro_Mapping Mapping;
  Note_Maker Maker(Record, Entry, Mapping);
  Entry.Set(Entry_Key::Cart_Md5, Md5);
  Entry.Set(Entry_Key::Cart_Name, Record.Cart_Name);
  Put_Type(Maker, Image);
  Put_Said(Maker, Console_LeftDifficulty, Entry_Key::Console_Left_Diff,
           {{"A", "A"}, {"B", "B"}});
  Put_Said(Maker, Console_RightDifficulty, Entry_Key::Console_Right_Diff,
           {{"A", "A"}, {"B", "B"}});
  Put_Said(Maker, Console_TelevisionType, Entry_Key::Console_Tv_Type,
           {{"Color", "COLOR"}, {"Mono", "BW"}});
  Put_Controllers(Maker);
  for (Field_Index Field : {Display_FrameRate, Display_YStart, Display_Height,
                            Display_XStart, Display_Width, Timer_Adjustment}) {
    Mapping.Loses_Display_Or_Timer |=
        std::string_view(Field_Text(Record, Field)) != Fields[Field].Default;
  }
  return Mapping;
}

std::string Pro_Note_Words(const Pro_Note& Note) {
  const std::string_view Field_Key = Fields[Note.Field].Key;
  std::string Words;
  switch (Note.What) {
    case Pro_Note::Type_Not_Fitting:
      Words.append(Field_Key)
          .append(" ")
          .append(Quoted_Text(Note.Value))
          .append(" is for ")
          .append(Size_Words(Size_Of_Type(Upper_Cased(Note.Value))))
          .append(" images and the image is ")
          .append(Size_Words(Note.Image_Size));
      break;
    case Pro_Note::Outside_Hints:
      Words.append(Field_Key)
          .append(" ")
          .append(Quoted_Text(Note.Value))
          .append(" is none of ")
          .append(Fields[Note.Field].Choices.Listing());
      break;
    case Pro_Note::No_Controller:
      Words.append("the ")
          .append(Side_Of(Note.Field))
          .append(
              " port has neither a paddle nor a joystick, which today's Stella "
              "cannot say");
      break;
    case Pro_Note::Other_Ports_Paddle:
      Words.append(Field_Key)
          .append(" ")
          .append(Quoted_Text(Note.Value))
          .append(" is a paddle of the ")
          .append(Side_Of(Note.Field) == "left" ? "right" : "left")
          .append(" port, which today's Stella cannot give the ")
          .append(Side_Of(Note.Field))
          .append(" one");
      break;
    case Pro_Note::Paddle_Twice:
      Words.append("the ")
          .append(Side_Of(Note.Field))
          .append(" port's two paddles are both paddle ")
          .append(Quoted_Text(Note.Value))
          .append(", which today's Stella cannot say");
      break;
    case Pro_Note::Paddles_Swapped_Differently:
      Words.append(
          "the paddles are swapped in one port and in order in the other, which "
          "today's Stella cannot say");
      break;
    case Pro_Note::Joystick_Twice:
      Words.append("both ports use joystick ")
          .append(Quoted_Text(Note.Value))
          .append(", which today's Stella cannot say");
      break;
  }
  return Words.append(", so ")
      .append(Facts_Of(Note.Kept_Key).Key)
      .append(" stays ")
      .append(Quoted_Text(Note.Kept));
}

std::string_view Lost_Display_Words() {
  return "today's Stella has no keys for a record's display window, frame rate and "
         "timer adjustment, so the .pro files leave them out";
}
