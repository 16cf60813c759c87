// romforge --import=FILE: a record printed for the database for every record of
// a Stella properties file.
#ifndef ROMFORGE_IMPORT_H_
#define ROMFORGE_IMPORT_H_

// Prints to standard output a record for every record of the Stella properties
// file File, in its order, its image named after Stella's cartridge name; names
// on standard error what it cannot print, and ends there with a count of what
// it printed and left out, or that File holds no record. Returns the exit
// status.
int Import_Stella_List(const char* File);

#endif  // ROMFORGE_IMPORT_H_
