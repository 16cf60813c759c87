// A problem of a record of the database, as the database's reader and the
// check's judges find it: what it is and where, as plain data. How it is told
// is the report's.
#ifndef ROMFORGE_PROBLEM_H_
#define ROMFORGE_PROBLEM_H_

#include <cstddef>
#include <string>
#include <string_view>

// The kinds of problem a database can have, in the order the check's summary
// counts them: first what stops the batch run, then what passes in silence.
enum Problem_Kind : size_t {
  Out_Of_Step,
  Miscounted_Line,
  Missing_Field,
  Value_Too_Long,
  Path_In_Image,
  No_Second_Line,
  Nul_Byte_Met,
  Read_Error,
  Invalid_Value,
  Type_Not_Fitting,
  Ends_In_Space,
  Same_Property_File,
  Short_Name_File,
  Device_Name,
  Other_Extension,
  Not_Found_By_Name,
  Empty_Base_Name,
  Tab_In_Line,
  Ignored_Text,
  After_End_Mark,
  Kind_Count
};

// Why lines are out of step: how the pairing of first and second lines broke.
enum class Step_Cause {
  Stray,           // neither a first line nor a second
  No_Second_Line,  // a first line where the record at hand needs its second
  Repeats_First,   // a copy of the record's first line where its second is due
  No_First_Line,   // a second line where a first line is due
  Repeats_Second,  // a copy of the second line just above
};

// A problem of a record, as the database's reader finds it: what it is and
// where. Only the top of a run decides what it does: end the run, pass over
// the record, or go into the check's report.
struct Record_Problem {
  Problem_Kind Kind = Missing_Field;
  unsigned long Line = 0;  // where it is told
  size_t Column = 0;       // 0: the whole line or record
  size_t Field = 0;        // Missing_Field, Value_Too_Long, Path_In_Image
  std::string Value;       // Value_Too_Long, Path_In_Image
  // Out_Of_Step: why; the record at hand (0 for none); a comment that holds
  // the line missing (0 for none), also for No_Second_Line.
  Step_Cause Cause = Step_Cause::Stray;
  unsigned long Record_Line = 0;
  unsigned long Commented_Line = 0;
  bool Out_Of_Memory = false;  // Read_Error: a line too long for the memory available
  // The image of the record passed over, where its first line names one.
  std::string Image;
  // What the batch run meets at the problem, and on which line, for the
  // message that ends a run that stops there: Kind and Line, unless lines out
  // of step explain it.
  Problem_Kind Stops_As = Missing_Field;
  unsigned long Stops_Line = 0;
};

// The problem Kind of field Index, its value Value, at Column of line Line.
inline Record_Problem Field_Problem(Problem_Kind Kind, unsigned long Line,
                                    size_t Column, size_t Index,
                                    std::string_view Value = {}) {
  Record_Problem Problem;
  Problem.Kind = Problem.Stops_As = Kind;
  Problem.Line = Problem.Stops_Line = Line;
  Problem.Column = Column;
  Problem.Field = Index;
  Problem.Value.assign(Value);
  return Problem;
}

#endif  // ROMFORGE_PROBLEM_H_
