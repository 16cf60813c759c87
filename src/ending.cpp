#include "ending.h"

#include <cstdio>

#include "fatal.h"

void End_On_Missing_Database(const char* Name) {
  // A draft named with a path is not looked for in the current directory.
  Fatal("File %s was not found%s.", Shown_Text(Name).c_str(),
        Holds_Path(Name) ? "" : " in current directory");
}

void End_On_Problem(const char* Name, const Record_Problem& Problem) {
  if (Problem.Kind == Read_Error) {
    if (Problem.Out_Of_Memory) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "romforge: line %lu of %s is too long for the memory available\n",
                   Problem.Line, Shown_Text(Name).c_str());
    }
    Fatal("Error: Could not read %s!", Shown_Text(Name).c_str());
  }
  Tell_Problem(Name, Problem);
  switch (Problem.Stops_As) {
    case Value_Too_Long:
      Fatal("Error: %.*s in line %lu of ROMFORGE.CFG is longer than %d characters!",
            static_cast<int>(Fields[Problem.Field].Key.size()),
            Fields[Problem.Field].Key.data(), Problem.Stops_Line,
            static_cast<int>(Fields[Problem.Field].Size - 1));
    case Path_In_Image:
      Fatal("\nYou must not specify any kind of path with the filename.\n");
    case No_Second_Line:
      Fatal("Error: End of ROMFORGE.CFG file reached prematurely!");
    case Nul_Byte_Met:
      Fatal("Error: Line %lu of ROMFORGE.CFG holds a NUL byte!", Problem.Stops_Line);
    default:
      Fatal("Error: Unexpected end of line!");
  }
}

void End_Out_Of_Memory(const char* Name, unsigned long Line, std::string_view File) {
  std::fflush(stdout);
  Report_Text Report(stderr);
  Append(Report, "romforge: not enough memory");
  if (Line != 0) {
    Append(Report, " at line ");
    Append(Report, Line);
    Append(Report, " of ");
    Append(Report, Shown{Name});
  }
  if (!File.empty()) {
    Append(Report, ", at ");
    Append(Report, Quoted{File});
  }
  Report.Add('\n');
  Report.Write_Out();
  Fatal("Error: Could not read %s!", Shown_Text(Name).c_str());
}

void End_On_Read_Error(const char* Name) {
  Record_Problem Problem;
  Problem.Kind = Problem.Stops_As = Read_Error;
  End_On_Problem(Name, Problem);
}

void End_Without_Memory(const Progress& At) {
  std::fflush(stdout);
  Report_Text Said(stderr);
  Said.Add("romforge: not enough memory to ");
  if (At.At_Image) {
    Said.Add("scan the image ");
    Append(Said, Quoted{At.Image});
  } else {
    Said.Add(At.Verb);
    Said.Add(' ');
    if (At.Line != nullptr) {
      Said.Add("line ");
      Append(Said, static_cast<unsigned long long>(*At.Line));
      Said.Add(" of ");
    }
    Append(Said, Shown{At.What});
  }
  Said.Add('\n');
  Said.Write_Out();
  End_On_Read_Error(At.Input);
}
