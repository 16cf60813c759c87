// Property files (.VCS): the text of one, writing it safely, and the batch run
// that writes one for every record of the database.
#ifndef ROMFORGE_VCSFILE_H_
#define ROMFORGE_VCSFILE_H_

#include <string>

#include "cartdb.h"
#include "dostext.h"

// Builds the whole property file for the record in Out.
void VCS_File_Text(const ConfigDataStruct& ConfigData, Dos_Text& Out);

// Writes BinFilename.VCS from the record, asking before it replaces a file.
void Make_VCS_File(const std::string& BinFilename, const ConfigDataStruct& ConfigData);

// Writes one property file for every record in the database.
void Make_All_VCS_Files(ConfigDataStruct& ConfigData);

// The runs over a collection that has its property files already, which never
// ask: New writes only the files that do not exist yet; Update writes those and
// replaces each file whose text would change; Dry_Run tells what Update would
// do and writes nothing.
enum class Rerun { New, Update, Dry_Run };

// Goes through every record as the batch run does, and ends with a summary. A
// record whose property file an earlier record of the run writes is told on
// standard error and left out; the status is then 1, else 0. Every other fault
// ends the run as in the batch run.
int Rerun_All_VCS_Files(ConfigDataStruct& ConfigData, Rerun How);

#endif  // ROMFORGE_VCSFILE_H_
