// The cartridge database ROMFORGE.CFG: the properties record's defaults, the
// walk of the records, and the search for one ROM's record. A problem found
// here is given back as a value: nothing here prints or ends the run.
#ifndef ROMFORGE_CARTDB_H_
#define ROMFORGE_CARTDB_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "dblines.h"
#include "dostext.h"
#include "fields.h"
#include "names.h"
#include "problem.h"

constexpr const char* Database_Name = "ROMFORGE.CFG";

// The open database, with the number of the line last read (the first is 1).
struct Cart_Database {
  Text_Reader Reader;
  unsigned long Line_Number = 0;
  const char* Name = Database_Name;  // another for the check of a draft
};

// Fills the record with the defaults for the ROM base name BinFilename, whose
// image, which names the cartridge too, is its Default_Image unless Image names
// it. False where the names do not fit their fields (a base name longer than
// Max_Base_Name), which are then left as they were.
bool Init_Default_VCS(const std::string& BinFilename, ConfigDataStruct& ConfigData,
                      std::string_view Image = {});

// Opens the database; false when there is none. One that is there but cannot be
// opened gives a read error at its first read.
bool Open_Database(Cart_Database& romforge_cfg);

// Reads the next line, counting it; what the reader met in its place (the end
// of the data, a read error, a NUL byte) is left to the caller.
inline Text_Reader::Result Next_Database_Line(Cart_Database& romforge_cfg,
                                              std::string_view& CurrentLine) {
  Text_Reader::Result Result = romforge_cfg.Reader.Read_Line(CurrentLine);
  romforge_cfg.Line_Number += Result == Text_Reader::Line ? 1 : 0;
  return Result;
}

// The problem of what the reader met in place of a line, Result: a read error
// or a NUL byte, which would otherwise cut a value short unseen; false at the
// end of the data.
bool Line_Problem(const Cart_Database& romforge_cfg, Text_Reader::Result Result,
                  Record_Problem& Problem);

// Fills the record from the record whose first line is CurrentLine, the line
// last read, reading its second line from the database; false, with the
// problem, where the record cannot be read as it stands.
bool Retrieve_Data(std::string_view CurrentLine, ConfigDataStruct& ConfigData,
                   Cart_Database& romforge_cfg, Record_Problem& Problem);

// The walk of the records of the database, one after another.
class Record_Walk {
 public:
  enum Reading {
    // As the batch run reads them: every data line that is not taken as a
    // record's second line starts one. A problem ends the walk.
    As_Batch,
    // As the check pairs them: where the lines are out of step, or a record
    // cannot be read, that is the problem, and the walk goes on past it.
    In_Step,
  };
  enum Result { Record, Problem, End };

  Record_Walk(Cart_Database& romforge_cfg, Reading How)
      : romforge_cfg(romforge_cfg), How(How) {}
  Record_Walk(const Record_Walk&) = delete;
  Record_Walk& operator=(const Record_Walk&) = delete;

  // The next record, in ConfigData, or the next problem. A record's image holds
  // no path.
  Result Next(ConfigDataStruct& ConfigData, Record_Problem& Problem);
  // The first line of the record given last.
  unsigned long Record_Line() const { return First_Line; }
  // In_Step: the line where the problem given last was met, as the pairing
  // placed it, for telling the problem as the check tells that line; nullptr
  // where no one line holds it (what the reader met, the end of the data).
  // Its text lasts until the next call of Next.
  const Placement* Problem_Line() const { return Problem_At; }

 private:
  Result Next_As_Batch(ConfigDataStruct& ConfigData, Record_Problem& Problem);
  Result Next_In_Step(ConfigDataStruct& ConfigData, Record_Problem& Problem);

  Cart_Database& romforge_cfg;
  const Reading How;
  unsigned long First_Line = 0;
  // In_Step: the places of the lines read, the record at hand, and what ends
  // the walk.
  Record_Pairing Pairing;
  Taken_Fields Taken;
  Placement Placed[Most_Placements];
  size_t Placed_Count = 0;
  size_t Placed_Done = 0;
  const Placement* Problem_At = nullptr;
  enum { Open, Broken, None } Record_At_Hand = None;
  size_t Image_Column = 0;  // of the record at hand's image
  bool Ended = false;
  bool Has_Last_Problem = false;
  Record_Problem Last_Problem;
};

// What the lookup of one ROM found.
enum class Lookup { Found, Defaults, Name_Too_Long, No_Database, Problem };

// Fills the record for the ROM base name BinFilename from the database
// (Found), or with the defaults where the database has no record for it
// (Defaults). A name typed with the extension .a26, Typed_Image, is looked for
// first, and names the image of the defaults. Where there is no record of either,
// the record of the image Whole.bin or Whole.a26 is taken, Whole being the name
// typed where Base_Name took something off it (Whole_Base_Name): both begin
// with BinFilename. A record found may spell its image in another case than the
// key. Name_Too_Long, where the defaults cannot hold the name, comes before the
// database is opened. No_Database and Problem leave the record as it may be.
Lookup Get_Config_Data(const std::string& BinFilename, ConfigDataStruct& ConfigData,
                       Record_Problem& Problem, std::string_view Typed_Image = {},
                       std::string_view Whole = {});

// A text that records are added to, as they are to a report.
struct Text_Sink {
  std::string& Text;
  void Add(std::string_view Part) { Text.append(Part); }
  void Add(char Letter) { Text.push_back(Letter); }
};

// The record as the database holds it: its comment line, Comment, then its two
// lines of fields. Out is a report or a text.
template <typename Sink>
void Add_Record_Text(std::string_view Comment, const ConfigDataStruct& Record,
                     std::string_view Eol, Sink& Out) {
  Out.Add(Comment);
  Out.Add(Eol);
  for (size_t Index = 0; Index < Field_Count; ++Index) {
    Out.Add(Field_Text(Record, Index));
    Out.Add(';');
    if (Index + 1 == First_Line_Fields || Index + 1 == Field_Count) {
      Out.Add(Eol);
    }
  }
}

#endif  // ROMFORGE_CARTDB_H_
