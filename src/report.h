// How a problem of the database is told, by the check and by the runs that stop
// at one alike: "NAME:LINE: KIND: TEXT", or "NAME:LINE:COLUMN: ..." where it
// points into a line, as compilers tell theirs, its values in double quotes
// with escapes.
#ifndef ROMFORGE_REPORT_H_
#define ROMFORGE_REPORT_H_

#include <cstdio>
#include <cstring>
#include <string_view>

#include "fields.h"

// Lines of a report as they are built: written out a large piece at a time, as
// a large database can have a problem on every record.
class Report_Text {
 public:
  explicit Report_Text(std::FILE* To) : To(To) {}
  Report_Text(const Report_Text&) = delete;
  Report_Text& operator=(const Report_Text&) = delete;

  void Add(std::string_view Text) {
    if (Text.size() > sizeof Buffer - Used) {
      Add_Past_Room(Text);
      return;
    }
    std::memcpy(Buffer + Used, Text.data(), Text.size());
    Used += Text.size();
  }
  void Add(char Letter) {
    if (Used == sizeof Buffer) {
      Write_Out();
    }
    Buffer[Used++] = Letter;
  }
  void Write_Out();

 private:
  void Add_Past_Room(std::string_view Text);

  std::FILE* To;
  char Buffer[64 * 1024] = {};
  size_t Used = 0;
};

// A value to be shown in double quotes, with tabs, quotes, backslashes and other
// control characters written as escapes, so that every space and tab shows.
struct Quoted {
  std::string_view Value;
};

// The pieces a report line is made of, each added to the report as it is.
inline void Append(Report_Text& Report, std::string_view Text) {
  Report.Add(Text);
}
void Append(Report_Text& Report, unsigned long long Number);
void Append(Report_Text& Report, const Quoted& Text);
// The choices of a field, as the property file's comments list them.
inline void Append(Report_Text& Report, const Choice_List& Choices) {
  Report.Add(Choices.Listing());
}

// A value too long for field Index: "KEY "VALUE" is longer than N characters".
struct Too_Long {
  size_t Index;
  std::string_view Value;
};
void Append(Report_Text& Report, const Too_Long& Value);

// Adds the line about line Line of the database Name, at Column (0 for one
// about the whole line or record), of Kind ("error", "warning"), its text made
// of Pieces.
template <typename... Piece>
void Add_Report_Line(Report_Text& Report, std::string_view Name, unsigned long Line,
                     size_t Column, std::string_view Kind, const Piece&... Pieces) {
  Append(Report, Name);
  Report.Add(':');
  Append(Report, Line);
  if (Column != 0) {
    Report.Add(':');
    Append(Report, Column);
  }
  Report.Add(": ");
  Append(Report, Kind);
  Report.Add(": ");
  (Append(Report, Pieces), ...);
  Report.Add('\n');
}

// The words of the errors a record can hold, as the check tells them and the
// runs that stop at one tell it on standard error.
constexpr std::string_view Missing_Words =
    " is missing: the line ends before its semicolon";
constexpr std::string_view No_Second_Line_Words =
    "the record has no second line before the end of ";
constexpr std::string_view Path_Words = " holds a path";
constexpr std::string_view Nul_Byte_Words =
    "a NUL byte: romforge stops here, and the rest is not checked";

#endif  // ROMFORGE_REPORT_H_
