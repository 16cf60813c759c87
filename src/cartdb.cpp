#include "cartdb.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Copies Text into a field of Size bytes, which the callers have made sure it
// fits.
void Copy_Text(char* Field, size_t Size, std::string_view Text) {
  size_t Length = Text.size() < Size ? Text.size() : Size - 1;
  std::memcpy(Field, Text.data(), Length);
  Field[Length] = '\0';
}

// Stores field Index, read from line Line_Number of the database. A value too
// long for its field is refused, never cut: a shortened value would be a silent
// lie.
void Store_Field(ConfigDataStruct& ConfigData, size_t Index, std::string_view Value,
                 unsigned long Line_Number) {
  const Field_Facts& Field = Fields[Index];
  if (Value.size() > Field.Size - 1) {
    Fatal("Error: %.*s in line %lu of ROMFORGE.CFG is longer than %d characters!",
          static_cast<int>(Field.Key.size()), Field.Key.data(), Line_Number,
          static_cast<int>(Field.Size - 1));
  }
  Copy_Text(Field_Text(ConfigData, Index), Field.Size, Value);
}

// Whether Value is a whole number, digits only; Number is its value, held at a
// million at most, as a value too long for its field is judged too.
bool Is_Whole_Number(std::string_view Value, long& Number) {
  Number = 0;
  for (char Digit : Value) {
    if (Digit < '0' || Digit > '9') {
      return false;
    }
    Number = std::min(Number * 10 + (Digit - '0'), 1000000L);
  }
  return !Value.empty();
}

char Lower_Case(char Letter) {
  return Letter >= 'A' && Letter <= 'Z' ? static_cast<char>(Letter - 'A' + 'a')
                                        : Letter;
}

// Whether a data line's first field (after the spaces that start the line, up to
// its first semicolon or its end, less trailing spaces) is Key.
bool First_Field_Is(std::string_view CurrentLine, std::string_view Key) {
  size_t First = CurrentLine.find_first_not_of(' ');
  if (First == std::string_view::npos || CurrentLine.size() - First < Key.size() ||
      !Equal_Ignoring_Case(CurrentLine.substr(First, Key.size()), Key)) {
    return false;
  }
  std::string_view Rest = CurrentLine.substr(First + Key.size());
  size_t After = Rest.find_first_not_of(' ');
  return (After == std::string_view::npos || Rest[After] == ';') &&
         Key.find(';') == std::string_view::npos;  // the field ends at the first one
}

}  // namespace

void Init_Default_VCS(const std::string& BinFilename, ConfigDataStruct& ConfigData) {
  const std::string BinFilename2 = BinFilename + ".BIN";
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    const Field_Facts& Field = Fields[Index];
    Copy_Text(Field_Text(ConfigData, Index), Field.Size,
              Field.Default != nullptr ? Field.Default : BinFilename2);
  }
}

bool Value_Packing::Is_Long_Whole_Number(size_t Index, std::string_view Value) {
  long Number = 0;
  return Fields[Index].Valid != Valid_Values::One_Of &&
         Is_Whole_Number(Value, Number) &&
         (Fields[Index].Maximum < 0 || Number <= Fields[Index].Maximum);
}

size_t Get_Next_Parameter(std::string_view CurrentLine, size_t PtrLine,
                          std::string_view& Parameter) {
  if (!Next_Field(CurrentLine, PtrLine, Parameter)) {
    Fatal("Error: Unexpected end of line!");
  }
  return PtrLine;
}

bool Holds_Path(std::string_view filename) {
  return std::any_of(filename.begin(), filename.end(), Is_Path_Character);
}

void Format_Filename(std::string& filename) {
  if (Holds_Path(filename)) {
    Fatal("\nYou must not specify any kind of path with the filename.\n");
  }
  size_t Dot = filename.find('.');
  if (Dot != std::string::npos) {
    filename.resize(Dot);
  }
}

void Open_Database(Cart_Database& romforge_cfg) {
  if (!romforge_cfg.Reader.Open(Database_Name)) {
    Fatal("File ROMFORGE.CFG was not found in current directory.");
  }
}

void Database_Unreadable(const Cart_Database& romforge_cfg) {
  if (romforge_cfg.Reader.Out_Of_Memory()) {
    std::fprintf(stderr,
                 "romforge: line %lu of ROMFORGE.CFG is too long for the memory "
                 "available\n",
                 romforge_cfg.Line_Number + 1);
  }
  Fatal("Error: Could not read ROMFORGE.CFG!");
}

namespace {

// Counts the line a read delivered, or ends the run on what ended the reading.
bool Take_Database_Line(Cart_Database& romforge_cfg, Text_Reader::Result Result) {
  switch (Result) {
    case Text_Reader::End:
      return false;
    case Text_Reader::Error:
      Database_Unreadable(romforge_cfg);
    case Text_Reader::Nul_Byte:
      Fatal("Error: Line %lu of ROMFORGE.CFG holds a NUL byte!",
            romforge_cfg.Line_Number + 1);
    case Text_Reader::Line:
      break;
  }
  ++romforge_cfg.Line_Number;
  return true;
}

}  // namespace

bool Read_Database_Line(Cart_Database& romforge_cfg, std::string_view& CurrentLine) {
  return Take_Database_Line(romforge_cfg, romforge_cfg.Reader.Read_Line(CurrentLine));
}

void Retrieve_Data(std::string_view CurrentLine, ConfigDataStruct& ConfigData,
                   Cart_Database& romforge_cfg) {
  std::string_view Parameter;
  size_t PtrLine = 0;
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    if (Index == First_Line_Fields) {
      do {
        if (!Read_Database_Line(romforge_cfg, CurrentLine)) {
          Fatal("Error: End of ROMFORGE.CFG file reached prematurely!");
        }
      } while (!Is_Line_Of_Data(CurrentLine));
      PtrLine = 0;
    }
    PtrLine = Get_Next_Parameter(CurrentLine, PtrLine, Parameter);
    Store_Field(ConfigData, Index, Parameter, romforge_cfg.Line_Number);
  }
}

void Get_Config_Data(const std::string& BinFilename, ConfigDataStruct& ConfigData) {
  Cart_Database romforge_cfg;
  Open_Database(romforge_cfg);
  const std::string BinFilename2 = BinFilename + ".bin";
  // Only a line led by the key's first letter, in either case, can match.
  const char Lead = BinFilename2[0];
  const char Other_Lead =
      Upper_Case(Lead) != Lead ? Upper_Case(Lead) : Lower_Case(Lead);
  std::string_view CurrentLine;
  bool Record_Read = false;
  while (!Record_Read &&
         Take_Database_Line(romforge_cfg, romforge_cfg.Reader.Read_Line_Led_By(
                                              Lead, Other_Lead, CurrentLine,
                                              romforge_cfg.Line_Number))) {
    if (Is_Line_Of_Data(CurrentLine) && First_Field_Is(CurrentLine, BinFilename2)) {
      Retrieve_Data(CurrentLine, ConfigData, romforge_cfg);
      Record_Read = true;
    }
  }
  if (!Record_Read) {
    std::printf(
        "\nWarning: No data found in ROMFORGE.CFG, so default VCS file will be generated.");
    std::printf(
        "\n         Please verify that cartridge Name, Image and Type are correct.\n");
    Init_Default_VCS(BinFilename, ConfigData);
  }
}
