// How a run ends: every fault ends it where it is met, with its message, so that
// callers read as straight-line code.
#ifndef ROMFORGE_FATAL_H_
#define ROMFORGE_FATAL_H_

// Prints to standard output and ends the process with exit status 1.
[[noreturn]] void Fatal(const char* Format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Sends the messages of Fatal to standard error from here on, each ended by a
// line end: for a run whose standard output is data that may be appended to a
// file, where a message would be a line of data.
void Fatal_To_Standard_Error();

// Ends the process. A status of 0 becomes 1 when standard output could not be
// written, so a lost message is never reported as success.
[[noreturn]] void Exit_Program(int Status);

#if defined(ROMFORGE_FUZZING)
// In the fuzzing build the exit returns control to the fuzz target as this
// exception, so that an error message is an answer, not a crash.
struct Program_Exit {
  int Status;
};
#endif

#endif  // ROMFORGE_FATAL_H_
