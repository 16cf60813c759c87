// The cartridge database ROMFORGE.CFG: the properties record, its defaults, the
// reading of one two-line record, and the search for one ROM's record.
#ifndef ROMFORGE_CARTDB_H_
#define ROMFORGE_CARTDB_H_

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

// The open database, with the number of the line last read (the first is 1).
struct Cart_Database {
  Text_Reader Reader;
  unsigned long Line_Number = 0;
};

// Fills the record with the defaults for the ROM base name BinFilename.
void Init_Default_VCS(const std::string& BinFilename, ConfigDataStruct& ConfigData);

// Whether a line is a record's line rather than a comment or a blank line.
int Is_Line_Of_Data(std::string_view CurrentLine);

// Takes the semicolon-ended field at PtrLine into Parameter and returns the
// position after its semicolon. Ends the run when the line has no more fields.
size_t Get_Next_Parameter(std::string_view CurrentLine, size_t PtrLine,
                          std::string_view& Parameter);

// Opens ROMFORGE.CFG, or ends the run when it cannot be opened.
void Open_Database(Cart_Database& romforge_cfg);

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
