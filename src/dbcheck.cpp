#include "dbcheck.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cartdb.h"
#include "platform.h"

namespace {

class Database_Check {
 public:
  int Run();

 private:
  void Report(unsigned long Line, const char* Kind, const char* Format, va_list Args);
  void Error(unsigned long Line, const char* Format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
  void Warning(unsigned long Line, const char* Format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;
  bool Next_Line(std::string_view& Line);
  void Check_Record(std::string_view First_Line);
  void Check_Line_Text(std::string_view Text);
  bool Check_Fields(std::string_view Text, size_t First, size_t Last);
  void Check_Value(size_t Index, std::string_view Value);
  void Check_Image(std::string_view Image);

  Cart_Database romforge_cfg;
  bool Stopped = false;  // a NUL byte or a read error: nothing after it is read
  std::string_view Values[Field_Count];
  unsigned long Records = 0;
  unsigned long Errors = 0;
  unsigned long Warnings = 0;
  // The property file names written so far, in upper case, with the line of
  // the record that writes each.
  std::unordered_map<std::string, unsigned long> Written_By;
};

// Value in double quotes, with tabs, quotes, backslashes and other control
// characters written as escapes, so that every space and tab shows.
std::string Quote(std::string_view Value) {
  std::string Quoted = "\"";
  for (char Letter : Value) {
    if (Letter == '\t') {
      Quoted += "\\t";
    } else if (Letter == '"' || Letter == '\\') {
      Quoted += '\\';
      Quoted += Letter;
    } else if (static_cast<unsigned char>(Letter) < 0x20 || Letter == 0x7F) {
      char Escape[8];
      std::snprintf(Escape, sizeof Escape, "\\x%02X",
                    static_cast<unsigned char>(Letter));
      Quoted += Escape;
    } else {
      Quoted += Letter;
    }
  }
  return Quoted + "\"";
}

std::string Upper_Case(std::string_view Text) {
  std::string Upper(Text);
  for (char& Letter : Upper) {
    if (Letter >= 'a' && Letter <= 'z') {
      Letter = static_cast<char>(Letter - 'a' + 'A');
    }
  }
  return Upper;
}

std::string_view Without_Trailing_Spaces(std::string_view Text) {
  size_t Last = Text.find_last_not_of(' ');
  return Last == std::string_view::npos ? std::string_view() : Text.substr(0, Last + 1);
}

const char* Plural(unsigned long Count) {
  return Count == 1 ? "" : "s";
}

void Database_Check::Report(unsigned long Line, const char* Kind, const char* Format,
                            va_list Args) {
  std::printf("ROMFORGE.CFG:%lu: %s: ", Line, Kind);
  std::vprintf(Format, Args);
  std::printf("\n");
}

void Database_Check::Error(unsigned long Line, const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): clang 14 misreads va_start
  Report(Line, "error", Format, Args);
  va_end(Args);
  ++Errors;
}

void Database_Check::Warning(unsigned long Line, const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): clang 14 misreads va_start
  Report(Line, "warning", Format, Args);
  va_end(Args);
  ++Warnings;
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
      Error(romforge_cfg.Line_Number + 1,
            "a NUL byte: romforge stops here, and the rest is not checked");
      break;
    case Text_Reader::Error:
      if (romforge_cfg.Line_Number == 0) {
        Database_Unreadable(romforge_cfg);
      }
      Error(romforge_cfg.Line_Number + 1, "%s",
            romforge_cfg.Reader.Out_Of_Memory()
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
    Warning(romforge_cfg.Line_Number,
            "a line of spaces and tabs is a data line, not a blank one");
  } else {
    Warning(romforge_cfg.Line_Number,
            "a tab in a data line: only spaces are dropped before a field, and a tab "
            "is kept in the value");
  }
}

void Database_Check::Check_Value(size_t Index, std::string_view Value) {
  const Field_Facts& Field = Fields[Index];
  unsigned long Line = romforge_cfg.Line_Number;
  if (Value.size() > Field.Size - 1) {
    Error(Line, "%s %s is longer than %d characters", Field.Key, Quote(Value).c_str(),
          static_cast<int>(Field.Size - 1));
  }
  bool Trailing_Space = !Value.empty() && Value.back() == ' ';
  if (Trailing_Space) {
    Warning(Line, "%s %s ends in a space, which is written into the property file",
            Field.Key, Quote(Value).c_str());
  }
  // A value that is valid but for its trailing spaces was warned about above.
  if (Is_Valid_Value(Index, Value) ||
      (Trailing_Space && Is_Valid_Value(Index, Without_Trailing_Spaces(Value)))) {
    return;
  }
  switch (Field.Valid) {
    case Valid_Values::One_Of:
      Warning(Line, "%s %s is not one of %s", Field.Key, Quote(Value).c_str(),
              Field.Choices);
      break;
    case Valid_Values::Whole_Number:
      if (Field.Maximum >= 0) {
        Warning(Line, "%s %s is not a whole number of at most %d", Field.Key,
                Quote(Value).c_str(), Field.Maximum);
      } else {
        Warning(Line, "%s %s is not a whole number", Field.Key, Quote(Value).c_str());
      }
      break;
    case Valid_Values::Signed_Number:
      Warning(Line, "%s %s is not a whole number (a sign may lead)", Field.Key,
              Quote(Value).c_str());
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
      Error(romforge_cfg.Line_Number,
            "%s is missing: the line ends before its semicolon", Fields[Index].Key);
      return false;
    }
    Check_Value(Index, Values[Index]);
  }
  std::string_view Rest = Text.substr(PtrLine);
  if (Rest.find_first_not_of(' ') != std::string_view::npos) {
    Warning(romforge_cfg.Line_Number, "the text after %s is ignored: %s",
            Fields[Last - 1].Key, Quote(Rest).c_str());
  }
  return true;
}

void Database_Check::Check_Image(std::string_view Image) {
  unsigned long Line = romforge_cfg.Line_Number;
  if (Holds_Path(Image)) {
    Error(Line, "Cartridge.Image %s holds a path", Quote(Image).c_str());
    return;
  }
  std::string_view Base = Image.substr(0, Image.find('.'));
  if (Base.empty()) {
    Warning(Line,
            "Cartridge.Image %s has an empty base name: its property file would be "
            "the hidden \".VCS\"",
            Quote(Image).c_str());
  }
  // romforge NAME looks for NAME.bin: one dot, the extension in any case.
  std::string_view Name = Without_Trailing_Spaces(Image);
  bool Reachable =
      Name.size() == Base.size() + 4 && Upper_Case(Name.substr(Base.size())) == ".BIN";
  if (!Reachable) {
    Warning(Line,
            "Cartridge.Image %s is not of the form NAME.bin: only romforge -a writes "
            "its property file",
            Quote(Image).c_str());
  }
  // File systems that fold case take GAME.VCS and game.VCS for one file.
  auto Written = Written_By.emplace(Upper_Case(Base), Line);
  if (!Written.second) {
    Warning(Line, "the record at line %lu writes the same property file %s",
            Written.first->second, Quote(std::string(Base) + ".VCS").c_str());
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
        Error(First_Line_Number, "the record has no second line before the end of %s",
              Database_Name);
      }
      return;
    }
  } while (!Is_Line_Of_Data(Second_Line));
  Check_Line_Text(Second_Line);
  Check_Fields(Second_Line, First_Line_Fields, Field_Count);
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
    Warning(Mark_Line, "the %lld byte%s after the end mark 0x1A %s ignored", Ignored,
            Ignored == 1 ? "" : "s", Ignored == 1 ? "is" : "are");
  }
  std::printf("%s: %lu record%s, %lu error%s, %lu warning%s\n", Database_Name, Records,
              Plural(Records), Errors, Plural(Errors), Warnings, Plural(Warnings));
  return Errors > 0 ? 1 : 0;
}

}  // namespace

int Check_Database() {
  Database_Check Check;
  return Check.Run();
}
