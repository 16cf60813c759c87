// The fields of a record: where each is kept, its key and default, and what the
// comments of the property file call a valid value for it.
#ifndef ROMFORGE_FIELDS_H_
#define ROMFORGE_FIELDS_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

// Everything one property file says about one ROM. Each field holds a
// NUL-terminated text of at most its size less one characters.
typedef struct CONFIG_DATA_STRUCT {
  char Cart_Name[80];
  char Cart_Image[80];
  char Cart_Type[6];
  char Dsp_FrameRate[5];
  char Dsp_YStart[5];
  char Dsp_Height[5];
  char Dsp_XStart[5];
  char Dsp_Width[5];
  char Con_LeftDiff[2];
  char Con_RightDiff[2];
  char Con_TVType[6];
  char Ctrl_Paddle0[5];
  char Ctrl_Paddle1[5];
  char Ctrl_Paddle2[5];
  char Ctrl_Paddle3[5];
  char Ctrl_Joy0[5];
  char Ctrl_Joy1[5];
  char Timer_Adj[5];  // the property file asks for values up to about 63
} ConfigDataStruct;

// The fields in the order the database holds them: the first line's two, then
// the second line's sixteen.
enum Field_Index : size_t {
  Cartridge_Image,
  Cartridge_Name,
  Cartridge_Type,
  Display_FrameRate,
  Display_YStart,
  Display_Height,
  Display_XStart,
  Display_Width,
  Console_LeftDifficulty,
  Console_RightDifficulty,
  Console_TelevisionType,
  Controller_Paddle0,
  Controller_Paddle1,
  Controller_Paddle2,
  Controller_Paddle3,
  Controller_Joystick0,
  Controller_Joystick1,
  Timer_Adjustment,
  Field_Count
};
constexpr size_t First_Line_Fields = 2;

// What the comments of the property file call a valid value. The program never
// refuses a value for it: only the check of a database warns.
enum class Valid_Values { Any, One_Of, Whole_Number, Signed_Number };

// The values of a field that has a few: at most eleven, none of them empty and
// none longer than seven characters, listed in 63 characters at most. Each is
// also held as a word of its bytes and its length, so that a value is judged by
// a few comparisons of numbers, whatever its bytes are.
struct Choice_List {
  constexpr Choice_List() = default;
  constexpr Choice_List(std::initializer_list<std::string_view> List) {
    for (std::string_view Choice : List) {
      Words[Count] = Word_Of(Choice);
      Items[Count++] = Choice;
      for (char Letter : Count == 1 ? std::string_view() : std::string_view(", ")) {
        Listed[Listed_Size++] = Letter;
      }
      for (char Letter : Choice) {
        Listed[Listed_Size++] = Letter;
      }
    }
  }
  // The choices as the property file's comments list them: "A, B".
  constexpr std::string_view Listing() const {
    return std::string_view(Listed, Listed_Size);
  }
  constexpr const std::string_view* begin() const { return Items; }
  constexpr const std::string_view* end() const { return Items + Count; }

  static constexpr size_t Longest = 7;
  // The bytes of a text of one to Longest characters, the first lowest, and
  // its length in the top byte: two texts are the same when their words are.
  // Each byte is taken whatever the length, as a turn that the length decides
  // would mislead a processor's guesses at every value.
  static constexpr uint64_t Word_Of(std::string_view Text) {
    size_t Last = Text.size() - 1;
    uint64_t Word = static_cast<uint64_t>(Text.size()) << 56;
    for (size_t Index = 0; Index < Longest; ++Index) {
      uint64_t Byte = static_cast<unsigned char>(Text[Index < Last ? Index : Last]);
      Word |= (Index <= Last ? Byte : 0) << (8 * Index);
    }
    return Word;
  }
  bool Holds(std::string_view Value) const {
    if (Value.empty() || Value.size() > Longest) {
      return false;
    }
    uint64_t Word = Word_Of(Value);
    bool Found = false;
    for (size_t Index = 0; Index < Count; ++Index) {
      Found |= Words[Index] == Word;
    }
    return Found;
  }

  std::string_view Items[11] = {};
  uint64_t Words[11] = {};
  size_t Count = 0;
  char Listed[64] = {};
  size_t Listed_Size = 0;
};

// Everything about one field, for the reader, the defaults, the property file
// and the check alike.
struct Field_Facts {
  std::string_view Key;  // its key in the property file
  size_t Offset;         // where ConfigDataStruct holds it
  size_t Size;           // its size there: its value holds one character less
  const char* Default;   // nullptr for the names: the ROM base name and ".BIN"
  Choice_List Choices;   // One_Of: the values
  Valid_Values Valid;
  int Maximum;  // numbers: the largest valid one, or -1 for no limit
};

#define ROMFORGE_FIELD(Member) \
  offsetof(ConfigDataStruct, Member), sizeof(ConfigDataStruct::Member)
inline constexpr Field_Facts Fields[Field_Count] = {
    {"Cartridge.Image", ROMFORGE_FIELD(Cart_Image), nullptr, {}, Valid_Values::Any, -1},
    {"Cartridge.Name", ROMFORGE_FIELD(Cart_Name), nullptr, {}, Valid_Values::Any, -1},
    {"Cartridge.Type",
     ROMFORGE_FIELD(Cart_Type),
     "2K",
     {"2K", "4K", "E0", "E7", "F6", "F8", "FE", "F4SC", "F6SC", "F8SC", "FASC"},
     Valid_Values::One_Of,
     -1},
    {"Display.FrameRate",
     ROMFORGE_FIELD(Dsp_FrameRate),
     "60",
     {"10", "15", "20", "30", "60"},
     Valid_Values::One_Of,
     -1},
    {"Display.YStart",
     ROMFORGE_FIELD(Dsp_YStart),
     "38",
     {},
     Valid_Values::Whole_Number,
     -1},
    {"Display.Height",
     ROMFORGE_FIELD(Dsp_Height),
     "200",
     {},
     Valid_Values::Whole_Number,
     200},
    {"Display.XStart",
     ROMFORGE_FIELD(Dsp_XStart),
     "0",
     {},
     Valid_Values::Whole_Number,
     -1},
    {"Display.Width",
     ROMFORGE_FIELD(Dsp_Width),
     "160",
     {},
     Valid_Values::Whole_Number,
     -1},
    {"Console.LeftDifficulty",
     ROMFORGE_FIELD(Con_LeftDiff),
     "B",
     {"A", "B"},
     Valid_Values::One_Of,
     -1},
    {"Console.RightDifficulty",
     ROMFORGE_FIELD(Con_RightDiff),
     "B",
     {"A", "B"},
     Valid_Values::One_Of,
     -1},
    {"Console.TelevisionType",
     ROMFORGE_FIELD(Con_TVType),
     "Color",
     {"Color", "Mono"},
     Valid_Values::One_Of,
     -1},
    {"Controller.Paddle0",
     ROMFORGE_FIELD(Ctrl_Paddle0),
     "None",
     {"None", "0", "1", "2", "3"},
     Valid_Values::One_Of,
     -1},
    {"Controller.Paddle1",
     ROMFORGE_FIELD(Ctrl_Paddle1),
     "None",
     {"None", "0", "1", "2", "3"},
     Valid_Values::One_Of,
     -1},
    {"Controller.Paddle2",
     ROMFORGE_FIELD(Ctrl_Paddle2),
     "None",
     {"None", "0", "1", "2", "3"},
     Valid_Values::One_Of,
     -1},
    {"Controller.Paddle3",
     ROMFORGE_FIELD(Ctrl_Paddle3),
     "None",
     {"None", "0", "1", "2", "3"},
     Valid_Values::One_Of,
     -1},
    {"Controller.Joystick0",
     ROMFORGE_FIELD(Ctrl_Joy0),
     "0",
     {"None", "0", "1"},
     Valid_Values::One_Of,
     -1},
    {"Controller.Joystick1",
     ROMFORGE_FIELD(Ctrl_Joy1),
     "1",
     {"None", "0", "1"},
     Valid_Values::One_Of,
     -1},
    {"Timer.Adjustment",
     ROMFORGE_FIELD(Timer_Adj),
     "0",
     {},
     Valid_Values::Signed_Number,
     -1},
};
#undef ROMFORGE_FIELD

// Every choice is one to Choice_List::Longest characters, as its word holds it.
constexpr bool Choices_Fit_Their_Words() {
  for (const Field_Facts& Field : Fields) {
    for (std::string_view Choice : Field.Choices) {
      if (Choice.empty() || Choice.size() > Choice_List::Longest) {
        return false;
      }
    }
  }
  return true;
}
static_assert(Choices_Fit_Their_Words(), "a choice too long for its word");

// Whether Value fits field Index, which holds one character less than its size.
constexpr bool Fits(size_t Index, std::string_view Value) {
  return Value.size() < Fields[Index].Size;
}

// The text of field Index in Record.
inline char* Field_Text(ConfigDataStruct& Record, size_t Index) {
  return reinterpret_cast<char*>(&Record) + Fields[Index].Offset;
}
inline const char* Field_Text(const ConfigDataStruct& Record, size_t Index) {
  return reinterpret_cast<const char*>(&Record) + Fields[Index].Offset;
}

// Puts Value into field Index of Record, whole; false, the field left as it
// was, where it does not fit. A value is never cut to its field: a shortened
// value would be a silent lie.
inline bool Put_Field(ConfigDataStruct& Record, size_t Index, std::string_view Value) {
  if (!Fits(Index, Value)) {
    return false;
  }
  char* Text = Field_Text(Record, Index);
  Text[Value.copy(Text, Value.size())] = '\0';
  return true;
}

// Whether Value is a whole number (digits only) no larger than Maximum (-1 for
// no limit); a sign may lead where Signed.
inline bool Is_Whole_Number(std::string_view Value, int Maximum, bool Signed) {
  if (Signed && !Value.empty() && (Value[0] == '+' || Value[0] == '-')) {
    Value.remove_prefix(1);
  }
  long Number = 0;
  for (char Digit : Value) {
    if (Digit < '0' || Digit > '9') {
      return false;
    }
    // Held at a million at most: no field's limit is near it.
    Number = Number * 10 + (Digit - '0');
    Number = Number > 1000000 ? 1000000 : Number;
  }
  return !Value.empty() && (Maximum < 0 || Number <= Maximum);
}

// Whether Value is what the comments of the property file call valid for field
// Index (spelling and case as there).
inline bool Is_Valid_Value(size_t Index, std::string_view Value) {
  const Field_Facts& Field = Fields[Index];
  switch (Field.Valid) {
    case Valid_Values::Any:
      return true;
    case Valid_Values::One_Of:
      return Field.Choices.Holds(Value);
    case Valid_Values::Whole_Number:
      return Is_Whole_Number(Value, Field.Maximum, false);
    case Valid_Values::Signed_Number:
      return Is_Whole_Number(Value, Field.Maximum, true);
  }
  return false;
}

#endif  // ROMFORGE_FIELDS_H_
