#include "dbcheck.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cartdb.h"
#include "fatal.h"
#include "report.h"
#include "written.h"

namespace {

// The kinds of problem, in the order the summary counts them: first what stops
// the batch run, then what passes in silence.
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
  Ends_In_Space,
  Same_Property_File,
  Not_Found_By_Name,
  Empty_Base_Name,
  Tab_In_Line,
  Ignored_Text,
  After_End_Mark,
  Kind_Count
};

struct Kind_Name {
  std::string_view One;
  std::string_view Many;
};
constexpr Kind_Name Kind_Names[Kind_Count] = {
    {"line out of step", "lines out of step"},
    {"miscounted line", "miscounted lines"},
    {"missing field", "missing fields"},
    {"value too long", "values too long"},
    {"path", "paths"},
    {"record without second line", "records without second line"},
    {"NUL byte", "NUL bytes"},
    {"read error", "read errors"},
    {"invalid value", "invalid values"},
    {"trailing space", "trailing spaces"},
    {"same property file", "same property files"},
    {"image not found by name", "images not found by name"},
    {"empty base name", "empty base names"},
    {"tab", "tabs"},
    {"ignored text", "ignored texts"},
    {"data after the end mark", "data after the end mark"},
};

constexpr size_t Second_Line_Fields = Field_Count - First_Line_Fields;

// A line of the database as the check has it: its text without CRs, its number,
// and where CRs were dropped from inside it, so that a column counts the bytes
// of the line as it stands in the file, as editors and compilers count them.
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

// The fields of a data line as a second line would take them: sixteen at most.
struct Taken_Fields {
  std::string_view Values[Second_Line_Fields];
  size_t Count = 0;
  size_t End = 0;  // where the text after the last one taken starts
};

void Take(std::string_view Text, Taken_Fields& Taken) {
  size_t PtrLine = 0;
  Taken.Count = Take_Fields(Text, PtrLine, Taken.Values, Second_Line_Fields);
  Taken.End = PtrLine;
}

// Where the text after a value and its semicolon starts in its line.
size_t After(std::string_view Text, std::string_view Value) {
  return static_cast<size_t>(Value.data() - Text.data()) + Value.size() + 1;
}

// A copy of a line, kept for comparing the next lines with it: every record's
// lines are kept, so a copy is a plain copy into room that is already there.
class Kept_Line {
 public:
  void Keep(std::string_view Line) {
    if (Line.size() > Room.size()) {
      Room.resize(2 * Line.size());
    }
    std::memcpy(Room.data(), Line.data(), Line.size());
    Size = Line.size();
  }
  std::string_view Text() const { return std::string_view(Room.data(), Size); }

 private:
  std::vector<char> Room = std::vector<char>(256);
  size_t Size = 0;
};

// The guesses at what a line was meant to be, for telling where the pairing
// of first and second lines breaks.
bool Leads_With_Type(const Taken_Fields& Taken) {
  if (Taken.Count == 0) {
    return false;
  }
  // An image name is mostly longer than any type's field: no need to compare.
  std::string_view First = Without_Trailing_Spaces(Taken.Values[0]);
  return First.size() < Fields[Cartridge_Type].Size &&
         Is_Valid_Value(Cartridge_Type, First);
}

// An image name and a cartridge name.
bool Reads_As_First_Line(const Taken_Fields& Taken) {
  return Taken.Count == First_Line_Fields && !Taken.Values[0].empty() &&
         !Leads_With_Type(Taken);
}

// A cartridge type and the fields after it, give or take a slip of the hand.
bool Reads_As_Second_Line(const Taken_Fields& Taken) {
  return Taken.Count >= Second_Line_Fields - 1 ||
         (Taken.Count > 2 && Leads_With_Type(Taken));
}

constexpr size_t Not_Valid = 1000;
// A value typed or left out with its semicolon takes more keystrokes than a
// semicolon alone: as unlikely as a value that is not valid.
constexpr size_t Whole_Value_Slip = Not_Valid;

// Whether Value is a number as long as one of the field's numbers: a value a
// keeper meant for the field ("50" for a frame rate), rather than one shifted
// into it.
bool Shaped_As_A_Choice(const Field_Facts& Facts, std::string_view Value) {
  if (!Is_Whole_Number(Value, -1, false)) {
    return false;
  }
  for (std::string_view Choice : Facts.Choices) {
    if (Choice.size() == Value.size() && Is_Whole_Number(Choice, -1, false)) {
      return true;
    }
  }
  return false;
}

// How unlikely a second line's sixteen values are, passing over the one at
// Skip: most for a value too long for its field, much for one that is not valid
// for it (databases do hold such values: less for one shaped as the field's
// values are, and a number over its field's limit is only unlikely), and for a number a
// little for each digit more or less than its field's default has, as "2000" is rather
// "200" and "0" than "2" and "000". Overflow tells whether a value does not fit its
// field.
size_t Guess_Cost(const std::string_view* Values, size_t Skip, bool& Overflow) {
  constexpr size_t Too_Long = 3 * Not_Valid;
  size_t Cost = 0;
  Overflow = false;
  for (size_t Index = 0; Index < Second_Line_Fields; ++Index) {
    if (Index == Skip) {
      continue;
    }
    size_t Field = First_Line_Fields + Index;
    const Field_Facts& Facts = Fields[Field];
    std::string_view Value = Without_Trailing_Spaces(Values[Index]);
    if (Values[Index].size() > Facts.Size - 1) {
      Overflow = true;
      Cost += Too_Long;
      continue;
    }
    bool Number = Facts.Valid == Valid_Values::Whole_Number ||
                  Facts.Valid == Valid_Values::Signed_Number;
    if (!Is_Valid_Value(Field, Value)) {
      bool Over_Limit =
          Number &&
          Is_Whole_Number(Value, -1, Facts.Valid == Valid_Values::Signed_Number);
      Cost += Over_Limit                         ? 1
              : Shaped_As_A_Choice(Facts, Value) ? Not_Valid / 2
                                                 : Not_Valid;
    }
    if (Number) {
      size_t Usual = std::string_view(Facts.Default).size();
      size_t Off = Value.size() > Usual ? Value.size() - Usual : Usual - Value.size();
      Cost += std::min<size_t>(Off, 2) + (Value.size() > 1 && Value[0] == '0' ? 1 : 0);
    }
  }
  return Cost;
}

// A guess at the one slip of the hand that gave a second line one field too
// few or too many, and its values as they were meant.
struct Mended_Line {
  enum Slip_Kind { None, Joined, Replaced, Missing, Doubled, Extra };
  Slip_Kind Slip = None;
  size_t At = 0;            // the field (of sixteen) the slip comes before
  std::string_view Where;   // what the message points at
  std::string_view Before;  // Joined, Replaced: the first of the two values
  std::string_view Values[Second_Line_Fields];
  size_t Cost = 0;  // how unlikely its values and its slip are
};

// The check walks the database as the batch run does, a record of two data
// lines after another, and reports what it finds in the order of the lines.
// Where the lines stop pairing as they were meant, it says so once and takes
// them as they were meant from there on.
class Database_Check {
 public:
  explicit Database_Check(const char* Name) { romforge_cfg.Name = Name; }
  int Run();

 private:
  // Adds the report line "NAME:LINE:COLUMN: KIND: TEXT" (no column when Column
  // is 0), its text made of Pieces.
  template <typename... Piece>
  void Add(unsigned long Line, size_t Column, std::string_view Kind,
           const Piece&... Pieces) {
    Add_Report_Line(Report, romforge_cfg.Name, Line, Column, Kind, Pieces...);
  }
  template <typename... Piece>
  void Error(Problem_Kind Problem, unsigned long Line, size_t Column,
             const Piece&... Pieces) {
    ++Errors;
    ++Counts[Problem];
    Add(Line, Column, "error", Pieces...);
  }
  template <typename... Piece>
  void Warning(Problem_Kind Problem, unsigned long Line, size_t Column,
               const Piece&... Pieces) {
    ++Warnings;
    ++Counts[Problem];
    Add(Line, Column, "warning", Pieces...);
  }
  enum class Next_Line { Data, End, Stop };

  void Walk();
  void Watch_Comment(const Line_At_Hand& Line);
  void Place(const Line_At_Hand& Line, const Taken_Fields& Taken);
  void Hold(const Line_At_Hand& Line);
  void Settle_Held(Next_Line Next, const Taken_Fields* Next_Taken);
  void Start_Record(const Line_At_Hand& Line, const Taken_Fields& Taken);
  void Finish_Record(const Line_At_Hand& Line, const Taken_Fields& Taken);
  void Without_Second_Line(const Line_At_Hand& Line, const Taken_Fields& Taken);
  void Without_First_Line(const Line_At_Hand& Line, const Taken_Fields& Taken);
  void Stray_Line(const Line_At_Hand& Line);
  void Check_Tabs(const Line_At_Hand& Line);
  void Check_Second_Line(const Line_At_Hand& Line, const Taken_Fields& Taken);
  template <size_t First, size_t Needed>
  bool Check_Values(const Line_At_Hand& Line, const std::string_view* Values,
                    size_t Count, size_t Rest_At);
  template <size_t First, size_t... Index>
  void Check_Each(const Line_At_Hand& Line, const std::string_view* Values,
                  std::index_sequence<Index...>) {
    (Check_If_Wrong(Line, First + Index, Values[Index]), ...);
  }
  void Check_Rest(const Line_At_Hand& Line, size_t Last_Field, size_t Rest_At);
  void Check_If_Wrong(const Line_At_Hand& Line, size_t Index, std::string_view Value) {
    // Most values fit, end in no space and are valid: nothing to tell.
    if (Value.size() >= Fields[Index].Size || (!Value.empty() && Value.back() == ' ') ||
        !Is_Valid_Value(Index, Value)) {
      Check_Value(Line, Index, Value);
    }
  }
  void Check_Value(const Line_At_Hand& Line, size_t Index, std::string_view Value);
  void Check_Image(const Line_At_Hand& Line, std::string_view Image);
  bool Mend_First_Line(const Line_At_Hand& Line, const Taken_Fields& Taken);
  bool Mend_Short_Line(const Line_At_Hand& Line, const Taken_Fields& Taken);
  bool Mend_Long_Line(const Line_At_Hand& Line, const Taken_Fields& Taken,
                      const Taken_Fields& More);
  void Report_Mended(const Line_At_Hand& Line, const Mended_Line& Mended, size_t Count,
                     bool Stops, size_t Rest_At);
  void Check_End(Text_Reader::Result Ending);
  void Add_Summary();

  Cart_Database romforge_cfg;
  Report_Text Report{stdout};
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
  unsigned long Counts[Kind_Count] = {};
  unsigned long Records = 0;
  unsigned long Record_Line = 0;  // the first line of the record at hand
  Kept_Line Record_Text;          // and its text
  bool Second_Line_Due = false;
  unsigned long Last_Second_Record = 0;  // the record of the last second line
  unsigned long Last_Second_Number = 0;  // its line
  Kept_Line Last_Second_Text;
  // Comments since the last data line that hold a record's line.
  unsigned long Commented_First = 0;
  unsigned long Commented_Second = 0;
  // A line that is neither a first nor a second line waits for the next data
  // line to tell whether it is a stray line.
  bool Held = false;
  std::string Held_Text;
  unsigned long Held_Number = 0;
  std::vector<size_t> Held_Crs;
  Written_Files Written;
  std::string Property_File;  // the name of the one at hand, for a warning
};

void Database_Check::Walk() {
  std::string_view Text;
  Text_Reader::Result Got;
  Taken_Fields Taken;  // filled anew for each line, as far as it has fields
  while ((Got = Next_Database_Line(romforge_cfg, Text)) == Text_Reader::Line) {
    Line_At_Hand Line{Text, romforge_cfg.Line_Number,
                      &romforge_cfg.Reader.Crs_Dropped()};
    if (!Is_Line_Of_Data(Text)) {
      Watch_Comment(Line);
      continue;
    }
    Take(Text, Taken);
    if (Held) {
      Settle_Held(Next_Line::Data, &Taken);
    }
    Place(Line, Taken);
    Commented_First = 0;
  }
  Check_End(Got);
}

// Notes a comment that holds what reads as a record's line, for naming it when
// that line turns out to be missing.
void Database_Check::Watch_Comment(const Line_At_Hand& Line) {
  size_t Mark = Line.Text.find_first_not_of(' ');
  if (Mark == std::string_view::npos ||
      std::memchr(Line.Text.data() + Mark, ';', Line.Text.size() - Mark) == nullptr) {
    return;
  }
  Taken_Fields Taken;
  Take(Line.Text.substr(Mark + 1), Taken);
  if (Second_Line_Due) {
    if (Taken.Count >= Second_Line_Fields - 1 && Leads_With_Type(Taken)) {
      Commented_Second = Line.Number;
    }
  } else if (Reads_As_First_Line(Taken)) {
    Commented_First = Line.Number;
  }
}

void Database_Check::Place(const Line_At_Hand& Line, const Taken_Fields& Taken) {
  if (!Second_Line_Due) {
    if (Reads_As_First_Line(Taken)) {
      Start_Record(Line, Taken);
    } else if (Reads_As_Second_Line(Taken)) {
      Without_First_Line(Line, Taken);
    } else {
      Hold(Line);
    }
  } else if (Reads_As_First_Line(Taken)) {
    Without_Second_Line(Line, Taken);
  } else if (Taken.Count < Second_Line_Fields - 1 && !Leads_With_Type(Taken)) {
    Hold(Line);
  } else {
    Finish_Record(Line, Taken);
  }
}

void Database_Check::Hold(const Line_At_Hand& Line) {
  Held = true;
  Held_Text.assign(Line.Text);
  Held_Number = Line.Number;
  Held_Crs = *Line.Crs_Dropped;
}

// The held line is a stray line when the line after it takes the place it
// would have in the record; else it is what the batch run reads it as.
void Database_Check::Settle_Held(Next_Line Next, const Taken_Fields* Next_Taken) {
  Held = false;
  Line_At_Hand Line{Held_Text, Held_Number, &Held_Crs};
  Taken_Fields Taken;
  Take(Line.Text, Taken);
  if (!Second_Line_Due) {
    if (Next == Next_Line::End ||
        (Next == Next_Line::Data && Reads_As_First_Line(*Next_Taken))) {
      Stray_Line(Line);
    } else {
      Start_Record(Line, Taken);
    }
  } else if (Next == Next_Line::Data && Reads_As_Second_Line(*Next_Taken)) {
    Stray_Line(Line);
  } else {
    Finish_Record(Line, Taken);
  }
}

void Database_Check::Start_Record(const Line_At_Hand& Line, const Taken_Fields& Taken) {
  Check_Tabs(Line);
  ++Records;
  Record_Line = Line.Number;
  Record_Text.Keep(Line.Text);
  Second_Line_Due = true;
  Commented_Second = 0;
  if (Taken.Count != First_Line_Fields && Mend_First_Line(Line, Taken)) {
    return;
  }
  size_t Rest_At =
      Taken.Count > First_Line_Fields ? After(Line.Text, Taken.Values[1]) : Taken.End;
  if (Check_Values<0, First_Line_Fields>(Line, Taken.Values, Taken.Count, Rest_At)) {
    Check_Image(Line, Taken.Values[Cartridge_Image]);
  }
}

// A first line of one field, its semicolon after the image's extension left out,
// typed as a space or as another byte ("GAME.BIN Game;"), or of three, the first
// semicolon typed twice ("GAME.BIN;;Game;"): one message, and the values as
// they were meant checked as usual. False when it is neither.
bool Database_Check::Mend_First_Line(const Line_At_Hand& Line,
                                     const Taken_Fields& Taken) {
  std::string_view Image = Taken.Values[0];
  std::string_view Name;
  size_t Rest_At = Taken.End;
  // The batch run reads an empty name there and goes on: a name too long to
  // fit would be an error it never meets.
  if (Taken.Count == 3 && Taken.Values[1].empty() && !Taken.Values[2].empty() &&
      Taken.Values[2].size() < Fields[Cartridge_Name].Size) {
    Name = Taken.Values[2];
    Warning(Miscounted_Line, Line.Number, Line.Column(Taken.Values[1]),
            "the line has 3 fields, 2 are expected: a semicolon is doubled after "
            "Cartridge.Image? delete one");
  } else if (Taken.Count == 1) {
    // The extension ends at the first byte after it that is no letter or digit.
    size_t End = std::string_view::npos;
    for (size_t Dot = Image.find('.');
         Dot != std::string_view::npos && End == std::string_view::npos;
         Dot = Image.find('.', Dot + 1)) {
      size_t After_Dot = Dot + 1;
      while (After_Dot < Image.size() && Is_Letter_Or_Digit(Image[After_Dot])) {
        ++After_Dot;
      }
      if (After_Dot > Dot + 1 && After_Dot < Image.size() && Image[After_Dot] != '.') {
        End = After_Dot;
      }
    }
    if (End == std::string_view::npos) {
      return false;
    }
    std::string_view Where = Image.substr(End, 1);
    Name = Image.substr(End + (Where == " " ? 0 : 1));
    Name.remove_prefix(std::min(Name.find_first_not_of(' '), Name.size()));
    Image = Image.substr(0, End);
    if (Name.empty()) {
      return false;
    }
    if (Where == " ") {
      Error(Miscounted_Line, Line.Number, Line.Column(Where),
            "the line has 1 field, 2 are expected: a semicolon is missing after "
            "Cartridge.Image? type ; between ",
            Quoted{Image}, " and ", Quoted{Name});
    } else {
      Error(Miscounted_Line, Line.Number, Line.Column(Where),
            "the line has 1 field, 2 are expected: a semicolon is missing after "
            "Cartridge.Image? type ; for the ",
            Quoted{Where}, " between ", Quoted{Image}, " and ", Quoted{Name});
    }
  } else {
    return false;
  }
  Check_If_Wrong(Line, Cartridge_Image, Image);
  Check_If_Wrong(Line, Cartridge_Name, Name);
  Check_Rest(Line, Cartridge_Name, Rest_At);
  Check_Image(Line, Image);
  return true;
}

void Database_Check::Finish_Record(const Line_At_Hand& Line,
                                   const Taken_Fields& Taken) {
  Check_Tabs(Line);
  Second_Line_Due = false;
  Last_Second_Record = Record_Line;
  Last_Second_Number = Line.Number;
  Last_Second_Text.Keep(Line.Text);
  Check_Second_Line(Line, Taken);
}

// The tail of every message about lines out of step.
constexpr std::string_view Every_Later_Record = ", and every later record out of step";
constexpr std::string_view Uncomment = " holds it commented out (delete the # there)";

// A first line where the record at hand needs its second line.
void Database_Check::Without_Second_Line(const Line_At_Hand& Line,
                                         const Taken_Fields& Taken) {
  constexpr std::string_view Read_As =
      "; romforge -a reads this line as its second line";
  if (Commented_Second != 0) {
    Error(Out_Of_Step, Line.Number, 0, "the record at line ", Record_Line,
          " has no second line: line ", Commented_Second, Uncomment, Read_As,
          Every_Later_Record);
  } else if (Line.Text == Record_Text.Text()) {
    // Typed twice: the record's second line may still come.
    Error(Out_Of_Step, Line.Number, 0,
          "this line repeats the first line of the record at line ", Record_Line,
          " (delete it)", Read_As, Every_Later_Record);
    return;
  } else {
    Error(Out_Of_Step, Line.Number, 0, "the record at line ", Record_Line,
          " has no second line (type it before this line)", Read_As,
          Every_Later_Record);
  }
  Second_Line_Due = false;
  Start_Record(Line, Taken);
}

// A second line where a record's first line is due.
void Database_Check::Without_First_Line(const Line_At_Hand& Line,
                                        const Taken_Fields& Taken) {
  constexpr std::string_view Read_As =
      "; romforge -a reads this line as the first line of a record";
  if (Commented_First != 0) {
    Error(Out_Of_Step, Line.Number, 0, "this second line has no first line: line ",
          Commented_First, Uncomment, Read_As, Every_Later_Record);
  } else if (Last_Second_Record != 0 && Last_Second_Number + 1 == Line.Number &&
             Line.Text == Last_Second_Text.Text()) {
    // A copy right below the line: its problems were told there.
    Error(Out_Of_Step, Line.Number, 0,
          "this line repeats the second line of the record at line ",
          Last_Second_Record, " (delete it)", Read_As, Every_Later_Record);
    ++Last_Second_Number;  // a third copy is one too
    return;
  } else {
    Error(Out_Of_Step, Line.Number, 0,
          "this second line has no first line (type it before this line, or delete "
          "this line)",
          Read_As, Every_Later_Record);
  }
  Last_Second_Record = 0;
  Check_Tabs(Line);
  Check_Second_Line(Line, Taken);
}

void Database_Check::Stray_Line(const Line_At_Hand& Line) {
  constexpr std::string_view Stray =
      "a stray line, neither a record's first line nor its second (delete it, or put # "
      "before it); romforge -a reads it as ";
  if (Second_Line_Due) {
    Error(Out_Of_Step, Line.Number, 0, Stray, "the second line of the record at line ",
          Record_Line, Every_Later_Record);
  } else {
    Error(Out_Of_Step, Line.Number, 0, Stray, "the first line of a record",
          Every_Later_Record);
  }
  Last_Second_Record = 0;
}

void Database_Check::Check_Tabs(const Line_At_Hand& Line) {
  size_t Tab = Line.Text.find('\t');
  if (Tab == std::string_view::npos) {
    return;
  }
  if (Line.Text.find_first_not_of(" \t") == std::string_view::npos) {
    Warning(Tab_In_Line, Line.Number, 0,
            "a line of spaces and tabs is a data line, not a blank one");
  } else {
    Warning(Tab_In_Line, Line.Number, Line.Column(Tab),
            "a tab in a data line: only spaces are dropped before a field, and a tab "
            "is kept in the value");
  }
}

// A second line as the batch run reads it, unless one slip of the hand explains
// why it has one field too few or too many.
void Database_Check::Check_Second_Line(const Line_At_Hand& Line,
                                       const Taken_Fields& Taken) {
  if (Taken.Count == Second_Line_Fields - 1 && Mend_Short_Line(Line, Taken)) {
    return;
  }
  if (Taken.Count == Second_Line_Fields &&
      Line.Text.find(';', Taken.End) != std::string_view::npos) {
    Taken_Fields More;
    size_t PtrLine = Taken.End;
    More.Count = Take_Fields(Line.Text, PtrLine, More.Values, Second_Line_Fields);
    More.End = PtrLine;
    if (More.Count == 1 && Mend_Long_Line(Line, Taken, More)) {
      return;
    }
  }
  Check_Values<First_Line_Fields, Second_Line_Fields>(Line, Taken.Values, Taken.Count,
                                                      Taken.End);
}

// Checks the values of a record's line as the batch run reads them: Count
// values taken, of fields First on, where Needed are due; the text after the
// last one due starts at Rest_At. False when the line has fewer than due.
template <size_t First, size_t Needed>
bool Database_Check::Check_Values(const Line_At_Hand& Line,
                                  const std::string_view* Values, size_t Count,
                                  size_t Rest_At) {
  if (Count < Needed) {
    for (size_t Index = 0; Index < Count; ++Index) {
      Check_If_Wrong(Line, First + Index, Values[Index]);
    }
    Error(Missing_Field, Line.Number, Line.Column(Line.Text.size()),
          Fields[First + Count].Key, Missing_Words);
    return false;
  }
  // Each value judged by its own field's rule, its kind and choices known to
  // the compiler: the common line takes no turn to find them.
  Check_Each<First>(Line, Values, std::make_index_sequence<Needed>());
  Check_Rest(Line, First + Needed - 1, Rest_At);
  return true;
}

void Database_Check::Check_Rest(const Line_At_Hand& Line, size_t Last_Field,
                                size_t Rest_At) {
  std::string_view Rest = Line.Text.substr(Rest_At);
  size_t Text_At = Rest.find_first_not_of(' ');
  if (Text_At != std::string_view::npos) {
    Warning(Ignored_Text, Line.Number, Line.Column(Rest_At + Text_At),
            "the text after ", Fields[Last_Field].Key, " is ignored: ", Quoted{Rest});
  }
}

// Fifteen fields: a semicolon left out between two values, or typed as a space
// ("B B"), or a value left out with its semicolon. False when the likeliest
// guess is the batch run's own reading, a last value without its semicolon.
bool Database_Check::Mend_Short_Line(const Line_At_Hand& Line,
                                     const Taken_Fields& Taken) {
  constexpr size_t Count = Second_Line_Fields - 1;
  const std::string_view* Read = Taken.Values;
  bool Overflow;
  // The batch run's reading, the text after the last semicolon as the last value.
  Mended_Line Best;
  std::copy(Read, Read + Count, Best.Values);
  std::string_view Rest = Line.Text.substr(Taken.End);
  size_t Rest_Text = Rest.find_first_not_of(' ');
  Best.Values[Count] =
      Rest.substr(Rest_Text == std::string_view::npos ? Rest.size() : Rest_Text);
  bool Last_Left_Out = Rest_Text == std::string_view::npos;
  Best.Cost =
      Guess_Cost(Best.Values, Last_Left_Out ? Count : Second_Line_Fields, Overflow) +
      (Last_Left_Out ? Whole_Value_Slip : 0);
  Mended_Line Guess;
  // Two values in one, split where a semicolon would part them: at a space, at
  // a byte typed in place of the semicolon, or between two bytes.
  for (size_t At = 0; At < Count && Best.Cost > 0; ++At) {
    std::string_view Value = Read[At];
    if (Value.size() < 2 ||
        Value.size() > 2 * Fields[First_Line_Fields + At].Size + 8) {
      continue;
    }
    size_t Space = Without_Trailing_Spaces(Value).find(' ');
    size_t From = Space == std::string_view::npos ? 1 : Space;
    size_t To = Space == std::string_view::npos ? Value.size() - 1 : Space;
    for (size_t Split = From; Split <= To; ++Split) {
      for (int Dropped = 0; Dropped <= 1; ++Dropped) {
        char Letter = Value[Split];
        bool Separator = Letter != ' ' && !Is_Letter_Or_Digit(Letter);
        if (Dropped == 1 && !Separator) {
          continue;
        }
        std::string_view Left = Without_Trailing_Spaces(Value.substr(0, Split));
        std::string_view Right = Value.substr(Split + static_cast<size_t>(Dropped));
        Right.remove_prefix(std::min(Right.find_first_not_of(' '), Right.size()));
        if (Left.empty() || Right.empty()) {
          continue;
        }
        std::copy(Read, Read + At, Guess.Values);
        Guess.Values[At] = Left;
        Guess.Values[At + 1] = Right;
        std::copy(Read + At + 1, Read + Count, Guess.Values + At + 2);
        Guess.Cost = Guess_Cost(Guess.Values, Second_Line_Fields, Overflow);
        if (Guess.Cost < Best.Cost) {
          Guess.Slip = Dropped == 1 ? Mended_Line::Replaced : Mended_Line::Joined;
          Guess.At = At + 1;
          Guess.Where = Value.substr(Split, 1);
          Guess.Before = Left;
          Best = Guess;
        }
      }
    }
  }
  // A value left out, with its semicolon.
  for (size_t At = Count; At-- > 0 && Best.Cost > 0;) {
    std::copy(Read, Read + At, Guess.Values);
    Guess.Values[At] = std::string_view();
    std::copy(Read + At, Read + Count, Guess.Values + At + 1);
    Guess.Cost = Guess_Cost(Guess.Values, At, Overflow) + Whole_Value_Slip;
    if (Guess.Cost < Best.Cost) {
      Guess.Slip = Mended_Line::Missing;
      Guess.At = At;
      Guess.Where = Read[At];
      Best = Guess;
    }
  }
  if (Best.Slip == Mended_Line::None) {
    return false;
  }
  Report_Mended(Line, Best, Count, true, Taken.End);
  return true;
}

// Seventeen fields: a semicolon typed twice, or a value too many. False when
// the likeliest guess is the batch run's own reading, the seventeenth field
// ignored.
bool Database_Check::Mend_Long_Line(const Line_At_Hand& Line, const Taken_Fields& Taken,
                                    const Taken_Fields& More) {
  const std::string_view* Read = Taken.Values;
  bool Stops;
  Mended_Line Best;
  std::copy(Read, Read + Second_Line_Fields, Best.Values);
  Best.Cost = Guess_Cost(Best.Values, Second_Line_Fields, Stops) +
              (More.Values[0].empty() ? 0 : Whole_Value_Slip);
  Mended_Line Guess;
  // An empty field is likelier the slip than a value.
  for (int Empty = 1; Empty >= 0; --Empty) {
    for (size_t At = 0; At < Second_Line_Fields && Best.Cost > 0; ++At) {
      if (Read[At].empty() != (Empty == 1)) {
        continue;
      }
      std::copy(Read, Read + At, Guess.Values);
      std::copy(Read + At + 1, Read + Second_Line_Fields, Guess.Values + At);
      Guess.Values[Second_Line_Fields - 1] = More.Values[0];
      bool Overflow;
      Guess.Cost = Guess_Cost(Guess.Values, Second_Line_Fields, Overflow) +
                   (Empty == 1 ? 0 : Whole_Value_Slip);
      // A value too long for its field, where the batch run reads none, would
      // be an error that the batch run does not meet.
      if (Guess.Cost < Best.Cost && (Stops || !Overflow)) {
        Guess.Slip = Empty == 1 ? Mended_Line::Doubled : Mended_Line::Extra;
        Guess.At = At;
        Guess.Where = Read[At];
        Best = Guess;
      }
    }
  }
  if (Best.Slip == Mended_Line::None) {
    return false;
  }
  Report_Mended(Line, Best, Second_Line_Fields + 1, Stops, More.End);
  return true;
}

// The one message for the slip, where it stands among the values as they were
// meant, which are checked as usual.
void Database_Check::Report_Mended(const Line_At_Hand& Line, const Mended_Line& Mended,
                                   size_t Count, bool Stops, size_t Rest_At) {
  for (size_t Index = 0; Index <= Second_Line_Fields; ++Index) {
    if (Index == Mended.At) {
      size_t Column = Line.Column(Mended.Where);
      unsigned long long Fields_Read = Count;
      std::string_view Key = Fields[First_Line_Fields + Index].Key;
      std::string_view Key_Before =
          Fields[First_Line_Fields + (Index == 0 ? 0 : Index - 1)].Key;
      std::string_view Side = Index == 0 ? " before " : " after ";
      constexpr std::string_view Expected = " fields, 16 are expected: ";
      auto Tell = [&](const auto&... Pieces) {
        if (Stops) {
          Error(Miscounted_Line, Line.Number, Column, "the line has ", Fields_Read,
                Expected, Pieces...);
        } else {
          Warning(Miscounted_Line, Line.Number, Column, "the line has ", Fields_Read,
                  Expected, Pieces...);
        }
      };
      switch (Mended.Slip) {
        case Mended_Line::Joined:
          Tell("a semicolon is missing after ", Key_Before, "? type ; between ",
               Quoted{Mended.Before}, " and ", Quoted{Mended.Values[Index]});
          break;
        case Mended_Line::Replaced:
          Tell("a semicolon is missing after ", Key_Before, "? type ; for the ",
               Quoted{Mended.Where}, " between ", Quoted{Mended.Before}, " and ",
               Quoted{Mended.Values[Index]});
          break;
        case Mended_Line::Missing:
          Tell(Key, " is missing? type its value and ; before ", Quoted{Mended.Where});
          break;
        case Mended_Line::Doubled:
          Tell("a semicolon is doubled", Side, Index == 0 ? Key : Key_Before,
               "? delete one");
          break;
        case Mended_Line::Extra:
          Tell(Quoted{Mended.Where}, Side, Index == 0 ? Key : Key_Before,
               " is one value too many? delete it and its ;");
          break;
        case Mended_Line::None:
          break;
      }
    }
    if (Index < Second_Line_Fields &&
        !(Mended.Slip == Mended_Line::Missing && Index == Mended.At)) {
      Check_If_Wrong(Line, First_Line_Fields + Index, Mended.Values[Index]);
    }
  }
  Check_Rest(Line, Field_Count - 1, Rest_At);
}

void Database_Check::Check_Value(const Line_At_Hand& Line, size_t Index,
                                 std::string_view Value) {
  const Field_Facts& Field = Fields[Index];
  unsigned long Number = Line.Number;
  size_t Column = Line.Column(Value);
  if (Value.size() > Field.Size - 1) {
    Error(Value_Too_Long, Number, Column, Too_Long{Index, Value});
  }
  bool Trailing_Space = !Value.empty() && Value.back() == ' ';
  if (Trailing_Space) {
    Warning(Ends_In_Space, Number, Column, Field.Key, " ", Quoted{Value},
            " ends in a space, which is written into the property file");
  }
  // A value that is valid but for its trailing spaces was warned about above.
  if (Is_Valid_Value(Index, Value) ||
      (Trailing_Space && Is_Valid_Value(Index, Without_Trailing_Spaces(Value)))) {
    return;
  }
  switch (Field.Valid) {
    case Valid_Values::One_Of:
      Warning(Invalid_Value, Number, Column, Field.Key, " ", Quoted{Value},
              " is not one of ", Field.Choices);
      break;
    case Valid_Values::Whole_Number:
      if (Field.Maximum >= 0) {
        Warning(Invalid_Value, Number, Column, Field.Key, " ", Quoted{Value},
                " is not a whole number of at most ",
                static_cast<unsigned long long>(Field.Maximum));
      } else {
        Warning(Invalid_Value, Number, Column, Field.Key, " ", Quoted{Value},
                " is not a whole number");
      }
      break;
    case Valid_Values::Signed_Number:
      Warning(Invalid_Value, Number, Column, Field.Key, " ", Quoted{Value},
              " is not a whole number (a sign may lead)");
      break;
    case Valid_Values::Any:
      break;
  }
}

void Database_Check::Check_Image(const Line_At_Hand& Line, std::string_view Image) {
  unsigned long Number = Line.Number;
  size_t Column = Line.Column(Image);
  if (Holds_Path(Image)) {
    Error(Path_In_Image, Number, Column, "Cartridge.Image ", Quoted{Image}, Path_Words);
    return;
  }
  std::string_view Base = Base_Name(Image);
  if (Base.empty()) {
    Warning(Empty_Base_Name, Number, Column, "Cartridge.Image ", Quoted{Image},
            " has an empty base name: its property file would be the "
            "hidden \".VCS\"");
  }
  // romforge NAME looks for NAME.bin, the extension in any case.
  std::string_view Name = Without_Trailing_Spaces(Image);
  bool Reachable = Name.size() >= Base.size() &&
                   Equal_Ignoring_Case(Name.substr(Base.size()), ".bin");
  if (!Reachable) {
    Warning(Not_Found_By_Name, Number, Column, "Cartridge.Image ", Quoted{Image},
            " is not of the form NAME.bin: only romforge -a writes its "
            "property file");
  }
  unsigned long First_Line = Written.First_Writer(Base, Number);
  if (First_Line != Number) {
    Property_File.assign(Base).append(".VCS");
    Warning(Same_Property_File, Number, Column, "the record at line ", First_Line,
            " writes the same property file ", Quoted{Property_File});
  }
}

// Reports what ended the reading, as the batch run would stop there, and what
// the end of the data leaves open. A database that cannot be read at all ends
// the run.
void Database_Check::Check_End(Text_Reader::Result Ending) {
  if (Held) {
    Settle_Held(Ending == Text_Reader::End ? Next_Line::End : Next_Line::Stop, nullptr);
  }
  unsigned long Next_Line = romforge_cfg.Line_Number + 1;
  switch (Ending) {
    case Text_Reader::Line:
    case Text_Reader::End:
      break;
    case Text_Reader::Nul_Byte:
      Error(Nul_Byte_Met, Next_Line, 0, Nul_Byte_Words);
      break;
    case Text_Reader::Error:
      if (romforge_cfg.Line_Number == 0) {
        Database_Unreadable(romforge_cfg);
      }
      if (romforge_cfg.Reader.Out_Of_Memory()) {
        Error(
            Read_Error, Next_Line, 0,
            "this line is too long for the memory available; the rest is not checked");
      } else {
        Error(Read_Error, Next_Line, 0, romforge_cfg.Name,
              " could not be read from here on");
      }
      break;
  }
  if (Ending != Text_Reader::End) {
    return;
  }
  if (Second_Line_Due) {
    if (Commented_Second != 0) {
      Error(No_Second_Line, Record_Line, 0, No_Second_Line_Words, romforge_cfg.Name,
            ": line ", Commented_Second, Uncomment);
    } else {
      Error(No_Second_Line, Record_Line, 0, No_Second_Line_Words, romforge_cfg.Name);
    }
  }
  long long Ignored = romforge_cfg.Reader.Bytes_After_End_Mark();
  if (Ignored > 0) {
    unsigned long Mark_Line =
        romforge_cfg.Line_Number + (romforge_cfg.Reader.Last_Line_Ended() ? 1 : 0);
    Warning(After_End_Mark, Mark_Line, 0, "the ",
            static_cast<unsigned long long>(Ignored),
            (Ignored == 1 ? " byte after the end mark 0x1A is ignored"
                          : " bytes after the end mark 0x1A are ignored"));
  }
}

// "ROMFORGE.CFG: N records, N errors, N warnings", and after a problem the
// count of each kind, as in "(2 invalid values, 1 tab)".
void Database_Check::Add_Summary() {
  Append(Report, romforge_cfg.Name);
  Report.Add(": ");
  auto Count = [this](unsigned long long Number, std::string_view One,
                      std::string_view Many) {
    Append(Report, Number);
    Report.Add(' ');
    Report.Add(Number == 1 ? One : Many);
  };
  Count(Records, "record", "records");
  Report.Add(", ");
  Count(Errors, "error", "errors");
  Report.Add(", ");
  Count(Warnings, "warning", "warnings");
  std::string_view Between = " (";
  for (size_t Kind = 0; Kind < Kind_Count; ++Kind) {
    if (Counts[Kind] != 0) {
      Report.Add(Between);
      Count(Counts[Kind], Kind_Names[Kind].One, Kind_Names[Kind].Many);
      Between = ", ";
    }
  }
  Report.Add(Errors + Warnings > 0 ? ")\n" : "\n");
}

int Database_Check::Run() {
  try {
    Open_Database(romforge_cfg);
    Walk();
  } catch (const std::bad_alloc&) {
    // What is found so far still goes out; the check cannot go on without
    // memory, and never ends as a crash.
    Report.Write_Out();
    std::fprintf(stderr, "romforge: not enough memory to check line %lu of %s\n",
                 romforge_cfg.Line_Number, romforge_cfg.Name);
    Database_Unreadable(romforge_cfg);
  }
  Add_Summary();
  Report.Write_Out();
  return Errors > 0 ? 1 : 0;
}

}  // namespace

int Check_Database(const char* Name) {
  Database_Check Check(Name);
  return Check.Run();
}
