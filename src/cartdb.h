// The cartridge database ROMFORGE.CFG: the properties record's defaults, the
// reading of one two-line record, and the search for one ROM's record.
#ifndef ROMFORGE_CARTDB_H_
#define ROMFORGE_CARTDB_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "dostext.h"
#include "fields.h"
#include "report.h"

constexpr const char* Database_Name = "ROMFORGE.CFG";

// The open database, with the number of the line last read (the first is 1).
struct Cart_Database {
  Text_Reader Reader;
  unsigned long Line_Number = 0;
  const char* Name = Database_Name;  // another for the check of a draft
};

// Tells on standard error, as the check tells it, an error of line Line of the
// database; what the run printed before comes first.
template <typename... Piece>
void Tell_Record_Error(const Cart_Database& romforge_cfg, unsigned long Line,
                       const Piece&... Pieces) {
  std::fflush(stdout);
  Report_Text Report(stderr);
  Add_Report_Line(Report, romforge_cfg.Name, Line, 0, "error", Pieces...);
  Report.Write_Out();
}

// Fills the record with the defaults for the ROM base name BinFilename.
void Init_Default_VCS(const std::string& BinFilename, ConfigDataStruct& ConfigData);

// Whether a line is a record's line rather than a comment or a blank line.
inline int Is_Line_Of_Data(std::string_view CurrentLine) {
  size_t First = CurrentLine.find_first_not_of(' ');
  return First != std::string_view::npos && CurrentLine[First] != '#' ? 1 : 0;
}

// Takes the semicolon-ended fields of CurrentLine from PtrLine on into Values,
// each without the spaces before it: as many as there are, Most at most (no
// more than a second line's sixteen). Returns how many it took, and moves
// PtrLine past the last one's semicolon.
size_t Take_Fields(std::string_view CurrentLine, size_t& PtrLine,
                   std::string_view* Values, size_t Most);

// The base name of a ROM file name: the name less its extension, the part from
// its last dot on ("Mr. Do!.bin" gives "Mr. Do!", "GAME." gives "GAME").
std::string_view Base_Name(std::string_view filename);

// Turns a ROM file name into its base name: refuses any path, then takes off
// the extension.
void Format_Filename(std::string& filename);

// Whether a ROM file name holds a path, which Format_Filename refuses.
bool Holds_Path(std::string_view filename);

// Opens ROMFORGE.CFG; false when there is none. One that is there but cannot be
// opened gives an error at its first read.
bool Open_Database_If_There(Cart_Database& romforge_cfg);

// Opens ROMFORGE.CFG, or ends the run when there is none.
void Open_Database(Cart_Database& romforge_cfg);

// Ends the run over a database that cannot be read (on standard error, why, when
// it was a line too long for the memory available).
[[noreturn]] void Database_Unreadable(const Cart_Database& romforge_cfg);

// Reads the next line, counting it; what the reader met in its place (the end
// of the data, a read error, a NUL byte) is left to the caller.
inline Text_Reader::Result Next_Database_Line(Cart_Database& romforge_cfg,
                                              std::string_view& CurrentLine) {
  Text_Reader::Result Result = romforge_cfg.Reader.Read_Line(CurrentLine);
  romforge_cfg.Line_Number += Result == Text_Reader::Line ? 1 : 0;
  return Result;
}

// Ends the run over what the reader met in place of a line, Result: a read
// error or a NUL byte, which would otherwise cut a value short unseen; false at
// the end of the data.
bool Database_Line_Missing(const Cart_Database& romforge_cfg,
                           Text_Reader::Result Result);

// Reads the next line; false at the end of the data. Ends the run on a read
// error or a NUL byte.
inline bool Read_Database_Line(Cart_Database& romforge_cfg,
                               std::string_view& CurrentLine) {
  Text_Reader::Result Result = Next_Database_Line(romforge_cfg, CurrentLine);
  return Result == Text_Reader::Line || Database_Line_Missing(romforge_cfg, Result);
}

// Fills the record from the record whose first line is CurrentLine, reading its
// second line from the database.
void Retrieve_Data(std::string_view CurrentLine, ConfigDataStruct& ConfigData,
                   Cart_Database& romforge_cfg);

// Reads the next record of the database into the record, as the batch run
// walks it: every data line not taken as a record's second line starts one.
// Record_Line is its first line; false at the end of the data.
bool Next_Record(Cart_Database& romforge_cfg, ConfigDataStruct& ConfigData,
                 unsigned long& Record_Line);

// Fills the record for the ROM base name BinFilename from the database, or with
// the defaults (and a warning, and on standard error the key looked for) when
// the database has no record for it; false then.
bool Get_Config_Data(const std::string& BinFilename, ConfigDataStruct& ConfigData);

#endif  // ROMFORGE_CARTDB_H_
