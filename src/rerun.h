// The runs over a collection that has its property files already, which never
// ask: --new, --update and --dry-run.
#ifndef ROMFORGE_RERUN_H_
#define ROMFORGE_RERUN_H_

#include <cstddef>
#include <string>
#include <string_view>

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

// The most of an old property file a rerun reads to compare: romforge's own
// text is a few KiB, so a larger file is another program's and is not read
// whole.
constexpr size_t Largest_Property_File = size_t{64} * 1024;

// The lines that tell what replacing the property file Old by New changes: for
// each key whose value differs, "  KEY: OLD -> NEW" (a value with a space at
// its start or end in quotes), the old value being where
// Old first gives that key, wherever it stands; for each key Old gives more
// than once, a line that says so; and a last line where the rest of Old is not
// the text romforge writes around its values. An Old larger than
// Largest_Property_File (read as far as one byte more) gets one line that says
// so.
std::string Changes_Between(std::string_view Old, std::string_view New);

#endif  // ROMFORGE_RERUN_H_
