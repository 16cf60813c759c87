// How a problem of the database is told, by the check and by the runs that stop
// at one alike: "NAME:LINE: KIND: TEXT", or "NAME:LINE:COLUMN: ..." where it
// points into a line, as compilers tell theirs, its values in double quotes
// with escapes.
#ifndef ROMFORGE_REPORT_H_
#define ROMFORGE_REPORT_H_

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fields.h"
#include "platform.h"
#include "problem.h"

// Lines of a report as they are built: written out a large piece at a time, as
// a large database can have a problem on every record. Its room is taken at
// its first text, as most reports are empty; where none is to be had, as when
// the report tells that memory ran out, each text is written out at once.
class Report_Text {
 public:
  explicit Report_Text(std::FILE* To) : To(To) {}
  Report_Text(const Report_Text&) = delete;
  Report_Text& operator=(const Report_Text&) = delete;
  ~Report_Text() { std::free(Buffer); }

  void Add(std::string_view Text) {
    if (Text.size() > Room - Used || Room == 0) {
      Add_Past_Room(Text);
      return;
    }
    std::memcpy(Buffer + Used, Text.data(), Text.size());
    Used += Text.size();
  }
  void Add(char Letter) {
    if (Used == Room) {
      Add_Past_Room(std::string_view(&Letter, 1));
      return;
    }
    Buffer[Used++] = Letter;
  }
  void Write_Out();

 private:
  void Add_Past_Room(std::string_view Text);

  std::FILE* To;
  char* Buffer = nullptr;
  size_t Room = 0;
  size_t Used = 0;
};

// A value to be shown in double quotes, with tabs, quotes, backslashes and the
// bytes of other control characters written as escapes (\x1B), so that every
// space and tab shows. The control characters are C0's and DEL, and on POSIX
// systems C1's too, as characters (U+0080 to U+009F) or as bytes 0x80 to 0x9F
// of no UTF-8 character; Windows shows those as its code page has them. A
// value longer than 200 bytes is cut, and its length told:
// "AAAA..." (104,857,600 bytes).
struct Quoted {
  std::string_view Value;
};

// A name or value shown in a message: as it is, or, where it holds a control
// character or is longer than 200 bytes, quoted as Quoted quotes it, so that no
// control byte or escape sequence ever reaches a terminal raw, nor a terminal's
// worth of one value.
struct Shown {
  std::string_view Value;
};

// The text of Shown{Value}, for a message put together with printf.
std::string Shown_Text(std::string_view Value);

// The text of Quoted{Value}, quotes and all, for a message put together as a
// text.
std::string Quoted_Text(std::string_view Value);

// The pieces a report line is made of, each added to the report as it is.
inline void Append(Report_Text& Report, std::string_view Text) {
  Report.Add(Text);
}
void Append(Report_Text& Report, unsigned long long Number);
void Append(Report_Text& Report, const Quoted& Text);
void Append(Report_Text& Report, const Shown& Text);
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

// Adds the start of every report line, about line Line of the file Name, as
// Shown shows it: "NAME:LINE: KIND: ", with ":COLUMN" after the line where
// Column is not 0 (0 for one about the whole line or record), and no kind
// where Kind is empty.
void Add_Line_Start(Report_Text& Report, std::string_view Name, unsigned long Line,
                    size_t Column, std::string_view Kind);

// Adds the line about line Line of the file Name, at Column, of Kind ("error",
// "warning"), as Add_Line_Start begins it, its text made of Pieces.
template <typename... Piece>
void Add_Report_Line(Report_Text& Report, std::string_view Name, unsigned long Line,
                     size_t Column, std::string_view Kind, const Piece&... Pieces) {
  Add_Line_Start(Report, Name, Line, Column, Kind);
  (Append(Report, Pieces), ...);
  Report.Add('\n');
}

// Adds the report line that tells Problem of the database Name; without its
// column where Column is false.
void Add_Problem(Report_Text& Report, std::string_view Name,
                 const Record_Problem& Problem, bool Column);

// Tells Problem on standard error, as the check tells it but for the column;
// what the run printed before comes first.
void Tell_Problem(std::string_view Name, const Record_Problem& Problem);

// Tells on standard error that the property file of the record at Line could
// not be written, and Why.
void Tell_Not_Written(std::string_view Name, unsigned long Line,
                      std::string_view Property_File, std::string_view Why);

// Tells on standard error what the safe write noted of the property file Name:
// why it was kept, a file left behind.
void Tell_Write_Notes(std::string_view Name, const Write_Notes& Notes);

// Tells on standard error that the record at Line is left out, as the record
// at First_Line writes the same property file.
void Tell_Same_File(std::string_view Name, unsigned long Line, unsigned long First_Line,
                    std::string_view Property_File);

// Tells on standard error that the record at Line is left out, as its property
// file is only Windows' short name of the file Long_Name.
void Tell_Short_Name(std::string_view Name, unsigned long Line,
                     std::string_view Property_File, std::string_view Long_Name);

// The words of the errors a record can hold, as the check tells them and the
// runs that stop at one tell it on standard error.
constexpr std::string_view Missing_Words =
    " is missing: the line ends before its semicolon";
constexpr std::string_view No_Second_Line_Words =
    "the record has no second line before the end of ";
constexpr std::string_view Path_Words = " holds a path";
constexpr std::string_view Same_File_Words = " writes the same property file ";
constexpr std::string_view Short_Name_Words = " is Windows' short name of ";
constexpr std::string_view Device_Words = " is a name Windows keeps for a device";
constexpr std::string_view Nul_Byte_Words =
    "a NUL byte: romforge stops here, and the rest is not checked";
constexpr std::string_view Uncomment = " holds it commented out (delete the # there)";

#endif  // ROMFORGE_REPORT_H_
