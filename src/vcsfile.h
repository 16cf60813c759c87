// Property files (.VCS): the text of one, writing it safely, and the batch run
// that writes one for every record of the database.
#ifndef ROMFORGE_VCSFILE_H_
#define ROMFORGE_VCSFILE_H_

#include <string>

#include "cartdb.h"
#include "dostext.h"
#include "platform.h"

// Builds the whole property file for the record in Out.
void VCS_File_Text(const ConfigDataStruct& ConfigData, Dos_Text& Out);

// What became of a property file that a run set out to write.
struct Made_File {
  std::string Name;  // the property file's
  enum { Created, Refused, Not_Written } Done = Created;
  Write_Result Result = Write_Result::Written;  // for Not_Written, why
  Write_Notes Notes;
};

// Writes BinFilename.VCS from the record, asking before it replaces a file, and
// tells that it was created; where Name_At_Question, standard error names the
// file before the question.
Made_File Make_VCS_File(const std::string& BinFilename,
                        const ConfigDataStruct& ConfigData,
                        bool Name_At_Question = false);

// Ends the run at a property file that was not created: the answer at the
// question, or the write that failed. Returns the exit status.
int End_On_Not_Created(const Made_File& Made);

// Writes one property file for every record in the database; returns the exit
// status.
int Make_All_VCS_Files(ConfigDataStruct& ConfigData);

#endif  // ROMFORGE_VCSFILE_H_
