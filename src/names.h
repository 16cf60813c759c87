// The rules of a name, for every mode alike. Nothing here prints or ends the
// run.
#ifndef ROMFORGE_NAMES_H_
#define ROMFORGE_NAMES_H_

#include <string>
#include <string_view>

#include "platform.h"

// Whether Windows keeps the file name Name for a device in every folder: CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9, and COM and
// LPT with the superscript digits 1, 2 and 3 (in the code page 1252 or in
// UTF-8), in any case, with any extension, spaces at the end of the part
// before the first dot dropped ("nul .x", "Con.txt"). A plain rule, the same
// on every system: a database travels to Windows.
bool Is_Device_Name(std::string_view Name);

// Whether the system at hand takes the file name Name for a device, which is
// never opened.
inline bool Names_A_Device_Here(std::string_view Name) {
  return Keeps_Device_Names() && Is_Device_Name(Name);
}

// The image a collector's folder may hold in place of the record's image
// Image_Field: the same base name with the other of .bin and .a26 (GAME.a26
// for "GAME.bin "); empty where the field names neither.
std::string Other_Image_Name(std::string_view Image_Field);

// Whether Name has the form of a short name that Windows makes for a long one
// (8.3: up to eight characters, a dot and up to three more, with a ~ among
// them, as LONG~TNA.VCS).
bool May_Be_Short_Name(std::string_view Name);

// The name of the entry of the current folder that Name opens only as Windows'
// short name of it ("Long name game.VCS" for LONG~TNA.VCS); empty where Name is
// that entry's own name but for the case of its letters, opens nothing, or
// where the system makes no short names.
std::string Long_Name_Behind(std::string_view Name);

#endif  // ROMFORGE_NAMES_H_
