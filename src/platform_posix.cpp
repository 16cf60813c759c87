// The POSIX side of the platform layer: the keystroke, the safe file writes, and
// the signal handling that keeps both whole when the run is interrupted.
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform.h"

namespace {

// The signals that end a run by default and can be caught. None of them may tear
// a file or leave the terminal in single-key mode.
constexpr int Terminating_Signals[] = {SIGINT,  SIGTERM,   SIGHUP,  SIGQUIT,
                                       SIGPIPE, SIGALRM,   SIGUSR1, SIGUSR2,
                                       SIGXCPU, SIGVTALRM, SIGPROF};

// While a file is written, a terminating signal is only noted, and takes effect
// when the write is done. Holding it back this way costs no system call.
volatile std::sig_atomic_t Holding_Signals = 0;
volatile std::sig_atomic_t Held_Signal = 0;

// The terminal while the question waits for its key: the settings to give back,
// and whether single-key mode is on now. Plain static storage, so the handlers
// touch nothing but async-signal-safe state.
struct termios Saved_Terminal;
volatile std::sig_atomic_t Awaiting_Key = 0;
volatile std::sig_atomic_t Terminal_Changed = 0;

// What the replacing of files needs to know of the process, asked once, when
// the first file is replaced: none of it changes during a run.
struct Process_Facts {
  mode_t Umask;
  long Process_Id;
  uid_t User;
  gid_t Group;
  bool Is_Superuser() const { return User == 0; }
};

const Process_Facts& Facts() {
  static const Process_Facts Facts = [] {
    mode_t Umask = umask(0);
    umask(Umask);
    return Process_Facts{Umask, static_cast<long>(getpid()), geteuid(), getegid()};
  }();
  return Facts;
}

// Sets the handler of Signal, unless Signal was ignored: what nohup and the like
// asked to ignore stays ignored (a closed pipe then fails the write to standard
// output, which is reported).
void Set_Handler(int Signal, void (*Handler)(int)) {
  struct sigaction Action = {};
  Action.sa_handler = Handler;
  Action.sa_flags = SA_RESTART;
  // One handler at a time: each one reads and changes the same few flags.
  sigemptyset(&Action.sa_mask);
  for (int Other : Terminating_Signals) {
    sigaddset(&Action.sa_mask, Other);
  }
  sigaddset(&Action.sa_mask, SIGTSTP);
  sigaddset(&Action.sa_mask, SIGCONT);
  struct sigaction Old;
  if (sigaction(Signal, &Action, &Old) == 0 && Old.sa_handler == SIG_IGN) {
    sigaction(Signal, &Old, nullptr);
  }
}

void Set_Signal_Blocked(int Signal, bool Blocked) {
  sigset_t Set;
  sigemptyset(&Set);
  sigaddset(&Set, Signal);
  sigprocmask(Blocked ? SIG_BLOCK : SIG_UNBLOCK, &Set, nullptr);
}

// Single-key mode: no line editing, each byte delivered as it comes. The terminal
// still echoes, and Ctrl-C and Ctrl-Z still send their signals.
void Enter_Single_Key_Mode() {
  struct termios Single_Key = Saved_Terminal;
  Single_Key.c_lflag &= static_cast<tcflag_t>(~ICANON);
  Single_Key.c_cc[VMIN] = 1;
  Single_Key.c_cc[VTIME] = 0;
  Terminal_Changed = 1;
  // TCSANOW keeps what was typed ahead. From the background this stops the run
  // (SIGTTOU) until it is brought to the foreground, as job control wants.
  if (tcsetattr(STDIN_FILENO, TCSANOW, &Single_Key) != 0) {
    Terminal_Changed = 0;
  }
}

// Gives the terminal its settings back. Called from the handlers too; it never
// stops the run, even from the background.
void Restore_Terminal() {
  if (Terminal_Changed) {
    sigset_t Stop_For_Terminal;
    sigset_t Before;
    sigemptyset(&Stop_For_Terminal);
    sigaddset(&Stop_For_Terminal, SIGTTOU);
    sigprocmask(SIG_BLOCK, &Stop_For_Terminal, &Before);
    tcsetattr(STDIN_FILENO, TCSANOW, &Saved_Terminal);
    sigprocmask(SIG_SETMASK, &Before, nullptr);
    Terminal_Changed = 0;
  }
}

// Ends the process by Signal, as if it had not been caught (or, for SIGTSTP,
// stops it until it is continued).
void Die_By(int Signal) {
  struct sigaction Default = {};
  Default.sa_handler = SIG_DFL;
  sigaction(Signal, &Default, nullptr);
  Set_Signal_Blocked(Signal, false);  // inside its handler it is blocked
  std::raise(Signal);
}

void On_Terminating_Signal(int Signal) {
  if (Holding_Signals) {
    if (Held_Signal == 0) {
      Held_Signal = Signal;
    }
    return;
  }
  Restore_Terminal();
  Die_By(Signal);
}

// Ctrl-Z at the question: the shell gets its terminal back while the run is
// stopped.
void On_Stop(int) {
  int Saved_Errno = errno;
  Restore_Terminal();
  Die_By(SIGTSTP);  // stops here, until continued
  Set_Signal_Blocked(SIGTSTP, true);
  Set_Handler(SIGTSTP, On_Stop);
  errno = Saved_Errno;
}

// Continued at the question: single-key mode again, with the settings the
// terminal has now, but only in the foreground, where the terminal is the run's.
void On_Continue(int) {
  int Saved_Errno = errno;
  if (Awaiting_Key && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
    if (!Terminal_Changed) {
      tcgetattr(STDIN_FILENO, &Saved_Terminal);
    }
    Enter_Single_Key_Mode();
  }
  errno = Saved_Errno;
}

// Holds back the terminating signals for its lifetime; one that came meanwhile
// ends the run as soon as it is over.
class Signals_Held_Back {
 public:
  Signals_Held_Back() { Holding_Signals = 1; }
  Signals_Held_Back(const Signals_Held_Back&) = delete;
  Signals_Held_Back& operator=(const Signals_Held_Back&) = delete;
  ~Signals_Held_Back() {
    Holding_Signals = 0;
    if (Held_Signal != 0) {
      Die_By(Held_Signal);
    }
  }
};

// Reads one byte of standard input; EOF at its end or on an error.
int Read_Byte() {
  unsigned char Byte = 0;
  ssize_t Count;
  do {
    Count = read(STDIN_FILENO, &Byte, 1);
  } while (Count < 0 && errno == EINTR);
  return Count == 1 ? Byte : EOF;
}

// The next byte of a key that sends several, which the terminal delivers at
// once; EOF when none comes soon, as after the Escape key alone.
int Read_Byte_Of_Same_Key() {
  struct pollfd Input = {STDIN_FILENO, POLLIN, 0};
  int Ready;
  do {
    Ready = poll(&Input, 1, 100);
  } while (Ready < 0 && errno == EINTR);
  return Ready > 0 ? Read_Byte() : EOF;
}

// Reads what is left of the key whose first byte was First, so that none of it
// is left for the shell; returns whether the key sent more than one byte.
bool Read_Rest_Of_Key(int First) {
  int Lead = First;
  bool Several = false;
  if (First == 0x1B) {  // Escape: alone, or an escape sequence
    int Next = Read_Byte_Of_Same_Key();
    if (Next == EOF) {
      return false;
    }
    if (Next == '[') {  // a control sequence ends in a byte from @ to ~
      for (int Length = 0; Length < 32; ++Length) {
        Next = Read_Byte_Of_Same_Key();
        if (Next == EOF || (Next >= 0x40 && Next <= 0x7E)) {
          break;
        }
      }
      return true;
    }
    if (Next == 'O') {  // a function key's sequence has one byte more
      Read_Byte_Of_Same_Key();
      return true;
    }
    Lead = Next;  // Alt and a key: Escape, then the key's own bytes
    Several = true;
  }
  // A UTF-8 character: its first byte tells how many follow.
  int Following = Lead >= 0xF0 ? 3 : Lead >= 0xE0 ? 2 : Lead >= 0xC0 ? 1 : 0;
  for (int Index = 0; Index < Following; ++Index) {
    if (Read_Byte_Of_Same_Key() == EOF) {
      break;
    }
  }
  return Several || Following > 0;
}

// The identity of a file, to tell whether a name still holds it.
struct File_Identity {
  dev_t Device = 0;
  ino_t Inode = 0;
  bool Known = false;
};

File_Identity Identity_Of(int File) {
  File_Identity Identity;
  struct stat Status;
  if (fstat(File, &Status) == 0) {
    Identity = {Status.st_dev, Status.st_ino, true};
  }
  return Identity;
}

// Removes Name only while it still holds the file the run made: another process
// may have put a file of its own there meanwhile.
void Remove_Own_File(const char* Name, const File_Identity& Made) {
  struct stat Status;
  if (Made.Known && lstat(Name, &Status) == 0 && Status.st_dev == Made.Device &&
      Status.st_ino == Made.Inode) {
    unlink(Name);
  }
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

// Writes Data to a file just created under Name and closes it; on any failure
// removes it again. Made is set to the file's identity.
Write_Result Fill_Created_File(int File, const char* Name, std::string_view Data,
                               File_Identity& Made, bool Ok = true) {
  Made = Identity_Of(File);
  Ok = Ok && Write_All(File, Data);
  if (close(File) != 0) {
    Ok = false;
  }
  if (!Ok) {
    Remove_Own_File(Name, Made);
    return Write_Result::Write_Failed;
  }
  return Write_Result::Written;
}

}  // namespace

void Platform_Init() {
  // A closed standard descriptor would be handed to the next file opened: a
  // question would read its answer from the database, or messages would land in
  // a property file. Each is held by /dev/null opened for reading, so input ends
  // at once and output fails, which is then reported. Where even that cannot be
  // done, the run ends before it reads or writes anything.
  for (int Descriptor = 0; Descriptor <= 2; ++Descriptor) {
    if (fcntl(Descriptor, F_GETFD) == -1 && errno == EBADF &&
        open("/dev/null", O_RDONLY) != Descriptor) {
      _exit(1);
    }
  }
  // A file-size limit must fail the write, which is reported and cleaned up,
  // rather than kill the process over a half-written file.
  std::signal(SIGXFSZ, SIG_IGN);
  for (int Signal : Terminating_Signals) {
    Set_Handler(Signal, On_Terminating_Signal);
  }
  Set_Handler(SIGTSTP, On_Stop);
  Set_Handler(SIGCONT, On_Continue);
}

bool Is_Path_Character(char Letter) {
  return Letter == '/' || Letter == '\\';
}

bool Is_Directory(const char* Name) {
  struct stat Status;
  return stat(Name, &Status) == 0 && S_ISDIR(Status.st_mode);
}

unsigned Processors_At_Hand() {
#if defined(__linux__)
  cpu_set_t Allowed;
  if (sched_getaffinity(0, sizeof Allowed, &Allowed) == 0) {
    return static_cast<unsigned>(std::max(CPU_COUNT(&Allowed), 1));
  }
#endif
  long Online = sysconf(_SC_NPROCESSORS_ONLN);
  return Online > 1 ? static_cast<unsigned>(Online) : 1;
}

long long Regular_File_Size(std::FILE* File) {
  struct stat Status;
  return File != nullptr && fstat(fileno(File), &Status) == 0 && S_ISREG(Status.st_mode)
             ? static_cast<long long>(Status.st_size)
             : 0;
}

int Read_Key() {
  // The terminal is switched before the prompt shows, so that a key pressed as
  // soon as it appears is never lost; no pending input is thrown away either.
  static const bool Input_Is_Terminal = isatty(STDIN_FILENO) != 0;
  bool Terminal = Input_Is_Terminal && tcgetattr(STDIN_FILENO, &Saved_Terminal) == 0;
  if (Terminal) {
    Awaiting_Key = 1;
    Enter_Single_Key_Mode();
  }
  std::fflush(stdout);
  int Key = Read_Byte();
  if (Terminal && Key != EOF && Read_Rest_Of_Key(Key)) {
    Key = 0;
  }
  Awaiting_Key = 0;
  Restore_Terminal();
  return Key;
}

Write_Result Write_New_File(const char* Name, std::string_view Data) {
  Signals_Held_Back Held;
  int File = open(Name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (File < 0) {
    return errno == EEXIST ? Write_Result::Exists : Write_Result::Open_Failed;
  }
  File_Identity Made;
  return Fill_Created_File(File, Name, Data, Made);
}

Write_Result Replace_File(const char* Name, std::string_view Data) {
  Signals_Held_Back Held;
  const Process_Facts& Process = Facts();
  mode_t Mode = 0666 & ~Process.Umask;
  struct stat Old;
  bool Keeps_Owner = false;  // another's file, replaced by the superuser
  if (lstat(Name, &Old) == 0) {
    if (S_ISDIR(Old.st_mode)) {
      return Write_Result::Open_Failed;
    }
    if (S_ISREG(Old.st_mode)) {
      // A file we may not write stays as it is, as if opened for writing. The
      // superuser may write any file, so the check is spared there.
      if (!Process.Is_Superuser() && access(Name, W_OK) != 0) {
        return Write_Result::Open_Failed;
      }
      // A property file is never set-user-ID, set-group-ID or sticky.
      Mode = Old.st_mode & 0777;
      Keeps_Owner = Process.Is_Superuser() &&
                    (Old.st_uid != Process.User || Old.st_gid != Process.Group);
    }
  }
  // One name serves the whole run, as each file is renamed before the next is
  // begun; a name left by another process of the same number gets a suffix.
  char Temporary[64];
  int File = -1;
  for (unsigned Attempt = 0; File < 0; ++Attempt) {
    if (Attempt == 0) {
      std::snprintf(Temporary, sizeof Temporary, ".romforge-%ld.tmp",
                    Process.Process_Id);
    } else {
      std::snprintf(Temporary, sizeof Temporary, ".romforge-%ld-%u.tmp",
                    Process.Process_Id, Attempt);
    }
    File = open(Temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (File < 0 && errno != EEXIST) {
      return Write_Result::Open_Failed;
    }
  }
  // The superuser's replacement keeps the old file's owner and group; the umask
  // narrows what open gives, and a replaced file keeps its own bits.
  bool Ok = !Keeps_Owner || fchown(File, Old.st_uid, Old.st_gid) == 0;
  Ok = Ok && ((Mode & Process.Umask) == 0 || fchmod(File, Mode) == 0);
  File_Identity Made;
  Write_Result Result = Fill_Created_File(File, Temporary, Data, Made, Ok);
  if (Result == Write_Result::Written && rename(Temporary, Name) != 0) {
    Remove_Own_File(Temporary, Made);
    Result = Write_Result::Write_Failed;
  }
  return Result;
}
