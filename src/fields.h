// The fields of a record: where each is kept, its key and default, and what the
// comments of the property file call a valid value for it.
#ifndef ROMFORGE_FIELDS_H_
#define ROMFORGE_FIELDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>

#include "blockscan.h"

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

// Everything about one field, for the reader, the defaults, the property file
// and the check alike.
struct Field_Facts {
  std::string_view Key;      // its key in the property file
  size_t Offset;             // where ConfigDataStruct holds it
  size_t Size;               // its size there: its value holds one character less
  const char* Default;       // nullptr for the names: the ROM base name and ".BIN"
  std::string_view Choices;  // One_Of: the values, separated by ", "
  Valid_Values Valid;
  int Maximum;  // numbers: the largest valid one, or -1 for no limit
};

#define ROMFORGE_FIELD(Member) \
  offsetof(ConfigDataStruct, Member), sizeof(ConfigDataStruct::Member)
inline constexpr Field_Facts Fields[Field_Count] = {
    {"Cartridge.Image", ROMFORGE_FIELD(Cart_Image), nullptr, "", Valid_Values::Any, -1},
    {"Cartridge.Name", ROMFORGE_FIELD(Cart_Name), nullptr, "", Valid_Values::Any, -1},
    {"Cartridge.Type", ROMFORGE_FIELD(Cart_Type), "2K",
     "2K, 4K, E0, E7, F6, F8, FE, F4SC, F6SC, F8SC, FASC", Valid_Values::One_Of, -1},
    {"Display.FrameRate", ROMFORGE_FIELD(Dsp_FrameRate), "60", "10, 15, 20, 30, 60",
     Valid_Values::One_Of, -1},
    {"Display.YStart", ROMFORGE_FIELD(Dsp_YStart), "38", "", Valid_Values::Whole_Number,
     -1},
    {"Display.Height", ROMFORGE_FIELD(Dsp_Height), "200", "",
     Valid_Values::Whole_Number, 200},
    {"Display.XStart", ROMFORGE_FIELD(Dsp_XStart), "0", "", Valid_Values::Whole_Number,
     -1},
    {"Display.Width", ROMFORGE_FIELD(Dsp_Width), "160", "", Valid_Values::Whole_Number,
     -1},
    {"Console.LeftDifficulty", ROMFORGE_FIELD(Con_LeftDiff), "B", "A, B",
     Valid_Values::One_Of, -1},
    {"Console.RightDifficulty", ROMFORGE_FIELD(Con_RightDiff), "B", "A, B",
     Valid_Values::One_Of, -1},
    {"Console.TelevisionType", ROMFORGE_FIELD(Con_TVType), "Color", "Color, Mono",
     Valid_Values::One_Of, -1},
    {"Controller.Paddle0", ROMFORGE_FIELD(Ctrl_Paddle0), "None", "None, 0, 1, 2, 3",
     Valid_Values::One_Of, -1},
    {"Controller.Paddle1", ROMFORGE_FIELD(Ctrl_Paddle1), "None", "None, 0, 1, 2, 3",
     Valid_Values::One_Of, -1},
    {"Controller.Paddle2", ROMFORGE_FIELD(Ctrl_Paddle2), "None", "None, 0, 1, 2, 3",
     Valid_Values::One_Of, -1},
    {"Controller.Paddle3", ROMFORGE_FIELD(Ctrl_Paddle3), "None", "None, 0, 1, 2, 3",
     Valid_Values::One_Of, -1},
    {"Controller.Joystick0", ROMFORGE_FIELD(Ctrl_Joy0), "0", "None, 0, 1",
     Valid_Values::One_Of, -1},
    {"Controller.Joystick1", ROMFORGE_FIELD(Ctrl_Joy1), "1", "None, 0, 1",
     Valid_Values::One_Of, -1},
    {"Timer.Adjustment", ROMFORGE_FIELD(Timer_Adj), "0", "",
     Valid_Values::Signed_Number, -1},
};
#undef ROMFORGE_FIELD

// The text of field Index in Record.
inline char* Field_Text(ConfigDataStruct& Record, size_t Index) {
  return reinterpret_cast<char*>(&Record) + Fields[Index].Offset;
}
inline const char* Field_Text(const ConfigDataStruct& Record, size_t Index) {
  return reinterpret_cast<const char*>(&Record) + Fields[Index].Offset;
}

namespace Value_Packing {

constexpr uint64_t Byte_At(const char* Text, size_t Index, size_t Shift) {
  return static_cast<uint64_t>(static_cast<unsigned char>(Text[Index])) << (8 * Shift);
}

constexpr uint64_t Four_Bytes(const char* Text) {
  return Byte_At(Text, 0, 0) | Byte_At(Text, 1, 1) | Byte_At(Text, 2, 2) |
         Byte_At(Text, 3, 3);
}

constexpr size_t Most_Packed = 7;

// A text of at most seven characters as one number, byte I of the text in byte I
// of the number and its length in the top byte, so that a value is judged a
// number at a time (the check of a large database judges every value). Two
// loads that may overlap take it without a loop.
constexpr uint64_t Packed(std::string_view Text) {
  const char* Bytes = Text.data();
  size_t Length = Text.size();
  uint64_t Number = 0;
  if (Length >= 4) {
    Number = Four_Bytes(Bytes) | Four_Bytes(Bytes + Length - 4) << (8 * (Length - 4));
  } else if (Length > 0) {
    Number = Byte_At(Bytes, 0, 0) | Byte_At(Bytes, Length / 2, Length / 2) |
             Byte_At(Bytes, Length - 1, Length - 1);
  }
  return Number | static_cast<uint64_t>(Length) << 56;
}

// Whether the text packed in Number (of at most seven characters) is digits only.
constexpr bool Packed_Digits_Only(uint64_t Number) {
  constexpr uint64_t Ones = 0x0101010101010101ULL;
  constexpr uint64_t High_Bits = 0x80 * Ones;
  size_t Length = static_cast<size_t>(Number >> 56);
  uint64_t Lanes = High_Bits & ((uint64_t{1} << (8 * Length)) - 1);
  uint64_t Seven_Bits = Number & (0x7F * Ones);
  // Per byte, with no carry between bytes: its high bit tells whether the byte's
  // low seven bits are at least '0', and not above '9'.
  uint64_t At_Least_Zero = (Seven_Bits | High_Bits) - '0' * Ones;
  uint64_t Above_Nine = Seven_Bits + (0x80 - '9' - 1) * Ones;
  return Length > 0 && (At_Least_Zero & ~Above_Nine & ~Number & Lanes) == Lanes;
}

// The number that the digits packed in Number spell.
constexpr long Packed_Number(uint64_t Number) {
  long Value = 0;
  for (size_t Index = 0; Index < static_cast<size_t>(Number >> 56); ++Index) {
    Value = Value * 10 + static_cast<long>((Number >> (8 * Index)) & 0xFF) - '0';
  }
  return Value;
}

// The choices of a One_Of field as a table that a value's packed number finds
// its slot in by one multiplication: the multiplier is chosen, as the program
// is compiled, so that no two choices share a slot.
constexpr unsigned Choice_Slot_Bits = 5;
constexpr uint64_t Free_Slot = ~uint64_t{0};  // no packed text is this

struct Choice_Table {
  uint64_t Multiplier = 0;
  uint64_t Slot[size_t{1} << Choice_Slot_Bits] = {};
};

constexpr size_t Choice_Slot(uint64_t Number, uint64_t Multiplier) {
  return static_cast<size_t>((Number * Multiplier) >> (64 - Choice_Slot_Bits));
}

// The first of the choices in Rest, separated by ", ", which it takes off Rest.
constexpr std::string_view Next_Choice(std::string_view& Rest) {
  size_t Comma = Rest.find(", ");
  std::string_view Choice = Rest.substr(0, Comma);
  Rest.remove_prefix(Comma == std::string_view::npos ? Rest.size() : Comma + 2);
  return Choice;
}

// A table for the choices of a field, separated by ", "; without a multiplier
// if none was found (which the compile-time check below rules out).
constexpr Choice_Table Table_Of(std::string_view Choices) {
  for (uint64_t Seed = 1; Seed <= 1000; ++Seed) {
    // The multipliers to try, spread as splitmix64 spreads its numbers.
    uint64_t Multiplier = Seed * 0x9E3779B97F4A7C15ULL;
    Multiplier = (Multiplier ^ (Multiplier >> 30)) * 0xBF58476D1CE4E5B9ULL;
    Multiplier = (Multiplier ^ (Multiplier >> 27)) * 0x94D049BB133111EBULL;
    Multiplier = (Multiplier ^ (Multiplier >> 31)) | 1;
    Choice_Table Table;
    for (uint64_t& Slot : Table.Slot) {
      Slot = Free_Slot;
    }
    Table.Multiplier = Multiplier;
    bool Apart = true;
    for (std::string_view Rest = Choices; Apart && !Rest.empty();) {
      uint64_t Number = Packed(Next_Choice(Rest));
      uint64_t& Slot = Table.Slot[Choice_Slot(Number, Multiplier)];
      Apart = Slot == Free_Slot;
      Slot = Number;
    }
    if (Apart) {
      return Table;
    }
  }
  return Choice_Table();
}

template <size_t... Index>
constexpr std::array<Choice_Table, Field_Count> Tables_Of(
    std::index_sequence<Index...> /*Every_Field*/) {
  return {Table_Of(Fields[Index].Choices)...};
}
inline constexpr std::array<Choice_Table, Field_Count> Choice_Tables =
    Tables_Of(std::make_index_sequence<Field_Count>());

constexpr bool Every_Table_Made() {
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    if (Fields[Index].Valid == Valid_Values::One_Of &&
        Choice_Tables[Index].Multiplier == 0) {
      return false;
    }
  }
  return true;
}
static_assert(Every_Table_Made(), "the choices of a field need more slots");

// Is_Valid_Value for a value of more than seven characters.
bool Is_Long_Whole_Number(size_t Index, std::string_view Value);

// Packed, for a text of at most seven characters with at least eight bytes
// from its start that can be read: one load.
ROMFORGE_ALWAYS_INLINE uint64_t Packed_Reading_Ahead(std::string_view Text) {
  uint64_t Number = 0;
  std::memcpy(&Number, Text.data(), sizeof Number);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  Number = __builtin_bswap64(Number);  // byte I of the text in byte I of the number
#endif
  static constexpr uint64_t Bytes_Below[Most_Packed + 1] = {
      0,          0xFF,         0xFFFF,         0xFFFFFF,
      0xFFFFFFFF, 0xFFFFFFFFFF, 0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF};
  return (Number & Bytes_Below[Text.size()]) | static_cast<uint64_t>(Text.size()) << 56;
}

// The choices are values that fit their field and end in no space, so a value
// that is one of them needs no further look.
constexpr bool Choices_Fit() {
  for (const Field_Facts& Field : Fields) {
    for (std::string_view Rest = Field.Choices; !Rest.empty();) {
      std::string_view Choice = Next_Choice(Rest);
      if (Choice.empty() || Choice.size() > Field.Size - 1 || Choice.back() == ' ' ||
          Choice.size() > Most_Packed) {
        return false;
      }
    }
  }
  return true;
}
static_assert(Choices_Fit(), "a choice that does not fit its field");

}  // namespace Value_Packing

// Whether Value is plainly right for field Index: valid, no longer than the
// field holds and not ending in a space. False for some values that are right
// but rare (long ones), which a careful look then clears. Eight bytes from the
// start of Value can be read. For the check of a large database, which asks
// this of every value with Index known as it is compiled.
template <size_t Index>
ROMFORGE_ALWAYS_INLINE bool Is_Plainly_Right(std::string_view Value) {
  constexpr const Field_Facts& Field = Fields[Index];
  if constexpr (Field.Valid == Valid_Values::Any) {
    return Value.size() <= Field.Size - 1 && (Value.empty() || Value.back() != ' ');
  } else {
    if (Value.size() > Value_Packing::Most_Packed) {
      return false;
    }
    uint64_t Number = Value_Packing::Packed_Reading_Ahead(Value);
    if constexpr (Field.Valid == Valid_Values::One_Of) {
      constexpr const Value_Packing::Choice_Table& Choices =
          Value_Packing::Choice_Tables[Index];
      return Choices.Slot[Value_Packing::Choice_Slot(Number, Choices.Multiplier)] ==
             Number;
    } else {
      if constexpr (Field.Valid == Valid_Values::Signed_Number) {
        uint64_t First = Number & 0xFF;
        if (First == '+' || First == '-') {
          // The sign taken off: the bytes move down, the length less one.
          Number = ((Number & 0x00FFFFFFFFFFFFFFULL) >> 8) | ((Number >> 56) - 1) << 56;
        }
      }
      return Value.size() <= Field.Size - 1 &&
             Value_Packing::Packed_Digits_Only(Number) &&
             (Field.Maximum < 0 ||
              Value_Packing::Packed_Number(Number) <= Field.Maximum);
    }
  }
}

// Whether Value is what the comments of the property file call valid for field
// Index (spelling and case as there).
inline bool Is_Valid_Value(size_t Index, std::string_view Value) {
  const Field_Facts& Field = Fields[Index];
  if (Field.Valid == Valid_Values::Any) {
    return true;
  }
  if (Field.Valid == Valid_Values::Signed_Number && !Value.empty() &&
      (Value[0] == '+' || Value[0] == '-')) {
    Value.remove_prefix(1);
  }
  if (Value.size() > Value_Packing::Most_Packed) {
    return Value_Packing::Is_Long_Whole_Number(Index, Value);
  }
  uint64_t Number = Value_Packing::Packed(Value);
  if (Field.Valid == Valid_Values::One_Of) {
    const Value_Packing::Choice_Table& Choices = Value_Packing::Choice_Tables[Index];
    return Choices.Slot[Value_Packing::Choice_Slot(Number, Choices.Multiplier)] ==
           Number;
  }
  return Value_Packing::Packed_Digits_Only(Number) &&
         (Field.Maximum < 0 || Value_Packing::Packed_Number(Number) <= Field.Maximum);
}

#endif  // ROMFORGE_FIELDS_H_
