// An independent reading of a database, written from its format alone, that the
// fuzz targets hold the program's reading against.
#ifndef ROMFORGE_FUZZ_MODEL_H_
#define ROMFORGE_FUZZ_MODEL_H_

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "cartdb.h"
#include "vcsfile.h"

namespace model {

constexpr size_t Field_Count = 18;
using Record = std::array<std::string, Field_Count>;  // in the order they are read

// The longest value of each field, in the order they are read.
constexpr size_t Capacity[Field_Count] = {79, 79, 5, 4, 4, 4, 4, 4, 1,
                                          1,  5,  4, 4, 4, 4, 4, 4, 4};

// A byte order mark at the start is no data, data ends at the first 0x1A, CRs
// vanish, and lines end at LF.
inline std::vector<std::string> Lines(const std::string& Bytes) {
  size_t Begin = Bytes.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0;
  std::string Text = Bytes.substr(Begin, Bytes.find('\x1a') - Begin);
  Text.erase(std::remove(Text.begin(), Text.end(), '\r'), Text.end());
  std::vector<std::string> Result;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    if (End == std::string::npos) {
      End = Text.size();
    }
    Result.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Result;
}

inline bool Is_Data(const std::string& Line) {
  size_t First = Line.find_first_not_of(' ');
  return First != std::string::npos && Line[First] != '#';
}

inline bool Has_Nul(const std::string& Line) {
  return Line.find('\0') != std::string::npos;
}

// Appends Count fields of Line to Out; false when the line has fewer.
inline bool Split(const std::string& Line, size_t Count,
                  std::vector<std::string>& Out) {
  size_t At = 0;
  for (size_t Index = 0; Index < Count; ++Index) {
    while (At < Line.size() && Line[At] == ' ') {
      ++At;
    }
    size_t Semicolon = Line.find(';', At);
    if (Semicolon == std::string::npos) {
      return false;
    }
    Out.push_back(Line.substr(At, Semicolon - At));
    At = Semicolon + 1;
  }
  return true;
}

// Reads the record whose first line is Lines[At]; leaves At on its second line.
// False on any fault the record has.
inline bool Read_Record(const std::vector<std::string>& Lines, size_t& At,
                        Record& Out) {
  std::vector<std::string> Texts;
  if (!Split(Lines[At], 2, Texts)) {
    return false;
  }
  do {
    if (++At == Lines.size() || Has_Nul(Lines[At])) {
      return false;
    }
  } while (!Is_Data(Lines[At]));
  if (!Split(Lines[At], 16, Texts)) {
    return false;
  }
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    if (Texts[Index].size() > Capacity[Index]) {
      return false;
    }
    Out[Index] = Texts[Index];
  }
  return true;
}

// Whether a data line reads as a record's second line: fifteen fields at least
// (one may have slipped), or three with a cartridge type first. The batch run
// takes such a line as a first line without stopping, and writes a wrong file.
inline bool Reads_As_Second_Line(const std::string& Line) {
  static const char* const Types[] = {"2K", "4K",   "E0",   "E7",   "F6",  "F8",
                                      "FE", "F4SC", "F6SC", "F8SC", "FASC"};
  size_t Semicolons = static_cast<size_t>(std::count(Line.begin(), Line.end(), ';'));
  if (Semicolons >= 15) {
    return true;
  }
  size_t First = Line.find_first_not_of(' ');
  std::string Type = Line.substr(First, Line.find(';') - First);
  Type.erase(Type.find_last_not_of(' ') + 1);
  return Semicolons >= 3 &&
         std::find(std::begin(Types), std::end(Types), Type) != std::end(Types);
}

inline Record From_Program(const ConfigDataStruct& ConfigData) {
  return {ConfigData.Cart_Image,    ConfigData.Cart_Name,    ConfigData.Cart_Type,
          ConfigData.Dsp_FrameRate, ConfigData.Dsp_YStart,   ConfigData.Dsp_Height,
          ConfigData.Dsp_XStart,    ConfigData.Dsp_Width,    ConfigData.Con_LeftDiff,
          ConfigData.Con_RightDiff, ConfigData.Con_TVType,   ConfigData.Ctrl_Paddle0,
          ConfigData.Ctrl_Paddle1,  ConfigData.Ctrl_Paddle2, ConfigData.Ctrl_Paddle3,
          ConfigData.Ctrl_Joy0,     ConfigData.Ctrl_Joy1,    ConfigData.Timer_Adj};
}

// The property-file keys of the fields, in the order they are read.
constexpr const char* Keys[Field_Count] = {
    "Cartridge.Image",         "Cartridge.Name",         "Cartridge.Type",
    "Display.FrameRate",       "Display.YStart",         "Display.Height",
    "Display.XStart",          "Display.Width",          "Console.LeftDifficulty",
    "Console.RightDifficulty", "Console.TelevisionType", "Controller.Paddle0",
    "Controller.Paddle1",      "Controller.Paddle2",     "Controller.Paddle3",
    "Controller.Joystick0",    "Controller.Joystick1",   "Timer.Adjustment"};

inline std::string Property_File(const ConfigDataStruct& ConfigData) {
  Dos_Text Text;
  VCS_File_Text(ConfigData, Text);
  return std::string(Text.Bytes());
}

// Whether Text is a DOS text whose key lines hold exactly the record's values.
inline bool Text_Holds(const std::string& Text, const Record& Values) {
  for (size_t At = 0; At < Text.size(); ++At) {
    bool Lone_Cr = Text[At] == '\r' && (At + 1 == Text.size() || Text[At + 1] != '\n');
    bool Lone_Lf = Text[At] == '\n' && (At == 0 || Text[At - 1] != '\r');
    if (Lone_Cr || Lone_Lf) {
      return false;
    }
  }
  if (Text.size() < 2 || Text.compare(Text.size() - 2, 2, "\r\n") != 0) {
    return false;
  }
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    const std::string Line =
        std::string("\r\n") + Keys[Index] + " = " + Values[Index] + "\r\n";
    if (Text.find(Line) == std::string::npos) {
      return false;
    }
  }
  return true;
}

}  // namespace model

#endif  // ROMFORGE_FUZZ_MODEL_H_
