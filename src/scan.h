// romforge --scan and --scan=FILE: records printed for the database, for the
// ROM images of the current folder that it lacks.
#ifndef ROMFORGE_SCAN_H_
#define ROMFORGE_SCAN_H_

#include <string_view>

// Prints to standard output a record for every image of the current folder that
// no record of the database reaches: where Stella_File names a Stella properties
// file (it is empty for none), Stella's record of an image found there by the
// MD5 of its bytes, else one from its size and code. Names on standard error
// what it gives no record, how many records' images are not there, and with a
// Stella_File, how many records came from it; returns the exit status.
int Scan_Folder(const char* Stella_File);

#endif  // ROMFORGE_SCAN_H_
