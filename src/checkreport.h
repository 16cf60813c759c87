// The report of the check: one line for each problem, "NAME:LINE:COLUMN: KIND:
// TEXT", in the order of the lines, counted by kind for the summary.
#ifndef ROMFORGE_CHECKREPORT_H_
#define ROMFORGE_CHECKREPORT_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "report.h"

class Check_Report {
 public:
  // The report of the database Name on To; with Errors_Only, the lines of its
  // warnings and notes are left out, as a run that passes over a record tells
  // only why.
  explicit Check_Report(const char* Name, std::FILE* To = stdout,
                        bool Errors_Only = false)
      : Name(Name), Text(To), Errors_Only(Errors_Only) {}

  // Adds the line "NAME:LINE:COLUMN: error: TEXT" (no column when Column is 0),
  // its text made of Pieces.
  template <typename... Piece>
  void Error(Problem_Kind Kind, unsigned long Line, size_t Column,
             const Piece&... Pieces) {
    ++Errors;
    ++Counts[Kind];
    Add_Report_Line(Text, Name, Line, Column, "error", Pieces...);
  }
  template <typename... Piece>
  void Warning(Problem_Kind Kind, unsigned long Line, size_t Column,
               const Piece&... Pieces) {
    ++Warnings;
    ++Counts[Kind];
    if (!Errors_Only) {
      Add_Report_Line(Text, Name, Line, Column, "warning", Pieces...);
    }
  }
  // Adds the line "NAME:LINE:COLUMN: note: TEXT": what may be wrong, told
  // without counting as a problem.
  template <typename... Piece>
  void Note(unsigned long Line, size_t Column, const Piece&... Pieces) {
    if (!Errors_Only) {
      Add_Report_Line(Text, Name, Line, Column, "note", Pieces...);
    }
  }
  // A problem of a record as the database's reader tells it, with its column.
  void Error(const Record_Problem& Problem) {
    ++Errors;
    ++Counts[Problem.Kind];
    Add_Problem(Text, Name, Problem, true);
  }
  // "NAME: N records, N errors, N warnings", and after a problem the count of
  // each kind, as in "(2 invalid values, 1 tab)".
  void Add_Summary(unsigned long Records);
  void Write_Out() { Text.Write_Out(); }
  bool Has_Errors() const { return Errors > 0; }
  unsigned long Error_Count() const { return Errors; }

 private:
  const std::string_view Name;
  Report_Text Text;
  const bool Errors_Only;
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
  unsigned long Counts[Kind_Count] = {};
};

#endif  // ROMFORGE_CHECKREPORT_H_
