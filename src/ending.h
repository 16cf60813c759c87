// How a run that stops at a problem of the database ends: with the message the
// batch run has for it on standard output, and where it is on standard error.
#ifndef ROMFORGE_ENDING_H_
#define ROMFORGE_ENDING_H_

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

#endif  // ROMFORGE_ENDING_H_
