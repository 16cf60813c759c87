// The command driver: the run modes, the help text and the ROM base name.
#ifndef ROMFORGE_ROMFORGE_H_
#define ROMFORGE_ROMFORGE_H_

#include <string>

// Turns a ROM file name into its base name: refuses any path, then takes off
// the extension.
void Format_Filename(std::string& filename);

// The short help of -h, /h and a wrong count of arguments.
void Print_Help();

// The help of --help: every mode and option, one line each.
void Print_Modern_Help();

// Runs romforge with the words of its command line; returns the exit status.
int Romforge_Main(int argc, const char* const* argv);

#endif  // ROMFORGE_ROMFORGE_H_
