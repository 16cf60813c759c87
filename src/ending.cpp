#include "ending.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "report.h"

namespace {

// A message that ends the run on standard error stands on a line of its own.
void Finish_Message(const std::FILE* To, bool Ends_Line) {
  if (To == stderr && !Ends_Line) {
    std::fputc('\n', stderr);
  }
}

}  // namespace

int End_With(std::FILE* To, std::string_view Message) {
  std::fwrite(Message.data(), 1, Message.size(), To);
  Finish_Message(To, !Message.empty() && Message.back() == '\n');
  return 1;
}

int End_On_Missing_Database(std::FILE* To, const char* Name) {
  // A draft named with a path is not looked for in the current directory.
  return End_With(To, "File " + Shown_Text(Name) + " was not found" +
                          (Holds_Path(Name) ? "" : " in current directory") + ".");
}

int End_On_Read_Error(std::FILE* To, const char* Name) {
  // Where memory ran out too: put together without taking any.
  Report_Text Said(To);
  Said.Add("Error: Could not read ");
  Append(Said, Shown{Name});
  Said.Add('!');
  Said.Write_Out();
  Finish_Message(To, false);
  return 1;
}

int End_On_Problem(std::FILE* To, const char* Name, const Record_Problem& Problem) {
  if (Problem.Kind == Read_Error) {
    if (Problem.Out_Of_Memory) {
      std::fflush(stdout);
      std::fprintf(stderr,
                   "romforge: line %lu of %s is too long for the memory available\n",
                   Problem.Line, Shown_Text(Name).c_str());
    }
    return End_On_Read_Error(To, Name);
  }
  Tell_Problem(Name, Problem);
  const std::string Line = std::to_string(Problem.Stops_Line);
  switch (Problem.Stops_As) {
    case Value_Too_Long:
      return End_With(To, "Error: " + std::string(Fields[Problem.Field].Key) +
                              " in line " + Line + " of ROMFORGE.CFG is longer than " +
                              std::to_string(Fields[Problem.Field].Size - 1) +
                              " characters!");
    case Path_In_Image:
      return End_With(To, Path_Refused);
    case No_Second_Line:
      return End_With(To, "Error: End of ROMFORGE.CFG file reached prematurely!");
    case Nul_Byte_Met:
      return End_With(To, "Error: Line " + Line + " of ROMFORGE.CFG holds a NUL byte!");
    default:
      return End_With(To, "Error: Unexpected end of line!");
  }
}

int End_On_Write_Failure(const std::string& Name, Write_Result Result,
                         const Write_Notes& Notes) {
  const int Status = End_With(
      stdout, (Result == Write_Result::Open_Failed ? "Could not open file '"
                                                   : "Could not write file '") +
                  Shown_Text(Name) + "'.");
  if (Notes.Attributes_Kept || !Notes.Left_Behind.empty()) {
    // The message ends without a line end: where both streams are one, the
    // notes start a line of their own.
    std::fflush(stdout);
    if (Standard_Output_Is_Standard_Error()) {
      std::fputc('\n', stderr);
    }
    Tell_Write_Notes(Name, Notes);
  }
  return Status;
}

int End_Without_Memory(std::FILE* To, const Progress& At) {
  std::fflush(stdout);
  Report_Text Said(stderr);
  Said.Add("romforge: not enough memory");
  // Before its first line a file is named without one.
  const bool At_Line = At.Line != nullptr && *At.Line != 0;
  if (At.At_Image) {
    Said.Add(" to scan the image ");
    Append(Said, Quoted{At.Image});
  } else if (At.Verb != nullptr) {
    Said.Add(" to ");
    Said.Add(At.Verb);
    Said.Add(' ');
    if (At_Line) {
      Said.Add("line ");
      Append(Said, static_cast<unsigned long long>(*At.Line));
      Said.Add(" of ");
    }
    Append(Said, Shown{At.What});
  } else if (At_Line) {
    Said.Add(" at line ");
    Append(Said, static_cast<unsigned long long>(*At.Line));
    Said.Add(" of ");
    Append(Said, Shown{At.What});
  }
  if (At.File != nullptr && !At.File->empty()) {
    Said.Add(", at ");
    Append(Said, Quoted{*At.File});
  }
  Said.Add('\n');
  Said.Write_Out();
  return At.Input != nullptr ? End_On_Read_Error(To, At.Input) : 1;
}

namespace {

// The memory held back, and the handler that gives it back and fails the
// allocation at hand: with it free, the failure can be thrown and told.
constexpr size_t Held_Size = size_t{16} * 1024;
void* Held_Memory = nullptr;

void Give_Back_Held_Memory() {
  std::free(Held_Memory);
  Held_Memory = nullptr;
  throw std::bad_alloc();
}

}  // namespace

bool Hold_Memory_For_The_End() {
  if (Held_Memory == nullptr) {
    Held_Memory = std::malloc(Held_Size);
    std::set_new_handler(Held_Memory != nullptr ? Give_Back_Held_Memory : nullptr);
  }
  return Held_Memory != nullptr;
}
