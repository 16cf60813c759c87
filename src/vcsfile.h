// Property files (.VCS): the text of one, writing it safely, and the batch run
// that writes one for every record of the database.
#ifndef ROMFORGE_VCSFILE_H_
#define ROMFORGE_VCSFILE_H_

#include <string>

#include "cartdb.h"
#include "dostext.h"

// Builds the whole property file for the record in Out.
void VCS_File_Text(const ConfigDataStruct& ConfigData, Dos_Text& Out);

// Writes BinFilename.VCS from the record, asking before it replaces a file;
// where Name_At_Question, standard error names the file before the question.
void Make_VCS_File(const std::string& BinFilename, const ConfigDataStruct& ConfigData,
                   bool Name_At_Question = false);

// Writes one property file for every record in the database.
void Make_All_VCS_Files(ConfigDataStruct& ConfigData);

#endif  // ROMFORGE_VCSFILE_H_
