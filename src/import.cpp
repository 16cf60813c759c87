#include "import.h"

#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cartdb.h"
#include "ending.h"
#include "fatal.h"
#include "names.h"
#include "platform.h"
#include "report.h"
#include "stellafile.h"
#include "stellalist.h"
#include "stellarecord.h"
#include "written.h"

namespace {

// Adds the line "NAME:LINE: TEXT" about line Line of the list Name, its text
// made of Pieces.
template <typename... Piece>
void Add_List_Line(Report_Text& Said, std::string_view Name, unsigned long Line,
                   const Piece&... Pieces) {
  Append(Said, Name);
  Said.Add(':');
  Append(Said, static_cast<unsigned long long>(Line));
  Said.Add(": ");
  (Append(Said, Pieces), ...);
  Said.Add('\n');
}

// Standard error's lines of a run, made only where there is one to tell: most
// runs tell none, and a report's room is a large piece of memory to take.
class Told_Lines {
 public:
  Report_Text& Lines() {
    if (!Made) {
      Made.emplace(stderr);
    }
    return *Made;
  }
  void Write_Out() {
    if (Made) {
      Made->Write_Out();
    }
  }

 private:
  std::optional<Report_Text> Made;
};

int Import(const char* File, Report_Text& Out, Told_Lines& Said, Progress& At) {
  At.Set(File, "read", File);
  const Closed_At_End List_File{Open_Stella_File(File)};
  const std::string Name = Shown_Text(File);
  const std::string_view Eol = Native_Line_End();
  // Each record is printed as it is read: a list of any length takes no more
  // memory than its bytes and the names of its property files.
  Stella_Reader Reader(List_File.File);
  Stella_Record Stella;
  Stella_Problem Problem{};
  std::string Image_Name;
  Stella_Import Made;
  Written_Files Property_Files;
  std::vector<unsigned long> Lines;  // of the records printed, by their place
  bool Clean = true;
  At.Set(File, "import", File, &At.Record_Line);
  for (;;) {
    const Stella_Reader::Result Got = Reader.Next(Stella, Problem);
    if (Got == Stella_Reader::End) {
      break;
    }
    if (Got == Stella_Reader::Problem) {
      Add_Report_Line(Said.Lines(), Name, Problem.Line, 0, "error",
                      Stella_Problem_Words(Problem.What));
      Clean = false;
      continue;
    }
    const unsigned long Line = At.Record_Line = Stella.Line;
    // Named as Stella's audit of ROMs names an image: its cartridge name.
    Image_Name.assign(Stella.Value(Stella_Key::Name)).append(".bin");
    From_Stella_Record(Stella, Image_Name, Made);
    if (!Made.Why.empty()) {
      Add_List_Line(Said.Lines(), Name, Line, Made.Refused_Key, " ",
                    Quoted{Made.Refused_Value}, " ", Made.Why, ": no record");
      continue;
    }
    // A record is known by its place: two may share a line.
    const std::string_view Base = Base_Name(Image_Name);
    const unsigned long First = Property_Files.First_Writer(Base, Lines.size() + 1);
    if (First != Lines.size() + 1) {
      Add_List_Line(Said.Lines(), Name, Line, Quoted{Image_Name},
                    " would write the property file ", Quoted{Property_File_Name(Base)},
                    " of the record at line ",
                    static_cast<unsigned long long>(Lines[First - 1]), ": no record");
      continue;
    }
    Lines.push_back(Line);
    Add_Record_Text(Made.Comment, Made.Record, Eol, Out);
  }
  Said.Write_Out();
  Out.Write_Out();
  if (Reader.Read_Failed()) {
    End_On_Read_Error(File);
  }
  return Clean ? 0 : 1;
}

}  // namespace

int Import_Stella_List(const char* File) {
  Fatal_To_Standard_Error();
  Progress At;
  // Records go out whole, a piece of the list at a time: where memory runs
  // out, those made so far go out too, and no record is cut.
  Report_Text Out(stdout);
  Told_Lines Said;
  try {
    return Import(File, Out, Said, At);
  } catch (const std::bad_alloc&) {
    Out.Write_Out();
    Said.Write_Out();
    End_Without_Memory(At);
  }
}
