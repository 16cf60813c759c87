// How a run that stops at a problem of the database ends: with the message the
// batch run has for it on standard output, and where it is on standard error.
#ifndef ROMFORGE_ENDING_H_
#define ROMFORGE_ENDING_H_

#include <cstdio>

#include "cartdb.h"

// Ends the run where the database Name is not there.
[[noreturn]] void End_On_Missing_Database(const char* Name);

// Ends the run at Problem of the database Name: the line on standard error,
// then the batch run's message on standard output.
[[noreturn]] void End_On_Problem(const char* Name, const Record_Problem& Problem);

// Ends the run where memory ran out, at line Line of the database Name (0 where
// no line is known) and, where one is named, at the property file File:
// standard error says where, every file written so far told first.
[[noreturn]] void End_Out_Of_Memory(const char* Name, unsigned long Line,
                                    std::string_view File);

// What a run is at, for the message that ends it where memory runs out. It
// outlives what the run was reading: it holds its own copy of the image's name.
struct Progress {
  const char* Input = Database_Name;  // what the mode reads, as its read error names it
  const char* Verb = "scan";
  const char* What = Database_Name;     // a file or the folder
  const unsigned long* Line = nullptr;  // the line of What at hand, where it has lines
  unsigned long Record_Line = 0;        // a line that Line may point to
  bool At_Image = false;
  char Image[1024] = {};  // the image at hand, as much of its name as fits

  void Set(const char* Now_Input, const char* Now_Verb, const char* Now_What,
           const unsigned long* Now_Line = nullptr) {
    Input = Now_Input;
    Verb = Now_Verb;
    What = Now_What;
    Line = Now_Line;
  }
  void Scanning(const std::string& Name) {
    At_Image = true;
    std::snprintf(Image, sizeof Image, "%s", Name.c_str());
  }
};

// Ends the run where the file Name cannot be read.
[[noreturn]] void End_On_Read_Error(const char* Name);

// Ends a run that could not go on for want of memory: what it was at, then the
// read error of what it reads. Nothing here takes memory of its own.
[[noreturn]] void End_Without_Memory(const Progress& At);

#endif  // ROMFORGE_ENDING_H_
