// The command driver: the run modes and the help text.
#ifndef ROMFORGE_ROMFORGE_H_
#define ROMFORGE_ROMFORGE_H_

#include <string>

// The short help of -h, /h and a wrong count of arguments.
void Print_Help();

// The help of --help: every mode and option, one line each.
void Print_Modern_Help();

// Runs romforge with the words of its command line; returns the exit status.
int Romforge_Main(int argc, const char* const* argv);

#endif  // ROMFORGE_ROMFORGE_H_
