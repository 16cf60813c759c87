// romforge --scan, --scan=FILE and --import=FILE: records printed for the
// database, for the ROM images of the current folder that it lacks or for every
// record of a Stella properties file; and the type of the image of a ROM that
// the database has no record of.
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

// Prints to standard output a record for every record of the Stella properties
// file File, in its order, its image named after Stella's cartridge name; names
// on standard error what it cannot print. Returns the exit status.
int Import_Stella_List(const char* File);

// Names on standard error the type read from the image that Image_Field names,
// where it is in the current folder; for a ROM the database has no record of.
void Tell_Image_Type(std::string_view Image_Field);

#endif  // ROMFORGE_SCAN_H_
