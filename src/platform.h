// What differs from one operating system to another: the start of a run, one
// keystroke, writing property files safely, and names and folders. Each concern
// has a pair of twins, a POSIX file and a Windows file: terminal_posix.cpp and
// terminal_win32.cpp, safe_write_posix.cpp and safe_write_win32.cpp,
// names_posix.cpp and names_win32.cpp. Everything above this header is plain
// logic over these few calls.
#ifndef ROMFORGE_PLATFORM_H_
#define ROMFORGE_PLATFORM_H_

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The terminal and signals (terminal_*.cpp).

// Called once at start: puts the process into a state where a signal or a full
// disk can never leave a torn file or a raw terminal behind. Ends the run when a
// closed standard descriptor cannot be held safely.
void Platform_Init();

// Whether standard output and standard error are one file, as after 2>&1: a
// line on standard error then follows what standard output was given.
bool Standard_Output_Is_Standard_Error();

// Reads one keystroke without waiting for Enter, echoed by the terminal; from a
// pipe or file, one byte, not echoed. A key that sends several bytes (an arrow,
// a function key, a character of several bytes) is read whole and returned as 0.
// Standard output is flushed first so the prompt is seen. Returns EOF at end of
// input or on a read error.
int Read_Key();

// Whether standard input is a terminal (a console on Windows), where no list is
// piped in.
bool Standard_Input_Is_Terminal();

// Names and folders (names_*.cpp).

// Whether this system keeps some names for devices in every folder, as Windows
// keeps NUL, CON, COM1 ...: writing "to" one, or reading it, would reach the
// device, not a file. Which names they are is a rule of names (names.h); the
// calls below are never given one. Never on POSIX systems.
bool Keeps_Device_Names();

// Whether the system makes short (8.3) names for long ones, by which a file
// opens too: Windows does; POSIX systems never do.
bool Makes_Short_Names();

// The name of the existing entry of the current folder that Name opens, as the
// system lists it: on Windows the long name where Name is a short (8.3) one,
// as LONG~TNA.VCS opens "Long name game.VCS". Empty where Name opens nothing;
// always empty on POSIX systems, where a name opens only the entry of that very
// name, so that nothing need be asked.
std::string Long_Name_Of(const char* Name);

// Whether Name is a directory.
bool Is_Directory(const char* Name);

// An entry of the current folder. Names are the bytes that open the file; on
// Windows a name that the ANSI code page cannot spell, which no byte name
// opens, has Spelled false and is given in UTF-8 for messages only.
struct Folder_Entry {
  std::string Name;
  bool Regular = true;  // a regular file, or a link to one
  bool Spelled = true;
  bool Folder = false;  // a folder, or a link to one
};

// Lists the entries of the current folder but . and .., in no particular
// order, into Entries; false when the folder cannot be listed, std::bad_alloc
// where memory runs out, as of any allocation.
bool Folder_Entries(std::vector<Folder_Entry>& Entries);

// The line end of the text files this system's own tools write: LF, or CR LF
// on Windows. For text that the user appends to such a file.
std::string_view Native_Line_End();

// The letters that make a name a path on this system: a slash and a backslash,
// and on Windows a colon too, which names a drive (C:GAME) or a stream of
// another file (GAME:STREAM) there.
std::string_view Path_Characters();

// Whether standard output is the very file Name; if so, Appending tells whether
// what is written goes after the bytes the file holds rather than over them.
bool Standard_Output_Is(const char* Name, bool& Appending);

// A key for a file's name such that two names are one file on a file system
// that ignores case, as Windows and macOS have them, exactly when their keys are
// equal: a name of valid UTF-8 is folded by the system's own case mapping for
// every letter, any other name for the letters a to z only. The key of a name
// of ASCII bytes is the name with its letters a to z in upper case.
std::string File_Name_Key(std::string_view Name);

// What reading an existing property file to compare it met.
enum class Read_Result { Read, Missing, Directory, Device, Not_Regular, Unreadable };

// Reads the file Name whole into Bytes, Most bytes at most and one more to tell a
// larger file. Only a regular file is ever opened for reading: a folder, a
// device, a FIFO, a socket or a link to one is told, never read, so nothing
// waits for a writer or a device.
// Directory is a folder's own entry; on POSIX systems a link to a folder is
// Not_Regular, as Replace_File replaces that link (Windows keeps a link to a
// folder as a folder, and refuses to replace it).
Read_Result Read_Regular_File(const char* Name, size_t Most, std::string& Bytes);

// The safe write (safe_write_*.cpp).

enum class Write_Result { Written, Exists, Open_Failed, Write_Failed };

// What a write could not do beyond its result, for the run to tell after its
// own message: why a replacement kept the old file, and a file made that could
// not be removed again. Empty for most writes, and always on Windows.
struct Write_Notes {
  // The replacement kept the old file, as the new one could not be given its
  // extended attributes: Attribute could not be copied, or, where Attribute is
  // empty, they could not be read at all; Error is the system's errno.
  bool Attributes_Kept = false;
  std::string Attribute;
  int Error = 0;
  // A file the run made and could not remove: the new file or the temporary
  // one, left behind incomplete.
  std::string Left_Behind;
};

// Both writes below run whole or not at all as far as the run is concerned: a
// signal or console event that would end the run takes effect only after the
// write is done, and a file under construction never outlives the process
// except after a kill that cannot be caught. Notes gets what the write noted.

// Creates Name exclusively and writes Data into it. Exists when any directory
// entry of that name is there already (a dangling link too); nothing is touched
// then. On Write_Failed the new file has been removed again.
Write_Result Write_New_File(const char* Name, std::string_view Data,
                            Write_Notes& Notes);

// Whether the file system's permissions let a write of Name through: an
// existing file the user may not write is Denied_File (it stays as it is, as
// Replace_File leaves it), a folder where no file may be made is
// Denied_Folder, and an existing entry of another user in a folder of another
// user that has the sticky bit, where only the owner of either may take the
// entry's place, is Denied_Sticky_Folder (never on Windows). For telling
// beforehand what a write would do.
enum class Write_Permission {
  Allowed,
  Denied_File,
  Denied_Folder,
  Denied_Sticky_Folder
};
Write_Permission Permission_To_Write(const char* Name);

// Replaces the existing entry Name by a new file holding Data: Data goes to a
// temporary file that takes Name's place only once it is written whole, so the
// old file is intact on any failure. A link is replaced, never its target, and
// another hard link to the old file keeps the old text.
Write_Result Replace_File(const char* Name, std::string_view Data, Write_Notes& Notes);

// The name a replacement tries for its temporary file, the first time and after
// Attempt names were taken. One name serves the whole run, as each file is
// renamed before the next is begun; a name left by another process of the same
// number gets a suffix.
inline std::string Temporary_Name(unsigned long Process_Id, unsigned Attempt) {
  char Name[64];
  if (Attempt == 0) {
    std::snprintf(Name, sizeof Name, ".romforge-%lu.tmp", Process_Id);
  } else {
    std::snprintf(Name, sizeof Name, ".romforge-%lu-%u.tmp", Process_Id, Attempt);
  }
  return Name;
}

#endif  // ROMFORGE_PLATFORM_H_
