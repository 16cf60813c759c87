#include "report.h"

#include <charconv>
#include <cstring>
#include <string>

#include "utf8.h"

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

// The largest 64-bit number, 18446744073709551615, has 20 digits, so 24 places suffice and the
// result of to_chars needs no check. No NUL is written; the length comes from End.
void Append(Report_Text& Report, unsigned long long Number) {
  char Digits[24];
  char* End = std::to_chars(Digits, Digits + sizeof Digits, Number).ptr;
  Report.Add(std::string_view(Digits, static_cast<size_t>(End - Digits)));
}

namespace {

// The most of a value that a message shows; a longer one is cut, and its
// length told.
constexpr size_t Longest_Shown = 200;

// Whether the character at Index of Value, Size bytes long, is one no terminal
// may be sent raw: a C0 control or DEL, and on POSIX systems a C1 control too,
// whether the character U+0080 to U+009F or a byte 0x80 to 0x9F of no UTF-8
// character, which a terminal may take for one (0x9B begins an escape
// sequence). Windows shows those bytes as the characters of its code page.
bool Control_At(std::string_view Value, size_t Index, size_t& Size) {
  auto Byte = static_cast<unsigned char>(Value[Index]);
  Size = 1;
  if (Byte < 0x80) {
    return Byte < 0x20 || Byte == 0x7F;
  }
#if defined(_WIN32)
  return false;
#else
  size_t End = Index;
  char32_t Character;
  if (Decode_Utf8(Value, End, Character)) {
    Size = End - Index;
    return Character <= 0x9F;
  }
  return Byte <= 0x9F;
#endif
}

// How much of Value a message shows: all of it, or where it is too long, the
// whole characters of its first Longest_Shown bytes.
size_t Shown_Size(std::string_view Value) {
  if (Value.size() <= Longest_Shown) {
    return Value.size();
  }
  // A character of UTF-8 is kept whole on every system: a byte of no
  // character counts as one.
  size_t Index = 0;
  while (Index < Longest_Shown) {
    size_t End = Index;
    char32_t Character;
    const size_t Size = Decode_Utf8(Value, End, Character) ? End - Index : 1;
    if (Index + Size > Longest_Shown) {
      break;
    }
    Index += Size;
  }
  return Index;
}

// Count in digits grouped by three with commas: 104,857,600.
std::string Grouped(unsigned long long Count) {
  std::string Digits = std::to_string(Count);
  for (size_t At = Digits.size(); At > 3; At -= 3) {
    Digits.insert(At - 3, 1, ',');
  }
  return Digits;
}

// Adds Value to Out in double quotes, with tabs, quotes, backslashes and the
// bytes of control characters written as escapes; a value too long is cut
// inside the quotes and its length follows them. Out is a report or a text.
template <typename Sink>
void Quote_Into(Sink& Out, std::string_view Value) {
  Out.Add('"');
  const size_t Shown = Shown_Size(Value);
  size_t Plain = 0;  // where the part shown as it is, not added yet, begins
  size_t Index = 0;
  while (Index < Shown) {
    const auto Byte = static_cast<unsigned char>(Value[Index]);
    if (Byte >= 0x20 && Byte < 0x7F && Byte != '"' && Byte != '\\') {
      ++Index;  // most bytes of most values, told at once
      continue;
    }
    size_t Size;
    const bool Control = Control_At(Value, Index, Size);
    const char Letter = Value[Index];
    if (!Control && Letter != '"' && Letter != '\\') {
      Index += Size;
      continue;
    }
    Out.Add(Value.substr(Plain, Index - Plain));
    if (Letter == '\t') {
      Out.Add("\\t");
    } else if (!Control) {
      Out.Add('\\');
      Out.Add(Letter);
    } else {
      const char* Hex = "0123456789ABCDEF";
      for (size_t At = Index; At < Index + Size; ++At) {
        auto Escaped = static_cast<unsigned char>(Value[At]);
        Out.Add("\\x");
        Out.Add(Hex[Escaped >> 4]);
        Out.Add(Hex[Escaped & 0xF]);
      }
    }
    Index += Size;
    Plain = Index;
  }
  Out.Add(Value.substr(Plain, Shown - Plain));
  if (Shown == Value.size()) {
    Out.Add('"');
    return;
  }
  Out.Add("...\" (");
  Out.Add(Grouped(Value.size()));
  Out.Add(" bytes)");
}

// A text as Quote_Into adds to it.
struct Text_Sink {
  // A reference, so the string must outlive the sink.
  std::string& Text;
  void Add(char Letter) { Text.push_back(Letter); }
  void Add(std::string_view Part) { Text.append(Part); }
};

// Whether Value is shown quoted where a message would show it as it is: where
// it holds a control character, or is too long to show whole.
bool Needs_Quotes(std::string_view Value) {
  if (Value.size() > Longest_Shown) {
    return true;
  }
  size_t Size;
  for (size_t Index = 0; Index < Value.size(); Index += Size) {
    const auto Byte = static_cast<unsigned char>(Value[Index]);
    Size = 1;
    // Most bytes of most names are printable ASCII, told at once.
    if ((Byte < 0x20 || Byte >= 0x7F) && Control_At(Value, Index, Size)) {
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
  if (Needs_Quotes(Text.Value)) {
    Quote_Into(Report, Text.Value);
  } else {
    Report.Add(Text.Value);
  }
}

std::string Shown_Text(std::string_view Value) {
  std::string Text;
  if (Needs_Quotes(Value)) {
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
  // The longest value allowed is one less than Size: a Size of 9 tells of "8 characters", a Size
  // of 2 of "1 character".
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
      // With a record at hand, the line is taken for its second; with none, it is taken to begin a
      // record.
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
  // Begins with a comma, so each case above must end without punctuation.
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

void Tell_Short_Name(std::string_view Name, unsigned long Line,
                     std::string_view Property_File, std::string_view Long_Name) {
  std::fflush(stdout);
  Report_Text Report(stderr);
  Add_Report_Line(Report, Name, Line, 0, "error", "the property file ",
                  Quoted{Property_File}, Short_Name_Words, Quoted{Long_Name},
                  ": it is not written over");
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
