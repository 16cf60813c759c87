#include "dbcheck.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cartdb.h"
#include "platform.h"

namespace {

// A value to be shown in double quotes, with tabs, quotes, backslashes and other
// control characters written as escapes, so that every space and tab shows.
struct Quoted {
  std::string_view Value;
};

// One line of the report, appended to Out as it is built and ended when it goes
// out of scope. The report is built in memory, as a large database can have a
// problem on every record.
class Report_Line {
 public:
  Report_Line(std::string& Out, unsigned long Line, const char* Kind) : Out(Out) {
    *this << Database_Name << ':' << Line << ": " << Kind << ": ";
  }
  Report_Line(const Report_Line&) = delete;
  Report_Line& operator=(const Report_Line&) = delete;
  ~Report_Line() { Out += '\n'; }

  Report_Line& operator<<(std::string_view Text) {
    Out.append(Text);
    return *this;
  }
  Report_Line& operator<<(char Letter) {
    Out += Letter;
    return *this;
  }
  Report_Line& operator<<(unsigned long Number) {
    char Digits[24];
    char* First = Digits + sizeof Digits;
    do {
      *--First = static_cast<char>('0' + Number % 10);
      Number /= 10;
    } while (Number != 0);
    Out.append(First, static_cast<size_t>(Digits + sizeof Digits - First));
    return *this;
  }
  Report_Line& operator<<(const Quoted& Text);

 private:
  std::string& Out;
};

// The property files the records write, by their names in upper case (as file
// systems that fold case see them), with the line of the record that writes
// each first. Open addressing, as every record of a large database adds one.
class Written_Files {
 public:
  // The line of the first record that writes Name; Line when it is this one.
  unsigned long First_Writer(std::string_view Name, unsigned long Line);

 private:
  struct Slot {
    uint64_t Hash = 0;
    size_t Offset = 0;
    size_t Length = 0;
    unsigned long Line = 0;  // 0: the slot is free
  };
  void Grow();

  std::vector<Slot> Slots = std::vector<Slot>(1024);
  size_t Used = 0;
  std::string Names;   // every name, one after the other
  std::string Folded;  // the name at hand, in upper case
};

class Database_Check {
 public:
  int Run();

 private:
  Report_Line Error(unsigned long Line);
  Report_Line Warning(unsigned long Line);
  bool Next_Line(std::string_view& Line);
  void Check_Record(std::string_view First_Line);
  void Check_Line_Text(std::string_view Text);
  bool Check_Fields(std::string_view Text, size_t First, size_t Last);
  void Check_Value(size_t Index, std::string_view Value);
  void Check_Image(std::string_view Image);
  void Write_Out();

  Cart_Database romforge_cfg;
  bool Stopped = false;  // a NUL byte or a read error: nothing after it is read
  std::string_view Values[Field_Count];
  unsigned long Records = 0;
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
  Written_Files Written;
  std::string Out;
};

Report_Line& Report_Line::operator<<(const Quoted& Text) {
  Out += '"';
  for (char Letter : Text.Value) {
    if (Letter == '\t') {
      Out += "\\t";
    } else if (Letter == '"' || Letter == '\\') {
      Out += '\\';
      Out += Letter;
    } else if (static_cast<unsigned char>(Letter) < 0x20 || Letter == 0x7F) {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\x%02X",
                    static_cast<unsigned char>(Letter));
      Out += Escape;
    } else {
      Out += Letter;
    }
  }
  Out += '"';
  return *this;
}

unsigned long Written_Files::First_Writer(std::string_view Name, unsigned long Line) {
  Folded.assign(Name);
  uint64_t Hash = 14695981039346656037ULL;  // FNV-1a
  for (char& Letter : Folded) {
    Letter = Upper_Case(Letter);
    Hash = (Hash ^ static_cast<unsigned char>(Letter)) * 1099511628211ULL;
  }
  size_t Mask = Slots.size() - 1;
  for (size_t At = Hash & Mask;; At = (At + 1) & Mask) {
    Slot& Here = Slots[At];
    if (Here.Line == 0) {
      Here = {Hash, Names.size(), Folded.size(), Line};
      Names += Folded;
      if (++Used * 2 > Slots.size()) {
        Grow();
      }
      return Line;
    }
    if (Here.Hash == Hash && Here.Length == Folded.size() &&
        Names.compare(Here.Offset, Here.Length, Folded) == 0) {
      return Here.Line;
    }
  }
}

void Written_Files::Grow() {
  std::vector<Slot> Old(Slots.size() * 2);
  Old.swap(Slots);
  size_t Mask = Slots.size() - 1;
  for (const Slot& Moving : Old) {
    if (Moving.Line != 0) {
      size_t At = Moving.Hash & Mask;
      while (Slots[At].Line != 0) {
        At = (At + 1) & Mask;
      }
      Slots[At] = Moving;
    }
  }
}

std::string_view Without_Trailing_Spaces(std::string_view Text) {
  size_t Last = Text.find_last_not_of(' ');
  return Last == std::string_view::npos ? std::string_view() : Text.substr(0, Last + 1);
}

const char* Plural(unsigned long Count) {
  return Count == 1 ? "" : "s";
}

Report_Line Database_Check::Error(unsigned long Line) {
  ++Errors;
  return Report_Line(Out, Line, "error");
}

Report_Line Database_Check::Warning(unsigned long Line) {
  ++Warnings;
  return Report_Line(Out, Line, "warning");
}

void Database_Check::Write_Out() {
  std::fwrite(Out.data(), 1, Out.size(), stdout);
  Out.clear();
}

// The next line, as the batch run reads it; false at the end of the data, or
// after a fault that ends the reading (reported, as the batch run would stop
// there). A database that cannot be read at all ends the run.
bool Database_Check::Next_Line(std::string_view& Line) {
  if (Stopped) {
    return false;
  }
  switch (romforge_cfg.Reader.Read_Line(Line)) {
    case Text_Reader::Line:
      ++romforge_cfg.Line_Number;
      return true;
    case Text_Reader::End:
      return false;
    case Text_Reader::Nul_Byte:
      Error(romforge_cfg.Line_Number + 1)
          << "a NUL byte: romforge stops here, and the rest is not checked";
      break;
    case Text_Reader::Error:
      if (romforge_cfg.Line_Number == 0) {
        Database_Unreadable(romforge_cfg);
      }
      Error(romforge_cfg.Line_Number + 1)
          << (romforge_cfg.Reader.Out_Of_Memory()
                  ? "this line is too long for the memory available; the rest is not "
                    "checked"
                  : "ROMFORGE.CFG could not be read from here on");
      break;
  }
  Stopped = true;
  return false;
}

void Database_Check::Check_Line_Text(std::string_view Text) {
  if (Text.find('\t') == std::string_view::npos) {
    return;
  }
  if (Text.find_first_not_of(" \t") == std::string_view::npos) {
    Warning(romforge_cfg.Line_Number)
        << "a line of spaces and tabs is a data line, not a blank one";
  } else {
    Warning(romforge_cfg.Line_Number)
        << "a tab in a data line: only spaces are dropped before a field, and a tab "
           "is kept in the value";
  }
}

void Database_Check::Check_Value(size_t Index, std::string_view Value) {
  const Field_Facts& Field = Fields[Index];
  unsigned long Line = romforge_cfg.Line_Number;
  if (Value.size() > Field.Size - 1) {
    Error(Line) << Field.Key << ' ' << Quoted{Value} << " is longer than "
                << static_cast<unsigned long>(Field.Size - 1) << " characters";
  }
  bool Trailing_Space = !Value.empty() && Value.back() == ' ';
  if (Trailing_Space) {
    Warning(Line) << Field.Key << ' ' << Quoted{Value}
                  << " ends in a space, which is written into the property file";
  }
  // A value that is valid but for its trailing spaces was warned about above.
  if (Is_Valid_Value(Index, Value) ||
      (Trailing_Space && Is_Valid_Value(Index, Without_Trailing_Spaces(Value)))) {
    return;
  }
  Report_Line Report = Warning(Line);
  Report << Field.Key << ' ' << Quoted{Value};
  switch (Field.Valid) {
    case Valid_Values::One_Of:
      Report << " is not one of " << Field.Choices;
      break;
    case Valid_Values::Whole_Number:
      Report << " is not a whole number";
      if (Field.Maximum >= 0) {
        Report << " of at most " << static_cast<unsigned long>(Field.Maximum);
      }
      break;
    case Valid_Values::Signed_Number:
      Report << " is not a whole number (a sign may lead)";
      break;
    case Valid_Values::Any:
      break;
  }
}

// Takes fields First to Last (not included) from a record's line into Values and
// checks each; false when the line has fewer.
bool Database_Check::Check_Fields(std::string_view Text, size_t First, size_t Last) {
  size_t PtrLine = 0;
  for (size_t Index = First; Index < Last; ++Index) {
    if (!Next_Field(Text, PtrLine, Values[Index])) {
      Error(romforge_cfg.Line_Number)
          << Fields[Index].Key << " is missing: the line ends before its semicolon";
      return false;
    }
    Check_Value(Index, Values[Index]);
  }
  std::string_view Rest = Text.substr(PtrLine);
  if (Rest.find_first_not_of(' ') != std::string_view::npos) {
    Warning(romforge_cfg.Line_Number)
        << "the text after " << Fields[Last - 1].Key << " is ignored: " << Quoted{Rest};
  }
  return true;
}

void Database_Check::Check_Image(std::string_view Image) {
  unsigned long Line = romforge_cfg.Line_Number;
  if (Holds_Path(Image)) {
    Error(Line) << "Cartridge.Image " << Quoted{Image} << " holds a path";
    return;
  }
  std::string_view Base = Image.substr(0, Image.find('.'));
  if (Base.empty()) {
    Warning(Line) << "Cartridge.Image " << Quoted{Image}
                  << " has an empty base name: its property file would be the hidden "
                     "\".VCS\"";
  }
  // romforge NAME looks for NAME.bin: one dot, the extension in any case.
  std::string_view Name = Without_Trailing_Spaces(Image);
  bool Reachable = Name.size() >= Base.size() &&
                   Equal_Ignoring_Case(Name.substr(Base.size()), ".bin");
  if (!Reachable) {
    Warning(Line) << "Cartridge.Image " << Quoted{Image}
                  << " is not of the form NAME.bin: only romforge -a writes its "
                     "property file";
  }
  unsigned long First = Written.First_Writer(Base, Line);
  if (First != Line) {
    Report_Line Report = Warning(Line);
    Report << "the record at line " << First << " writes the same property file ";
    Report << Quoted{std::string(Base) + ".VCS"};
  }
}

// Checks the record whose first line is First_Line, reading its second line.
void Database_Check::Check_Record(std::string_view First_Line) {
  ++Records;
  unsigned long First_Line_Number = romforge_cfg.Line_Number;
  Check_Line_Text(First_Line);
  if (Check_Fields(First_Line, 0, First_Line_Fields)) {
    Check_Image(Values[Cartridge_Image]);
  }
  std::string_view Second_Line;
  do {
    if (!Next_Line(Second_Line)) {
      if (!Stopped) {
        Error(First_Line_Number)
            << "the record has no second line before the end of " << Database_Name;
      }
      return;
    }
  } while (!Is_Line_Of_Data(Second_Line));
  Check_Line_Text(Second_Line);
  Check_Fields(Second_Line, First_Line_Fields, Field_Count);
  if (Out.size() > 65536) {
    Write_Out();
  }
}

int Database_Check::Run() {
  Open_Database(romforge_cfg);
  std::string_view Line;
  while (Next_Line(Line)) {
    if (Is_Line_Of_Data(Line)) {
      Check_Record(Line);
    }
  }
  long long Ignored = Stopped ? 0 : romforge_cfg.Reader.Bytes_After_End_Mark();
  if (Ignored > 0) {
    unsigned long Mark_Line =
        romforge_cfg.Line_Number + (romforge_cfg.Reader.Last_Line_Ended() ? 1 : 0);
    Warning(Mark_Line) << "the " << static_cast<unsigned long>(Ignored)
                       << (Ignored == 1 ? " byte after the end mark 0x1A is ignored"
                                        : " bytes after the end mark 0x1A are ignored");
  }
  Write_Out();
  std::printf("%s: %lu record%s, %lu error%s, %lu warning%s\n", Database_Name, Records,
              Plural(Records), Errors, Plural(Errors), Warnings, Plural(Warnings));
  return Errors > 0 ? 1 : 0;
}

}  // namespace

int Check_Database() {
  Database_Check Check;
  return Check.Run();
}
