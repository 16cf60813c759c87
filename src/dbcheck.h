// The check of a hand-edited database: every problem of ROMFORGE.CFG in one run,
// each with its line, without writing anything.
#ifndef ROMFORGE_DBCHECK_H_
#define ROMFORGE_DBCHECK_H_

// Reads the database Name (ROMFORGE.CFG, or a draft) as the batch run reads
// ROMFORGE.CFG and prints one line for each problem, "NAME:LINE: error: TEXT" for
// what would stop the batch run and "NAME:LINE: warning: TEXT" for what goes
// wrong in silence, in the order of the lines, then a summary. Returns the exit status:
// 1 when there is an error. A database that is missing or cannot be read ends the run
// as in every other mode.
int Check_Database(const char* Name);

#endif  // ROMFORGE_DBCHECK_H_
