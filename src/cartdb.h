// The cartridge database ROMFORGE.CFG: the properties record's defaults, the
// reading of one two-line record, and the search for one ROM's record.
#ifndef ROMFORGE_CARTDB_H_
#define ROMFORGE_CARTDB_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "blockscan.h"
#include "fields.h"
#include "platform.h"

constexpr const char* Database_Name = "ROMFORGE.CFG";

// The open database, with the number of the line last read (the first is 1).
struct Cart_Database {
  Text_Reader Reader;
  unsigned long Line_Number = 0;
};

// Fills the record with the defaults for the ROM base name BinFilename.
void Init_Default_VCS(const std::string& BinFilename, ConfigDataStruct& ConfigData);

// Whether a line is a record's line rather than a comment or a blank line, its
// CRs dropped or not: CRs are passed over as spaces are, so that the check of a
// large database tells its lines before it drops their CRs.
inline int Is_Line_Of_Data(std::string_view CurrentLine) {
  size_t First = 0;
  while (First < CurrentLine.size() &&
         (CurrentLine[First] == ' ' || CurrentLine[First] == '\r')) {
    ++First;
  }
  return First < CurrentLine.size() && CurrentLine[First] != '#' ? 1 : 0;
}

// Takes the semicolon-ended field at PtrLine into Parameter, without the spaces
// before it, and moves PtrLine past its semicolon; false, with nothing moved,
// when the line has no more fields. Find_Semicolon(Line, From) is the position
// of the first semicolon at or after From, or the line's size: the check of a
// large database finds them a block at a time.
template <typename Semicolon_Search>
ROMFORGE_ALWAYS_INLINE bool Take_Field(std::string_view CurrentLine, size_t& PtrLine,
                                       std::string_view& Parameter,
                                       Semicolon_Search&& Find_Semicolon) {
  size_t First = PtrLine;
  while (First < CurrentLine.size() && CurrentLine[First] == ' ') {
    ++First;
  }
  size_t Semicolon = Find_Semicolon(CurrentLine, First);
  if (Semicolon == CurrentLine.size()) {
    return false;
  }
  Parameter = std::string_view(CurrentLine.data() + First, Semicolon - First);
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

// The file name less its extension, the part from its last dot on: GAME.BIN
// gives GAME, "GAME." GAME, ".bin" the empty name, A.B.C gives A.B.
std::string_view Base_Name(std::string_view filename);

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
