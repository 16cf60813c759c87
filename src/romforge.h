// The command driver: the run modes, the help text and the ROM base name.
#ifndef ROMFORGE_ROMFORGE_H_
#define ROMFORGE_ROMFORGE_H_

#include <string>

void Print_Help();

// Turns a ROM file name into its base name: refuses any path, then cuts the name
// at its first dot.
void Format_Filename(std::string& filename);

// Runs romforge with the words of its command line; returns the exit status.
int Romforge_Main(int argc, const char* const* argv);

#endif  // ROMFORGE_ROMFORGE_H_
