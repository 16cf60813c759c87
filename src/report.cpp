#include "report.h"

#include <charconv>
#include <cstring>

namespace {
constexpr size_t Report_Room = size_t{64} * 1024;
}  // namespace

void Report_Text::Add_Past_Room(std::string_view Text) {
  if (Buffer == nullptr) {
    // Not taken by new, whose failure would end the report of a lack of
    // memory itself.
    Buffer = static_cast<char*>(std::malloc(Report_Room));
    Room = Buffer != nullptr ? Report_Room : 0;
  }
  Write_Out();
  if (Text.size() > Room || Buffer == nullptr) {
    std::fwrite(Text.data(), 1, Text.size(), To);
    return;
  }
  std::memcpy(Buffer, Text.data(), Text.size());
  Used = Text.size();
}

void Report_Text::Write_Out() {
  if (Used > 0) {
    std::fwrite(Buffer, 1, Used, To);
  }
  Used = 0;
}

void Append(Report_Text& Report, unsigned long long Number) {
  char Digits[24];
  char* End = std::to_chars(Digits, Digits + sizeof Digits, Number).ptr;
  Report.Add(std::string_view(Digits, static_cast<size_t>(End - Digits)));
}

namespace {

bool Shown_As_It_Is(char Letter) {
  auto Byte = static_cast<unsigned char>(Letter);
  return Byte >= 0x20 && Byte != 0x7F && Letter != '"' && Letter != '\\';
}

// Adds Value to Out in double quotes, with tabs, quotes, backslashes and other
// control bytes written as escapes. Out is a report or a text.
template <typename Sink>
void Quote_Into(Sink& Out, std::string_view Value) {
  Out.Add('"');
  std::string_view Rest = Value;
  while (!Rest.empty()) {
    // The longest part that is shown as it is, then one byte as an escape.
    size_t Plain = 0;
    while (Plain < Rest.size() && Shown_As_It_Is(Rest[Plain])) {
      ++Plain;
    }
    Out.Add(Rest.substr(0, Plain));
    if (Plain == Rest.size()) {
      break;
    }
    char Letter = Rest[Plain];
    auto Byte = static_cast<unsigned char>(Letter);
    if (Letter == '\t') {
      Out.Add("\\t");
    } else if (Letter == '"' || Letter == '\\') {
      Out.Add('\\');
      Out.Add(Letter);
    } else {
      const char* Hex = "0123456789ABCDEF";
      Out.Add("\\x");
      Out.Add(Hex[Byte >> 4]);
      Out.Add(Hex[Byte & 0xF]);
    }
    Rest.remove_prefix(Plain + 1);
  }
  Out.Add('"');
}

// A text as Quote_Into adds to it.
struct Text_Sink {
  std::string& Text;
  void Add(char Letter) { Text.push_back(Letter); }
  void Add(std::string_view Part) { Text.append(Part); }
};

bool Holds_Control_Byte(std::string_view Value) {
  for (char Letter : Value) {
    auto Byte = static_cast<unsigned char>(Letter);
    if (Byte < 0x20 || Byte == 0x7F) {
      return true;
    }
  }
  return false;
}

}  // namespace

void Append(Report_Text& Report, const Quoted& Text) {
  Quote_Into(Report, Text.Value);
}

void Append(Report_Text& Report, const Shown& Text) {
  if (Holds_Control_Byte(Text.Value)) {
    Quote_Into(Report, Text.Value);
  } else {
    Report.Add(Text.Value);
  }
}

std::string Shown_Text(std::string_view Value) {
  std::string Text;
  if (Holds_Control_Byte(Value)) {
    Text_Sink Sink{Text};
    Quote_Into(Sink, Value);
  } else {
    Text.assign(Value);
  }
  return Text;
}

std::string Quoted_Text(std::string_view Value) {
  std::string Text;
  Text_Sink Sink{Text};
  Quote_Into(Sink, Value);
  return Text;
}

void Add_Line_Start(Report_Text& Report, std::string_view Name, unsigned long Line,
                    size_t Column, std::string_view Kind) {
  Append(Report, Shown{Name});
  Report.Add(':');
  Append(Report, Line);
  if (Column != 0) {
    Report.Add(':');
    Append(Report, Column);
  }
  Report.Add(": ");
  if (!Kind.empty()) {
    Report.Add(Kind);
    Report.Add(": ");
  }
}

void Append(Report_Text& Report, const Too_Long& Value) {
  const Field_Facts& Field = Fields[Value.Index];
  Append(Report, Field.Key);
  Report.Add(' ');
  Append(Report, Quoted{Value.Value});
  Report.Add(" is longer than ");
  Append(Report, static_cast<unsigned long long>(Field.Size - 1));
  Report.Add(Field.Size - 1 == 1 ? " character" : " characters");
}

namespace {

// The tail of every message about lines out of step.
constexpr std::string_view Every_Later_Record = ", and every later record out of step";

void Append_Out_Of_Step(Report_Text& Report, const Record_Problem& Problem) {
  constexpr std::string_view As_Second =
      "; romforge -a reads this line as its second line";
  constexpr std::string_view As_First =
      "; romforge -a reads this line as the first line of a record";
  switch (Problem.Cause) {
    case Step_Cause::Stray:
      Report.Add(
          "a stray line, neither a record's first line nor its second (delete it, or put "
          "# before it); romforge -a reads it as ");
      if (Problem.Record_Line != 0) {
        Report.Add("the second line of the record at line ");
        Append(Report, Problem.Record_Line);
      } else {
        Report.Add("the first line of a record");
      }
      break;
    case Step_Cause::No_Second_Line:
      Report.Add("the record at line ");
      Append(Report, Problem.Record_Line);
      if (Problem.Commented_Line != 0) {
        Report.Add(" has no second line: line ");
        Append(Report, Problem.Commented_Line);
        Report.Add(Uncomment);
      } else {
        Report.Add(" has no second line (type it before this line)");
      }
      Report.Add(As_Second);
      break;
    case Step_Cause::Repeats_First:
      Report.Add("this line repeats the first line of the record at line ");
      Append(Report, Problem.Record_Line);
      Report.Add(" (delete it)");
      Report.Add(As_Second);
      break;
    case Step_Cause::No_First_Line:
      if (Problem.Commented_Line != 0) {
        Report.Add("this second line has no first line: line ");
        Append(Report, Problem.Commented_Line);
        Report.Add(Uncomment);
      } else {
        Report.Add(
            "this second line has no first line (type it before this line, or delete "
            "this line)");
      }
      Report.Add(As_First);
      break;
    case Step_Cause::Repeats_Second:
      Report.Add("this line repeats the second line of the record at line ");
      Append(Report, Problem.Record_Line);
      Report.Add(" (delete it)");
      Report.Add(As_First);
      break;
  }
  Report.Add(Every_Later_Record);
}

}  // namespace

void Add_Problem(Report_Text& Report, std::string_view Name,
                 const Record_Problem& Problem, bool Column) {
  Add_Line_Start(Report, Name, Problem.Line, Column ? Problem.Column : 0, "error");
  switch (Problem.Kind) {
    case Missing_Field:
      Append(Report, Fields[Problem.Field].Key);
      Report.Add(Missing_Words);
      break;
    case Value_Too_Long:
      Append(Report, Too_Long{Problem.Field, Problem.Value});
      break;
    case Path_In_Image:
      Append(Report, Fields[Problem.Field].Key);
      Report.Add(' ');
      Append(Report, Quoted{Problem.Value});
      Report.Add(Path_Words);
      break;
    case No_Second_Line:
      Report.Add(No_Second_Line_Words);
      Append(Report, Shown{Name});
      if (Problem.Commented_Line != 0) {
        Report.Add(": line ");
        Append(Report, Problem.Commented_Line);
        Report.Add(Uncomment);
      }
      break;
    case Nul_Byte_Met:
      Report.Add(Nul_Byte_Words);
      break;
    case Read_Error:
      if (Problem.Out_Of_Memory) {
        Report.Add(
            "this line is too long for the memory available; the rest is not checked");
      } else {
        Append(Report, Shown{Name});
        Report.Add(" could not be read from here on");
      }
      break;
    case Out_Of_Step:
      Append_Out_Of_Step(Report, Problem);
      break;
    default:  // the check's own kinds are told by the check
      break;
  }
  Report.Add('\n');
}

void Tell_Same_File(std::string_view Name, unsigned long Line, unsigned long First_Line,
                    std::string_view Property_File) {
  std::fflush(stdout);
  Report_Text Report(stderr);
  Add_Report_Line(Report, Name, Line, 0, "error", "the record at line ", First_Line,
                  Same_File_Words, Quoted{Property_File}, ": it is not written over");
  Report.Write_Out();
}

void Tell_Not_Written(std::string_view Name, unsigned long Line,
                      std::string_view Property_File, std::string_view Why) {
  std::fflush(stdout);
  Report_Text Report(stderr);
  Add_Report_Line(Report, Name, Line, 0, "error", "the property file ",
                  Quoted{Property_File}, " could not be written: ", Why);
  Report.Write_Out();
}

void Tell_Write_Notes(std::string_view Name, const Write_Notes& Notes) {
  if (!Notes.Attributes_Kept && Notes.Left_Behind.empty()) {
    return;
  }
  Report_Text Said(stderr);
  if (Notes.Attributes_Kept) {
    if (Notes.Attribute.empty()) {
      Said.Add("romforge: the extended attributes of '");
      Append(Said, Shown{Name});
      Said.Add("' could not be read (");
    } else {
      Said.Add("romforge: the extended attribute ");
      Append(Said, Shown{Notes.Attribute});
      Said.Add(" of '");
      Append(Said, Shown{Name});
      Said.Add("' could not be copied (");
    }
    Said.Add(std::strerror(Notes.Error));
    Said.Add("), so it is kept as it was\n");
  }
  if (!Notes.Left_Behind.empty()) {
    Said.Add("romforge: '");
    Append(Said, Shown{Notes.Left_Behind});
    Said.Add(
        "' is left behind incomplete: the folder does not let romforge remove it\n");
  }
  Said.Write_Out();
}

void Tell_Problem(std::string_view Name, const Record_Problem& Problem) {
  std::fflush(stdout);
  Report_Text Report(stderr);
  Add_Problem(Report, Name, Problem, false);
  Report.Write_Out();
}
