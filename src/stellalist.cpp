#include "stellalist.h"

#include <cerrno>

#include "ending.h"
#include "fatal.h"
#include "platform.h"
#include "report.h"

std::FILE* Open_Stella_File(const char* Name) {
  if (Is_Standard_Input(Name)) {
    if (Standard_Input_Is_Terminal()) {
      std::fflush(stdout);
      std::fputs(
          "romforge: - is standard input, here a terminal: pipe the list in, as in "
          "stella -listrominfo | romforge --import=-\n",
          stderr);
      Exit_Program(1);
    }
    return stdin;
  }
  std::FILE* File = std::fopen(Name, "rb");
  if (File == nullptr) {
    if (errno == ENOENT && !Is_Directory(Name)) {
      End_On_Missing_Database(Name);
    }
    End_On_Read_Error(Name);
  }
  return File;
}

namespace {

// Tells on standard error the problems of the list Lookup.Name; false where
// there is one.
bool Tell_List_Problems(const Stella_Lookup& Lookup) {
  std::fflush(stdout);
  const std::string Name = Shown_Text(Lookup.Name);
  Report_Text Said(stderr);
  for (const Stella_Problem& Problem : Lookup.List.Problems) {
    Add_Report_Line(Said, Name, Problem.Line, 0, "error",
                    Stella_Problem_Words(Problem.What));
  }
  Said.Write_Out();
  return Lookup.List.Problems.empty();
}

}  // namespace

bool Read_List(const char* File, Stella_Lookup& Lookup) {
  Lookup.Name = File;
  const Closed_At_End List_File{Open_Stella_File(File)};
  Stella_Reader Reader(List_File.File);
  Lookup.List = Read_Stella_List(Reader);
  if (Reader.Read_Failed()) {
    End_On_Read_Error(File);
  }
  Lookup.Index_Records();
  return Tell_List_Problems(Lookup);
}
