// romforge NAME: the property file of one ROM, from its record in the database
// or from the defaults.
#ifndef ROMFORGE_ONEROM_H_
#define ROMFORGE_ONEROM_H_

#include <string>

// Turns a ROM file name into its base name: takes off the extension; false,
// leaving it as it is, where it holds a path, which no base name may.
bool Format_Filename(std::string& filename);

// Writes the property file of the ROM named Typed, as typed on the command
// line; returns the exit status.
int Make_One_Property_File(const char* Typed);

#endif  // ROMFORGE_ONEROM_H_
