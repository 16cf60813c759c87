// The lines of the database ROMFORGE.CFG: which are data, the fields of one, and
// how data lines pair into records of a first and a second line, as the
// records were meant, so that a run can say where the pairing breaks and take
// the lines in step again after it.
#ifndef ROMFORGE_DBLINES_H_
#define ROMFORGE_DBLINES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "problem.h"

constexpr size_t Second_Line_Fields = Field_Count - First_Line_Fields;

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

// The fields of a data line as a second line would take them: sixteen at most.
struct Taken_Fields {
  std::string_view Values[Second_Line_Fields];
  size_t Count = 0;
  size_t End = 0;  // where the text after the last one taken starts
};

inline void Take(std::string_view Text, Taken_Fields& Taken) {
  size_t PtrLine = 0;
  Taken.Count = Take_Fields(Text, PtrLine, Taken.Values, Second_Line_Fields);
  Taken.End = PtrLine;
}

// A line of the database: its text without CRs, its number, and where CRs were
// dropped from inside it, so that a column counts the bytes of the line as it
// stands in the file, as editors and compilers count them.
struct Line_At_Hand {
  std::string_view Text;
  unsigned long Number;
  const std::vector<size_t>* Crs_Dropped;

  size_t Column(size_t Offset) const {
    size_t Column = Offset + 1;
    for (size_t Kept : *Crs_Dropped) {
      Column += Kept <= Offset ? 1 : 0;
    }
    return Column;
  }
  // The column where Part, a piece of the text, starts.
  size_t Column(std::string_view Part) const {
    return Column(static_cast<size_t>(Part.data() - Text.data()));
  }
};

// Whether the first value of a line is a cartridge type, as a second line's is.
bool Leads_With_Type(const Taken_Fields& Taken);

// The place of a data line in the records, as the pairing settles it.
struct Placement {
  enum Role_Kind { First_Line, Second_Line, Out_Of_Step };
  Role_Kind Role = First_Line;
  Line_At_Hand Line = {};
  const Taken_Fields* Taken = nullptr;  // the line's fields
  // Out_Of_Step: why, the record at hand (0 for none), and a comment that holds
  // the line missing (0 for none).
  Step_Cause Cause = Step_Cause::Stray;
  unsigned long Record_Line = 0;
  unsigned long Commented_Line = 0;
};

// The problem of a line out of step.
Record_Problem Step_Problem(const Placement& Placed);

// The most placements one line settles: a held line's, then the line's own
// (out of step, and the record it starts).
constexpr size_t Most_Placements = 3;

// Pairs the data lines of a database, fed one after another, into records of a
// first and a second line as they were meant. Where the lines stop pairing as
// the batch run reads them, it says so once, at the line where it sees it, and
// takes the lines as they were meant from there on. A line that is neither a
// first nor a second line is held until the next data line tells whether it is
// a stray line.
class Record_Pairing {
 public:
  Record_Pairing() = default;
  Record_Pairing(const Record_Pairing&) = delete;
  Record_Pairing& operator=(const Record_Pairing&) = delete;

  // Places a data line and its fields: into Placed go the places it settles,
  // in the order of the lines; returns how many. The text of a placement lasts
  // until the next call.
  size_t Place(const Line_At_Hand& Line, const Taken_Fields& Taken, Placement* Placed);
  // Notes a comment line that holds what reads as a record's line, for naming
  // it where that line turns out to be missing.
  void Watch_Comment(const Line_At_Hand& Line);
  // Settles a held line where the data ends (Ended) or reading stops.
  size_t Settle_At_End(bool Ended, Placement* Placed);
  // At the end of the data: whether the record at hand still lacks its second
  // line, and then its problem.
  bool Unfinished(Record_Problem& Problem) const;

  unsigned long Records() const { return Record_Count; }

 private:
  void Start_Record(const Line_At_Hand& Line, const Taken_Fields& Taken,
                    Placement*& Placed);
  void Finish_Record(const Line_At_Hand& Line, const Taken_Fields& Taken,
                     Placement*& Placed);
  void Without_Second_Line(const Line_At_Hand& Line, const Taken_Fields& Taken,
                           Placement*& Placed);
  void Without_First_Line(const Line_At_Hand& Line, const Taken_Fields& Taken,
                          Placement*& Placed);
  void Stray_Line(const Line_At_Hand& Line, Placement*& Placed);
  void Hold(const Line_At_Hand& Line);
  void Settle_Held(const Taken_Fields* Next, bool Ended, Placement*& Placed);

  unsigned long Record_Count = 0;
  bool Second_Line_Due = false;
  unsigned long Record_Line = 0;         // the first line of the record at hand
  std::string Record_Text;               // and its text
  unsigned long Last_Second_Record = 0;  // the record of the last second line
  unsigned long Last_Second_Number = 0;  // its line
  std::string Last_Second_Text;
  // Comments since the last data line that hold a record's line.
  unsigned long Commented_First = 0;
  unsigned long Commented_Second = 0;
  bool Held = false;
  std::string Held_Text;
  unsigned long Held_Number = 0;
  std::vector<size_t> Held_Crs;
  std::string Settled_Text;  // the held line once its place is settled
  std::vector<size_t> Settled_Crs;
  Taken_Fields Held_Taken;
};

#endif  // ROMFORGE_DBLINES_H_
