#include "cartdb.h"

#include <cstdio>
#include <cstring>

namespace {

// Copies Text into Field, which the callers have made sure it fits.
template <size_t Size>
void Copy_Text(char (&Field)[Size], std::string_view Text) {
  size_t Length = Text.size() < Size ? Text.size() : Size - 1;
  std::memcpy(Field, Text.data(), Length);
  Field[Length] = '\0';
}

// Stores a field read from line Line_Number of the database. A value too long for
// its field is refused, never cut: a shortened value would be a silent lie.
template <size_t Size>
void Store_Field(char (&Field)[Size], const char* Key, std::string_view Value,
                 unsigned long Line_Number) {
  if (Value.size() > Size - 1) {
    Fatal("Error: %s in line %lu of ROMFORGE.CFG is longer than %d characters!", Key,
          Line_Number, static_cast<int>(Size - 1));
  }
  Copy_Text(Field, Value);
}

char Upper_Case(char Letter) {
  return Letter >= 'a' && Letter <= 'z' ? static_cast<char>(Letter - 'a' + 'A')
                                        : Letter;
}

bool Equal_Ignoring_Case(std::string_view Left, std::string_view Right) {
  if (Left.size() != Right.size()) {
    return false;
  }
  for (size_t Index = 0; Index < Left.size(); ++Index) {
    if (Upper_Case(Left[Index]) != Upper_Case(Right[Index])) {
      return false;
    }
  }
  return true;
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
  Copy_Text(ConfigData.Cart_Name, BinFilename2);
  Copy_Text(ConfigData.Cart_Image, BinFilename2);
  Copy_Text(ConfigData.Cart_Type, "2K");
  Copy_Text(ConfigData.Dsp_FrameRate, "60");
  Copy_Text(ConfigData.Dsp_YStart, "38");
  Copy_Text(ConfigData.Dsp_Height, "200");
  Copy_Text(ConfigData.Dsp_XStart, "0");
  Copy_Text(ConfigData.Dsp_Width, "160");
  Copy_Text(ConfigData.Con_LeftDiff, "B");
  Copy_Text(ConfigData.Con_RightDiff, "B");
  Copy_Text(ConfigData.Con_TVType, "Color");
  Copy_Text(ConfigData.Ctrl_Paddle0, "None");
  Copy_Text(ConfigData.Ctrl_Paddle1, "None");
  Copy_Text(ConfigData.Ctrl_Paddle2, "None");
  Copy_Text(ConfigData.Ctrl_Paddle3, "None");
  Copy_Text(ConfigData.Ctrl_Joy0, "0");
  Copy_Text(ConfigData.Ctrl_Joy1, "1");
  Copy_Text(ConfigData.Timer_Adj, "0");
}

int Is_Line_Of_Data(std::string_view CurrentLine) {
  size_t First = CurrentLine.find_first_not_of(' ');
  return First != std::string_view::npos && CurrentLine[First] != '#';
}

size_t Get_Next_Parameter(std::string_view CurrentLine, size_t PtrLine,
                          std::string_view& Parameter) {
  while (PtrLine < CurrentLine.size() && CurrentLine[PtrLine] == ' ') {
    ++PtrLine;
  }
  size_t Semicolon = CurrentLine.find(';', PtrLine);
  if (Semicolon == std::string_view::npos) {
    Fatal("Error: Unexpected end of line!");
  }
  Parameter = CurrentLine.substr(PtrLine, Semicolon - PtrLine);
  return Semicolon + 1;
}

void Open_Database(Cart_Database& romforge_cfg) {
  if (!romforge_cfg.Reader.Open(Database_Name)) {
    Fatal("File ROMFORGE.CFG was not found in current directory.");
  }
}

bool Read_Database_Line(Cart_Database& romforge_cfg, std::string_view& CurrentLine) {
  switch (romforge_cfg.Reader.Read_Line(CurrentLine)) {
    case Text_Reader::End:
      return false;
    case Text_Reader::Error:
      if (romforge_cfg.Reader.Out_Of_Memory()) {
        std::fprintf(stderr,
                     "romforge: line %lu of ROMFORGE.CFG is too long for the memory "
                     "available\n",
                     romforge_cfg.Line_Number + 1);
      }
      Fatal("Error: Could not read ROMFORGE.CFG!");
    case Text_Reader::Nul_Byte:
      Fatal("Error: Line %lu of ROMFORGE.CFG holds a NUL byte!",
            romforge_cfg.Line_Number + 1);
    case Text_Reader::Line:
      break;
  }
  ++romforge_cfg.Line_Number;
  return true;
}

void Retrieve_Data(std::string_view CurrentLine, ConfigDataStruct& ConfigData,
                   Cart_Database& romforge_cfg) {
  std::string_view Parameter;
  size_t PtrLine = 0;
  auto Take = [&](auto& Field, const char* Key) {
    PtrLine = Get_Next_Parameter(CurrentLine, PtrLine, Parameter);
    Store_Field(Field, Key, Parameter, romforge_cfg.Line_Number);
  };

  Take(ConfigData.Cart_Image, "Cartridge.Image");
  Take(ConfigData.Cart_Name, "Cartridge.Name");

  do {
    if (!Read_Database_Line(romforge_cfg, CurrentLine)) {
      Fatal("Error: End of ROMFORGE.CFG file reached prematurely!");
    }
  } while (!Is_Line_Of_Data(CurrentLine));
  PtrLine = 0;

  Take(ConfigData.Cart_Type, "Cartridge.Type");
  Take(ConfigData.Dsp_FrameRate, "Display.FrameRate");
  Take(ConfigData.Dsp_YStart, "Display.YStart");
  Take(ConfigData.Dsp_Height, "Display.Height");
  Take(ConfigData.Dsp_XStart, "Display.XStart");
  Take(ConfigData.Dsp_Width, "Display.Width");
  Take(ConfigData.Con_LeftDiff, "Console.LeftDifficulty");
  Take(ConfigData.Con_RightDiff, "Console.RightDifficulty");
  Take(ConfigData.Con_TVType, "Console.TelevisionType");
  Take(ConfigData.Ctrl_Paddle0, "Controller.Paddle0");
  Take(ConfigData.Ctrl_Paddle1, "Controller.Paddle1");
  Take(ConfigData.Ctrl_Paddle2, "Controller.Paddle2");
  Take(ConfigData.Ctrl_Paddle3, "Controller.Paddle3");
  Take(ConfigData.Ctrl_Joy0, "Controller.Joystick0");
  Take(ConfigData.Ctrl_Joy1, "Controller.Joystick1");
  Take(ConfigData.Timer_Adj, "Timer.Adjustment");
}

void Get_Config_Data(const std::string& BinFilename, ConfigDataStruct& ConfigData) {
  Cart_Database romforge_cfg;
  Open_Database(romforge_cfg);
  const std::string BinFilename2 = BinFilename + ".bin";
  std::string_view CurrentLine;
  bool Record_Read = false;
  while (!Record_Read && Read_Database_Line(romforge_cfg, CurrentLine)) {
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
