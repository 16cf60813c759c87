#include "dbcheck.h"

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
#include "written.h"

namespace {

std::string_view Without_Trailing_Spaces(std::string_view Text) {
  size_t Last = Text.find_last_not_of(' ');
  return Last == std::string_view::npos ? std::string_view() : Text.substr(0, Last + 1);
}

const char* Plural(unsigned long Count) {
  return Count == 1 ? "" : "s";
}

// The check walks the database as the batch run does, a record of two data
// lines after another, and reports what it finds in the order of the lines.
class Database_Check {
 public:
  explicit Database_Check(const char* Name) { romforge_cfg.Name = Name; }
  int Run();

 private:
  // Adds the report line "ROMFORGE.CFG:LINE: KIND: TEXT", its text made of
  // Pieces.
  template <typename... Piece>
  void Add(unsigned long Line, std::string_view Kind, const Piece&... Pieces) {
    Append(Report, romforge_cfg.Name);
    Report.Add(':');
    Append(Report, Line);
    Report.Add(": ");
    Append(Report, Kind);
    Report.Add(": ");
    (Append(Report, Pieces), ...);
    Report.Add('\n');
  }
  template <typename... Piece>
  void Error(unsigned long Line, const Piece&... Pieces) {
    ++Errors;
    Add(Line, "error", Pieces...);
  }
  template <typename... Piece>
  void Warning(unsigned long Line, const Piece&... Pieces) {
    ++Warnings;
    Add(Line, "warning", Pieces...);
  }
  void Walk();
  void Check_Line(std::string_view Line);
  bool Check_Fields(std::string_view Line, size_t First, size_t Last);
  void Check_Value(size_t Index, std::string_view Value);
  void Check_Image(std::string_view Image);
  void Check_End(Text_Reader::Result Ending);

  Cart_Database romforge_cfg;
  Report_Text Report{stdout};
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
  unsigned long Records = 0;
  unsigned long Record_Line = 0;  // the first line of the record at hand
  bool Second_Line_Due = false;
  std::string_view Values[Field_Count];  // of the line at hand
  Written_Files Written;
  std::string Folded;  // the name at hand's property file
};

void Database_Check::Check_Line(std::string_view Line) {
  unsigned long Number = romforge_cfg.Line_Number;
  if (Line.find('\t') != std::string_view::npos) {
    if (Line.find_first_not_of(" \t") == std::string_view::npos) {
      Warning(Number, "a line of spaces and tabs is a data line, not a blank one");
    } else {
      Warning(Number,
              "a tab in a data line: only spaces are dropped before a field, and a tab "
              "is kept in the value");
    }
  }
  if (Second_Line_Due) {
    Check_Fields(Line, First_Line_Fields, Field_Count);
    Second_Line_Due = false;
    return;
  }
  ++Records;
  Record_Line = Number;
  Second_Line_Due = true;
  if (Check_Fields(Line, 0, First_Line_Fields)) {
    Check_Image(Values[Cartridge_Image]);
  }
}

// Takes fields First to Last (not included) from a record's line and checks
// each; false when the line has fewer.
bool Database_Check::Check_Fields(std::string_view Line, size_t First, size_t Last) {
  size_t PtrLine = 0;
  size_t Taken = Take_Fields(Line, PtrLine, Values + First, Last - First);
  for (size_t Index = First; Index < First + Taken; ++Index) {
    std::string_view Value = Values[Index];
    // Most values fit, end in no space and are valid: nothing to tell.
    if (Value.size() >= Fields[Index].Size || (!Value.empty() && Value.back() == ' ') ||
        !Is_Valid_Value(Index, Value)) {
      Check_Value(Index, Value);
    }
  }
  if (First + Taken < Last) {
    Error(romforge_cfg.Line_Number, Fields[First + Taken].Key,
          " is missing: the line ends before its semicolon");
    return false;
  }
  std::string_view Rest = Line.substr(PtrLine);
  if (Rest.find_first_not_of(' ') != std::string_view::npos) {
    Warning(romforge_cfg.Line_Number, "the text after ", Fields[Last - 1].Key,
            " is ignored: ", Quoted{Rest});
  }
  return true;
}

void Database_Check::Check_Value(size_t Index, std::string_view Value) {
  const Field_Facts& Field = Fields[Index];
  unsigned long Line = romforge_cfg.Line_Number;
  if (Value.size() > Field.Size - 1) {
    Error(Line, Field.Key, " ", Quoted{Value}, " is longer than ",
          static_cast<unsigned long long>(Field.Size - 1),
          Field.Size - 1 == 1 ? " character" : " characters");
  }
  bool Trailing_Space = !Value.empty() && Value.back() == ' ';
  if (Trailing_Space) {
    Warning(Line, Field.Key, " ", Quoted{Value},
            " ends in a space, which is written into the property file");
  }
  // A value that is valid but for its trailing spaces was warned about above.
  if (Is_Valid_Value(Index, Value) ||
      (Trailing_Space && Is_Valid_Value(Index, Without_Trailing_Spaces(Value)))) {
    return;
  }
  switch (Field.Valid) {
    case Valid_Values::One_Of:
      Warning(Line, Field.Key, " ", Quoted{Value}, " is not one of ", Field.Choices);
      break;
    case Valid_Values::Whole_Number:
      if (Field.Maximum >= 0) {
        Warning(Line, Field.Key, " ", Quoted{Value},
                " is not a whole number of at most ",
                static_cast<unsigned long long>(Field.Maximum));
      } else {
        Warning(Line, Field.Key, " ", Quoted{Value}, " is not a whole number");
      }
      break;
    case Valid_Values::Signed_Number:
      Warning(Line, Field.Key, " ", Quoted{Value},
              " is not a whole number (a sign may lead)");
      break;
    case Valid_Values::Any:
      break;
  }
}

void Database_Check::Check_Image(std::string_view Image) {
  unsigned long Line = romforge_cfg.Line_Number;
  if (Holds_Path(Image)) {
    Error(Line, "Cartridge.Image ", Quoted{Image}, " holds a path");
    return;
  }
  std::string_view Base = Base_Name(Image);
  if (Base.empty()) {
    Warning(Line, "Cartridge.Image ", Quoted{Image},
            " has an empty base name: its property file would be the "
            "hidden \".VCS\"");
  }
  // romforge NAME looks for NAME.bin, the extension in any case.
  std::string_view Name = Without_Trailing_Spaces(Image);
  bool Reachable = Name.size() >= Base.size() &&
                   Equal_Ignoring_Case(Name.substr(Base.size()), ".bin");
  if (!Reachable) {
    Warning(Line, "Cartridge.Image ", Quoted{Image},
            " is not of the form NAME.bin: only romforge -a writes its "
            "property file");
  }
  unsigned long First_Line = Written.First_Writer(Base, Line);
  if (First_Line != Line) {
    Folded.assign(Base).append(".VCS");
    Warning(Line, "the record at line ", First_Line, " writes the same property file ",
            Quoted{Folded});
  }
}

// Reports what ended the reading, as the batch run would stop there, and what
// the end of the data leaves open. A database that cannot be read at all ends
// the run.
void Database_Check::Check_End(Text_Reader::Result Ending) {
  unsigned long Next_Line = romforge_cfg.Line_Number + 1;
  switch (Ending) {
    case Text_Reader::Line:
    case Text_Reader::End:
      break;
    case Text_Reader::Nul_Byte:
      Error(Next_Line, "a NUL byte: romforge stops here, and the rest is not checked");
      break;
    case Text_Reader::Error:
      if (romforge_cfg.Line_Number == 0) {
        Database_Unreadable(romforge_cfg);
      }
      if (romforge_cfg.Reader.Out_Of_Memory()) {
        Error(
            Next_Line,
            "this line is too long for the memory available; the rest is not checked");
      } else {
        Error(Next_Line, romforge_cfg.Name, " could not be read from here on");
      }
      break;
  }
  if (Ending != Text_Reader::End) {
    return;
  }
  if (Second_Line_Due) {
    Error(Record_Line, "the record has no second line before the end of ",
          romforge_cfg.Name);
  }
  long long Ignored = romforge_cfg.Reader.Bytes_After_End_Mark();
  if (Ignored > 0) {
    unsigned long Mark_Line =
        romforge_cfg.Line_Number + (romforge_cfg.Reader.Last_Line_Ended() ? 1 : 0);
    Warning(Mark_Line, "the ", static_cast<unsigned long long>(Ignored),
            (Ignored == 1 ? " byte after the end mark 0x1A is ignored"
                          : " bytes after the end mark 0x1A are ignored"));
  }
}

void Database_Check::Walk() {
  std::string_view Line;
  Text_Reader::Result Got;
  while ((Got = Next_Database_Line(romforge_cfg, Line)) == Text_Reader::Line) {
    if (Is_Line_Of_Data(Line)) {
      Check_Line(Line);
    }
  }
  Check_End(Got);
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
  Report.Write_Out();
  std::printf("%s: %lu record%s, %lu error%s, %lu warning%s\n", romforge_cfg.Name,
              Records, Plural(Records), Errors, Plural(Errors), Warnings,
              Plural(Warnings));
  return Errors > 0 ? 1 : 0;
}

}  // namespace

int Check_Database(const char* Name) {
  Database_Check Check(Name);
  return Check.Run();
}
