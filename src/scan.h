// romforge --scan: a record for every ROM image of the current folder that the
// database lacks, its cartridge type read from the image.
#ifndef ROMFORGE_SCAN_H_
#define ROMFORGE_SCAN_H_

#include <string>
#include <string_view>

// What the size and the bytes of an image tell of its cartridge type.
struct Type_Guess {
  std::string_view Type;  // as the property file names it
  std::string How;        // how it was found, for the record's comment, after the size
  bool Unsure;            // another type may be the right one
};

// The cartridge type of the ROM image whose bytes are Image.
Type_Guess Guess_Type(std::string_view Image);

// Why a record cannot name the image Name so that the database's reader gives
// it back and the lookup's rule reaches it, in words that follow the name
// ("holds a semicolon, ..."); empty when it can.
std::string Unfit_For_A_Record(std::string_view Name);

// Prints to standard output a record for every image of the current folder that
// no record of the database reaches, and names on standard error what it cannot
// give a record and the records whose image is not there; returns the exit
// status.
int Scan_Folder();

#endif  // ROMFORGE_SCAN_H_
