// The cartridge database ROMFORGE.CFG: the properties record, its defaults, the
// reading of one two-line record, and the search for one ROM's record.
#ifndef ROMFORGE_CARTDB_H_
#define ROMFORGE_CARTDB_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform.h"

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

constexpr const char* Database_Name = "ROMFORGE.CFG";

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
  const char* Key;      // its key in the property file
  size_t Offset;        // where ConfigDataStruct holds it
  size_t Size;          // its size there: its value holds one character less
  const char* Default;  // nullptr for the names: the ROM base name and ".BIN"
  const char* Choices;  // One_Of: the values, separated by ", "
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

// Whether Value is what the comments of the property file call valid for field
// Index (spelling and case as there).
bool Is_Valid_Value(size_t Index, std::string_view Value);

// The open database, with the number of the line last read (the first is 1).
struct Cart_Database {
  Text_Reader Reader;
  unsigned long Line_Number = 0;
};

// Fills the record with the defaults for the ROM base name BinFilename.
void Init_Default_VCS(const std::string& BinFilename, ConfigDataStruct& ConfigData);

// Whether a line is a record's line rather than a comment or a blank line.
int Is_Line_Of_Data(std::string_view CurrentLine);

// Takes the semicolon-ended field at PtrLine into Parameter, without the spaces
// before it, and moves PtrLine past its semicolon; false, with nothing moved,
// when the line has no more fields. Find_Semicolon(Line, From) is the position
// of the first semicolon at or after From, or the line's size: the check of a
// large database finds them a block at a time.
template <typename Semicolon_Search>
bool Take_Field(std::string_view CurrentLine, size_t& PtrLine,
                std::string_view& Parameter, Semicolon_Search&& Find_Semicolon) {
  size_t First = PtrLine;
  while (First < CurrentLine.size() && CurrentLine[First] == ' ') {
    ++First;
  }
  size_t Semicolon = Find_Semicolon(CurrentLine, First);
  if (Semicolon == CurrentLine.size()) {
    return false;
  }
  Parameter = CurrentLine.substr(First, Semicolon - First);
  PtrLine = Semicolon + 1;
  return true;
}

// Take_Field, searching byte by byte: fields are short.
inline bool Next_Field(std::string_view CurrentLine, size_t& PtrLine,
                       std::string_view& Parameter) {
  return Take_Field(CurrentLine, PtrLine, Parameter,
                    [](std::string_view Line, size_t Semicolon) {
                      while (Semicolon < Line.size() && Line[Semicolon] != ';') {
                        ++Semicolon;
                      }
                      return Semicolon;
                    });
}

// Next_Field, which ends the run when the line has no more fields; returns the
// position after the field's semicolon.
size_t Get_Next_Parameter(std::string_view CurrentLine, size_t PtrLine,
                          std::string_view& Parameter);

// Turns a ROM file name into its base name: refuses any path, then cuts the name
// at its first dot.
void Format_Filename(std::string& filename);

// Whether a ROM file name holds a path, which Format_Filename refuses.
bool Holds_Path(std::string_view filename);

// Opens ROMFORGE.CFG, or ends the run when it cannot be opened.
void Open_Database(Cart_Database& romforge_cfg);

// Ends the run over a database that cannot be read (on standard error, why, when
// it was a line too long for the memory available).
[[noreturn]] void Database_Unreadable(const Cart_Database& romforge_cfg);

// Reads the next line; false at the end of the data. Ends the run on a read
// error or a NUL byte, which would otherwise cut a value short unseen.
bool Read_Database_Line(Cart_Database& romforge_cfg, std::string_view& CurrentLine);

// Fills the record from the record whose first line is CurrentLine, reading its
// second line from the database.
void Retrieve_Data(std::string_view CurrentLine, ConfigDataStruct& ConfigData,
                   Cart_Database& romforge_cfg);

// Fills the record for the ROM base name BinFilename from the database, or with
// the defaults (and a warning) when the database has no record for it.
void Get_Config_Data(const std::string& BinFilename, ConfigDataStruct& ConfigData);

#endif  // ROMFORGE_CARTDB_H_
