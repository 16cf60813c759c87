#include "stellalist.h"

#include <cerrno>
#include <new>

#include "ending.h"
#include "platform.h"
#include "report.h"

Opened_List::Opened_List(const char* Name) {
  if (Is_Standard_Input(Name)) {
    if (Standard_Input_Is_Terminal()) {
      Failure = List_Read::Terminal;
    } else {
      File = stdin;
    }
    return;
  }
  File = std::fopen(Name, "rb");
  if (File == nullptr && errno == ENOMEM) {
    throw std::bad_alloc();  // not the list's fault
  }
  if (File == nullptr) {
    Failure = errno == ENOENT && !Is_Directory(Name) ? List_Read::Missing
                                                     : List_Read::Unreadable;
  }
}

int End_On_Unread_List(const char* Name, List_Read Why) {
  if (Why == List_Read::Terminal) {
    std::fflush(stdout);
    std::fputs(
        "romforge: - is standard input, here a terminal: pipe the list in, as in "
        "stella -listrominfo | romforge --import=-\n",
        stderr);
    return 1;
  }
  return Why == List_Read::Missing ? End_On_Missing_Database(stderr, Name)
                                   : End_On_Read_Error(stderr, Name);
}

namespace {

// Tells on standard error the problems of the list Lookup.Name; false where
// there is one.
bool Tell_List_Problems(const Stella_Lookup& Lookup) {
  std::fflush(stdout);
  Report_Text Said(stderr);
  for (const Stella_Problem& Problem : Lookup.List.Problems) {
    Add_Report_Line(Said, Lookup.Name, Problem.Line, 0, "error",
                    Stella_Problem_Words(Problem));
  }
  Said.Write_Out();
  return Lookup.List.Problems.empty();
}

}  // namespace

List_Read Read_List(const char* File, Stella_Lookup& Lookup) {
  Lookup.Name = File;
  const Opened_List List_File(File);
  if (List_File.File == nullptr) {
    return List_File.Failure;
  }
  Stella_Reader Reader(List_File.File);
  Lookup.List = Read_Stella_List(Reader);
  if (Reader.Read_Failed()) {
    return List_Read::Unreadable;
  }
  Lookup.Index_Records();
  return Tell_List_Problems(Lookup) ? List_Read::Clean : List_Read::With_Problems;
}
