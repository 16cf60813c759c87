// How a run ends at what stops it: the messages for a database that is missing
// or cannot be read on, a file that cannot be written, or a lack of memory. Only
// the top of a mode calls these, and returns the exit status they give; each
// tells its message on the stream the mode gives, standard output as the batch
// run has it, or standard error for a run whose standard output is data.
#ifndef ROMFORGE_ENDING_H_
#define ROMFORGE_ENDING_H_

#include <cstdio>
#include <string>
#include <string_view>

#include "cartdb.h"
#include "platform.h"

// Tells Message, which ends the run, on To, and gives the run's exit status, 1.
// On standard error a message stands on a line of its own.
[[nodiscard]] int End_With(std::FILE* To, std::string_view Message);

// What ends a run that is given a ROM's name with a path, or meets an image
// field with one.
constexpr std::string_view Path_Refused =
    "\nYou must not specify any kind of path with the filename.\n";

// Ends the run where the database Name is not there.
[[nodiscard]] int End_On_Missing_Database(std::FILE* To, const char* Name);

// Ends the run at Problem of the database Name: the line on standard error,
// then the batch run's message on To.
[[nodiscard]] int End_On_Problem(std::FILE* To, const char* Name,
                                 const Record_Problem& Problem);

// Ends the run where the file Name cannot be read.
[[nodiscard]] int End_On_Read_Error(std::FILE* To, const char* Name);

// Ends the run where the property file Name could not be written, as Result
// says: the message on standard output, then on standard error what the safe
// write noted.
[[nodiscard]] int End_On_Write_Failure(const std::string& Name, Write_Result Result,
                                       const Write_Notes& Notes);

// What a run is at, for the message that ends it where memory runs out. It
// outlives what the run was reading: it holds its own copy of the image's name.
struct Progress {
  // What the mode reads, as its read error names it; nullptr for nothing.
  const char* Input = Database_Name;
  const char* Verb = nullptr;        // "scan", "check" ...; none for a run that writes
  const char* What = Database_Name;  // a file or the folder
  const unsigned long* Line = nullptr;  // the line of What at hand, where it has lines
  unsigned long Record_Line = 0;        // a line that Line may point to
  const std::string* File = nullptr;    // the property file at hand, where one is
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

// Ends a run that could not go on for want of memory: standard error says what
// it was at (the line it was at, where it reads lines and has read one), then
// To the read error of what it reads, where it reads anything (At.Input). Every
// mode ends so, and nothing here takes memory of its own.
[[nodiscard]] int End_Without_Memory(std::FILE* To, const Progress& At);

// Holds back a little memory for the end of a run that runs out of it, given
// back where an allocation fails so that the failure can be told: where the run
// started short of memory, the system may have no room of its own for that.
// False where even that little is not there: a mode that needs memory then
// ends at once without memory, before it takes any. Called first thing, and
// by each mode's top.
bool Hold_Memory_For_The_End();

#endif  // ROMFORGE_ENDING_H_
