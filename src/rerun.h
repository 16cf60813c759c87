// The runs over a collection that has its property files already, which never
// ask: --new, --update and --dry-run.
#ifndef ROMFORGE_RERUN_H_
#define ROMFORGE_RERUN_H_

#include "cartdb.h"

// New writes only the files that do not exist yet; Update writes those and
// replaces each file whose text would change; Dry_Run tells what Update would
// do and writes nothing.
enum class Rerun { New, Update, Dry_Run };

// Goes through every record whose image is in the current folder, as the check
// pairs the records, and ends with a summary; the other records are only
// counted. A file created, replaced, or that would be, is told with the values
// that change; a record that cannot be read, or whose property file an earlier
// record of the run writes, is only Windows' short name of another file, or
// cannot be written, is told on standard error and passed over. Returns the exit
// status: 1 where anything was passed over.
int Rerun_All_VCS_Files(ConfigDataStruct& ConfigData, Rerun How);

// The same with Stella's per-ROM file beside each image in place of the .VCS
// file, begun from the file there where it is a Stella properties record of the
// image, else from the entry of the image's MD5 in the Stella list List where
// it names one ("-" for standard input; empty for none), else from Stella's
// defaults. An existing file that is no Stella properties record is never
// replaced: it is told as a file that cannot be written. What the record says
// that the file cannot hold is told on standard error.
int Rerun_All_Pro_Files(ConfigDataStruct& ConfigData, Rerun How, const char* List);

#endif  // ROMFORGE_RERUN_H_
