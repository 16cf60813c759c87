// The POSIX side of the platform layer: the keystroke, the safe file writes, and
// the signal handling that keeps both clean when the run is interrupted.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform.h"

namespace {

// What a signal must undo before the process dies: the file being written (a
// temporary or a new file) and the terminal while a key is awaited. Kept in plain
// static storage so that the handler touches nothing but async-signal-safe state.
char Pending_File[4096];
volatile std::sig_atomic_t Have_Pending_File = 0;
struct termios Saved_Terminal;
volatile std::sig_atomic_t Terminal_Changed = 0;

// Read once at start: none of them changes during a run.
mode_t Umask = 022;
long Process_Id = 0;
bool Is_Superuser = false;
bool Input_Is_Terminal = false;

void Clean_Up_And_Die(int Signal) {
  if (Terminal_Changed) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Saved_Terminal);
  }
  if (Have_Pending_File) {
    unlink(Pending_File);
  }
  std::signal(Signal, SIG_DFL);
  std::raise(Signal);
}

void Set_Pending_File(const char* Name) {
  size_t Length = 0;
  while (Name[Length] != '\0' && Length + 1 < sizeof Pending_File) {
    Pending_File[Length] = Name[Length];
    ++Length;
  }
  Pending_File[Length] = '\0';
  Have_Pending_File = 1;
}

void Clear_Pending_File() {
  Have_Pending_File = 0;
}

bool Write_All(int File, std::string_view Data) {
  const char* Next = Data.data();
  size_t Left = Data.size();
  while (Left > 0) {
    ssize_t Count = write(File, Next, Left);
    if (Count < 0 && errno == EINTR) {
      continue;
    }
    if (Count <= 0) {
      return false;
    }
    Next += Count;
    Left -= static_cast<size_t>(Count);
  }
  return true;
}

// Writes Data to a file just created under Name; on any failure removes it again.
Write_Result Fill_Created_File(int File, const char* Name, std::string_view Data,
                               bool Ok = true) {
  Ok = Ok && Write_All(File, Data);
  if (close(File) != 0) {
    Ok = false;
  }
  if (!Ok) {
    unlink(Name);
    Clear_Pending_File();
    return Write_Result::Write_Failed;
  }
  return Write_Result::Written;
}

}  // namespace

void Platform_Init() {
  // A closed standard descriptor would be handed to the next file opened: a
  // question would read its answer from the database, or messages would land in
  // a property file. Each is held by /dev/null opened for reading, so input ends
  // at once and output fails, which is then reported.
  for (int Descriptor = 0; Descriptor <= 2; ++Descriptor) {
    if (fcntl(Descriptor, F_GETFD) == -1 && errno == EBADF) {
      open("/dev/null", O_RDONLY);
    }
  }
  Umask = umask(0);
  umask(Umask);
  Process_Id = static_cast<long>(getpid());
  Is_Superuser = geteuid() == 0;
  Input_Is_Terminal = isatty(STDIN_FILENO) != 0;
  // A file-size limit must fail the write, which is reported and cleaned up,
  // rather than kill the process over a half-written file.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int Signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    if (std::signal(Signal, Clean_Up_And_Die) == SIG_IGN) {
      std::signal(Signal, SIG_IGN);  // keep what nohup and the like asked for
    }
  }
}

bool Is_Directory(const char* Name) {
  struct stat Status;
  return stat(Name, &Status) == 0 && S_ISDIR(Status.st_mode);
}

int Read_Key() {
  // The terminal is switched before the prompt shows, so that a key pressed as
  // soon as it appears is never lost; no pending input is thrown away either.
  struct termios Raw;
  if (Input_Is_Terminal && tcgetattr(STDIN_FILENO, &Saved_Terminal) == 0) {
    Raw = Saved_Terminal;
    Raw.c_lflag &= static_cast<tcflag_t>(~ICANON);  // the terminal still echoes
    Raw.c_cc[VMIN] = 1;
    Raw.c_cc[VTIME] = 0;
    Terminal_Changed = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &Raw) != 0) {
      Terminal_Changed = 0;
    }
  }
  std::fflush(stdout);
  unsigned char Key = 0;
  ssize_t Count;
  do {
    Count = read(STDIN_FILENO, &Key, 1);
  } while (Count < 0 && errno == EINTR);
  if (Terminal_Changed) {
    tcsetattr(STDIN_FILENO, TCSANOW, &Saved_Terminal);
    Terminal_Changed = 0;
  }
  return Count == 1 ? Key : EOF;
}

Write_Result Write_New_File(const char* Name, std::string_view Data) {
  int File = open(Name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (File < 0) {
    return errno == EEXIST ? Write_Result::Exists : Write_Result::Open_Failed;
  }
  Set_Pending_File(Name);
  Write_Result Result = Fill_Created_File(File, Name, Data);
  Clear_Pending_File();
  return Result;
}

Write_Result Replace_File(const char* Name, std::string_view Data) {
  mode_t Mode = 0666 & ~Umask;
  struct stat Old;
  if (lstat(Name, &Old) == 0) {
    if (S_ISDIR(Old.st_mode)) {
      return Write_Result::Open_Failed;
    }
    if (S_ISREG(Old.st_mode)) {
      // A file we may not write stays as it is, as if opened for writing. The
      // superuser may write any file, so the check is spared there.
      if (!Is_Superuser && access(Name, W_OK) != 0) {
        return Write_Result::Open_Failed;
      }
      Mode = Old.st_mode & 07777;
    }
  }
  // One name serves the whole run, as each file is renamed before the next is
  // begun; a name left by another process of the same number gets a suffix.
  char Temporary[64];
  int File = -1;
  for (unsigned Attempt = 0; File < 0; ++Attempt) {
    if (Attempt == 0) {
      std::snprintf(Temporary, sizeof Temporary, ".romforge-%ld.tmp", Process_Id);
    } else {
      std::snprintf(Temporary, sizeof Temporary, ".romforge-%ld-%u.tmp", Process_Id,
                    Attempt);
    }
    File = open(Temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (File < 0 && errno != EEXIST) {
      return Write_Result::Open_Failed;
    }
  }
  Set_Pending_File(Temporary);
  // The umask narrows what open gives; a replaced file keeps its own bits.
  bool Ok = (Mode & (Umask | 07000)) == 0 || fchmod(File, Mode) == 0;
  Write_Result Result = Fill_Created_File(File, Temporary, Data, Ok);
  if (Result == Write_Result::Written && rename(Temporary, Name) != 0) {
    unlink(Temporary);
    Result = Write_Result::Write_Failed;
  }
  Clear_Pending_File();
  return Result;
}
