// The POSIX side of the platform layer: the keystroke, the safe file writes, and
// the signal handling that keeps both whole when the run is interrupted.
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <poll.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <termios.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "dostext.h"
#include "platform.h"
#include "utf8.h"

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
// the single-key settings that took their place, and whether those are on the
// terminal now. Plain static storage, so the handlers touch nothing but
// async-signal-safe state.
struct termios Saved_Terminal;
struct termios Single_Key_Terminal;
volatile std::sig_atomic_t Awaiting_Key = 0;
volatile std::sig_atomic_t Terminal_Changed = 0;

// What the replacing of files needs to know of the process and its folder,
// asked once, when the first file is replaced: none of it changes during a run.
struct Process_Facts {
  mode_t Umask;
  unsigned long Process_Id;
  uid_t User;
  gid_t Group;
  // Whether the folder gives each new file an access control list of its own.
  bool Folder_Lends_Acl;
  bool Is_Superuser() const { return User == 0; }
};

const Process_Facts& Facts() {
  static const Process_Facts Facts = [] {
    mode_t Umask = umask(0);
    umask(Umask);
#if defined(__linux__)
    bool Lends_Acl = getxattr(".", "system.posix_acl_default", nullptr, 0) >= 0;
#else
    bool Lends_Acl = false;
#endif
    return Process_Facts{Umask, static_cast<unsigned long>(getpid()), geteuid(),
                         getegid(), Lends_Acl};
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

// Whether the run is in the terminal's foreground, where the terminal is its
// own; in the background it is the shell's, in the shell's settings of the
// moment (its line editor's, say). A terminal that is not the run's controlling
// terminal has no background.
bool In_Foreground() {
  pid_t Foreground = tcgetpgrp(STDIN_FILENO);
  return Foreground == getpgrp() || (Foreground < 0 && errno == ENOTTY);
}

void Do_Nothing(int) {}

// Sets the terminal, but only in the foreground. Should the run be sent to the
// background meanwhile, the system refuses the change: with SIGTTOU caught, and
// no restart, the call fails rather than stopping the run, so that a kill
// still ends it. Safe in a handler.
bool Set_Terminal_In_Foreground(const struct termios& Settings) {
  struct sigaction Refuse = {};
  Refuse.sa_handler = Do_Nothing;
  sigemptyset(&Refuse.sa_mask);
  struct sigaction Before;
  sigaction(SIGTTOU, &Refuse, &Before);
  sigset_t Refusal;
  sigset_t Mask_Before;
  sigemptyset(&Refusal);
  sigaddset(&Refusal, SIGTTOU);
  sigprocmask(SIG_UNBLOCK, &Refusal, &Mask_Before);
  bool Set = In_Foreground() && tcsetattr(STDIN_FILENO, TCSANOW, &Settings) == 0;
  sigprocmask(SIG_SETMASK, &Mask_Before, nullptr);
  sigaction(SIGTTOU, &Before, nullptr);
  return Set;
}

bool Same_Settings(const struct termios& One, const struct termios& Other) {
  return One.c_iflag == Other.c_iflag && One.c_oflag == Other.c_oflag &&
         One.c_cflag == Other.c_cflag && One.c_lflag == Other.c_lflag &&
         std::memcmp(One.c_cc, Other.c_cc, sizeof One.c_cc) == 0;
}

// Whether the terminal still holds the single-key settings the run put there:
// a shell gives the terminal its own settings when the run stops.
bool Single_Key_Mode_Is_On() {
  struct termios Now;
  return Terminal_Changed && tcgetattr(STDIN_FILENO, &Now) == 0 &&
         Same_Settings(Now, Single_Key_Terminal);
}

// Single-key mode: no line editing, each byte delivered as it comes. The terminal
// still echoes, and Ctrl-C and Ctrl-Z still send their signals. Only in the
// foreground, from the settings the terminal has there, which are the ones to
// give back; in the background nothing is read or changed, and the run is
// stopped by the system until it is in the foreground, where the continue comes
// here again. TCSANOW keeps what was typed ahead.
void Enter_Single_Key_Mode() {
  struct termios Now;
  if (Terminal_Changed || !In_Foreground() || tcgetattr(STDIN_FILENO, &Now) != 0) {
    return;
  }
  struct termios Single_Key = Now;
  Single_Key.c_lflag &= static_cast<tcflag_t>(~ICANON);
  Single_Key.c_cc[VMIN] = 1;
  Single_Key.c_cc[VTIME] = 0;
  if (Set_Terminal_In_Foreground(Single_Key)) {
    Saved_Terminal = Now;
    // As the terminal holds them, which may differ in bits it does not keep.
    if (tcgetattr(STDIN_FILENO, &Single_Key_Terminal) != 0) {
      Single_Key_Terminal = Single_Key;
    }
    Terminal_Changed = 1;
  }
}

// Gives the terminal its settings back, but only over the run's own: never from
// the background, and never over settings a shell has put there meanwhile.
// Called from the handlers too; it never stops the run.
void Restore_Terminal() {
  if (Single_Key_Mode_Is_On()) {
    Set_Terminal_In_Foreground(Saved_Terminal);
  }
  Terminal_Changed = 0;
}

// Holds back the handlers that change the terminal while the run itself does.
class Terminal_Handlers_Held {
 public:
  Terminal_Handlers_Held() {
    sigset_t Held;
    sigemptyset(&Held);
    for (int Signal : Terminating_Signals) {
      sigaddset(&Held, Signal);
    }
    sigaddset(&Held, SIGTSTP);
    sigaddset(&Held, SIGCONT);
    sigprocmask(SIG_BLOCK, &Held, &Before);
  }
  Terminal_Handlers_Held(const Terminal_Handlers_Held&) = delete;
  Terminal_Handlers_Held& operator=(const Terminal_Handlers_Held&) = delete;
  ~Terminal_Handlers_Held() { sigprocmask(SIG_SETMASK, &Before, nullptr); }

 private:
  sigset_t Before;
};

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

// Continued at the question: single-key mode again, in the foreground. Unless
// the run was stopped where no handler saw it (SIGSTOP) and the terminal still
// holds its single-key settings, the settings the terminal has now are the
// shell's, and the ones to give back.
void On_Continue(int) {
  int Saved_Errno = errno;
  if (Awaiting_Key) {
    if (!Single_Key_Mode_Is_On()) {
      Terminal_Changed = 0;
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

// What the run must still say on standard error when it ends: why a file could
// not be replaced, a file it could not remove. Said at the exit, after the
// message that ends the run, so that the two read in order.
char End_Note[1024];
size_t End_Note_Length = 0;

void Say_End_Note() {
  std::fflush(stdout);
  // The message before it ends without a line end; where both go to the same
  // place, the note starts a line of its own.
  struct stat Output;
  struct stat Error;
  if (fstat(STDOUT_FILENO, &Output) == 0 && fstat(STDERR_FILENO, &Error) == 0 &&
      Output.st_dev == Error.st_dev && Output.st_ino == Error.st_ino) {
    std::fputc('\n', stderr);
  }
  std::fputs(End_Note, stderr);
}

[[gnu::format(printf, 1, 2)]] void Add_End_Note(const char* Format, ...) {
  if (End_Note_Length == 0) {
    std::atexit(Say_End_Note);
  }
  va_list Args;
  va_start(Args, Format);
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized): clang 14 misreads va_start
  int Length = std::vsnprintf(End_Note + End_Note_Length,
                              sizeof End_Note - End_Note_Length, Format, Args);
  va_end(Args);
  if (Length > 0) {
    End_Note_Length =
        std::min(End_Note_Length + static_cast<size_t>(Length), sizeof End_Note - 1);
  }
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
      Status.st_ino == Made.Inode && unlink(Name) != 0) {
    // An append-only folder, say: the torn file stays, and the user must know.
    Add_End_Note(
        "romforge: '%s' is left behind incomplete: the folder does not let romforge "
        "remove it\n",
        Name);
  }
}

#if defined(__linux__)
constexpr char Acl_Attribute[] = "system.posix_acl_access";

// Whether File holds the attribute with that value already, as a new file may
// (a security label given by the folder, say) where the run may not set it.
bool Holds_Attribute(int File, const char* Attribute, const char* Value, size_t Size) {
  int Saved_Errno = errno;
  std::vector<char> Held(Size + 1);
  ssize_t Length = fgetxattr(File, Attribute, Held.data(), Held.size());
  bool Holds = Length >= 0 && static_cast<size_t>(Length) == Size &&
               std::memcmp(Held.data(), Value, Size) == 0;
  errno = Saved_Errno;
  return Holds;
}

// Notes why the replacement of Name fails: Attribute could not be copied.
bool Not_Copied(const char* Attribute, const char* Name) {
  Add_End_Note(
      "romforge: the extended attribute %s of '%s' could not be copied (%s), so it is "
      "kept as it was\n",
      Attribute, Name, std::strerror(errno));
  return false;
}
#endif

// Gives the new file To the extended attributes of the file Name, its access
// control list among them, as cp --preserve=xattr does; false, with the reason
// noted, when one cannot be copied. One system call for a file that has none,
// as most have, but in a folder that gave the new file an access control list
// the old one lacks: that one goes, and Mode, which it narrowed, comes back.
bool Copy_Extended_Attributes(const char* Name, int To, mode_t Mode) {
#if defined(__linux__)
  static std::vector<char> Names(1024);
  static std::vector<char> Value(1024);
  // Reads into Buffer what Get gives, with Buffer made larger while it is too
  // small for it.
  auto Get_Grown = [](std::vector<char>& Buffer, auto Get) {
    ssize_t Length;
    while ((Length = Get(Buffer.data(), Buffer.size())) < 0 && errno == ERANGE) {
      ssize_t Needed = Get(nullptr, 0);
      if (Needed < 0) {
        return Needed;
      }
      Buffer.resize(static_cast<size_t>(Needed) + 1024);
    }
    return Length;
  };
  ssize_t Length = Get_Grown(Names, [Name](char* Buffer, size_t Size) {
    return llistxattr(Name, Buffer, Size);
  });
  if (Length < 0) {
    if (errno == ENOTSUP) {  // a file system without them: there are none
      return true;
    }
    Add_End_Note(
        "romforge: the extended attributes of '%s' could not be read (%s), so it "
        "is kept as it was\n",
        Name, std::strerror(errno));
    return false;
  }
  bool Copied_Acl = false;
  for (const char* Attribute = Names.data(); Attribute < Names.data() + Length;
       Attribute += std::strlen(Attribute) + 1) {
    Copied_Acl = Copied_Acl || std::strcmp(Attribute, Acl_Attribute) == 0;
    ssize_t Size = Get_Grown(Value, [Name, Attribute](char* Buffer, size_t Capacity) {
      return lgetxattr(Name, Attribute, Buffer, Capacity);
    });
    if (Size < 0 && errno == ENODATA) {  // removed meanwhile
      continue;
    }
    if (Size < 0 ||
        (fsetxattr(To, Attribute, Value.data(), static_cast<size_t>(Size), 0) != 0 &&
         !Holds_Attribute(To, Attribute, Value.data(), static_cast<size_t>(Size)))) {
      return Not_Copied(Attribute, Name);
    }
  }
  if (Facts().Folder_Lends_Acl && !Copied_Acl &&
      ((fremovexattr(To, Acl_Attribute) != 0 && errno != ENODATA) ||
       fchmod(To, Mode) != 0)) {
    return Not_Copied(Acl_Attribute, Name);
  }
#else
  (void)Name;
  (void)To;
  (void)Mode;
#endif
  return true;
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

// The C library's case mapping of every letter, from a UTF-8 locale of its own:
// the program's locale stays the C locale it starts in. Null where the system
// has no such locale.
locale_t Unicode_Locale() {
  static const locale_t Locale = [] {
    locale_t Made = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return Made != locale_t{} ? Made
                              : newlocale(LC_CTYPE_MASK, "en_US.UTF-8", locale_t{});
  }();
  return Locale;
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

std::string_view Path_Characters() {
  return "/\\";
}

std::string File_Name_Key(std::string_view Name) {
  // Of the letters below 0x80, only a to z have another case.
  if (std::all_of(Name.begin(), Name.end(), [](char Letter) {
        return static_cast<unsigned char>(Letter) < 0x80;
      })) {
    return Upper_Cased(Name);
  }
  std::string Key;
  const locale_t Unicode = Unicode_Locale();
  size_t Index = 0;
  char32_t Character = 0;
  Key.reserve(Name.size());
  while (Unicode != locale_t{} && Index < Name.size()) {
    if (static_cast<unsigned char>(Name[Index]) < 0x80) {
      Key += Upper_Case(Name[Index++]);
      continue;
    }
    if (!Decode_Utf8(Name, Index, Character)) {
      break;
    }
    Encode_Utf8(
        static_cast<char32_t>(towupper_l(static_cast<wint_t>(Character), Unicode)),
        Key);
  }
  if (Unicode == locale_t{} || Index < Name.size()) {
    return Upper_Cased(Name);
  }
  return Key;
}

bool Is_Directory(const char* Name) {
  struct stat Status;
  return stat(Name, &Status) == 0 && S_ISDIR(Status.st_mode);
}

bool Is_Entry(const char* Name) {
  struct stat Status;
  return lstat(Name, &Status) == 0;
}

bool Folder_Entries(std::vector<Folder_Entry>& Entries) {
  DIR* Folder = opendir(".");
  if (Folder == nullptr) {
    return false;
  }
  errno = 0;
  while (const dirent* Entry = readdir(Folder)) {
    // Most file systems tell a regular file in the entry itself, sparing the
    // stat: a folder of a whole collection is listed at once.
    bool Regular = Entry->d_type == DT_REG;
    if (Entry->d_type == DT_UNKNOWN || Entry->d_type == DT_LNK) {
      struct stat Status;
      Regular = stat(Entry->d_name, &Status) == 0 && S_ISREG(Status.st_mode);
    }
    if (std::strcmp(Entry->d_name, ".") != 0 && std::strcmp(Entry->d_name, "..") != 0) {
      Entries.push_back(Folder_Entry{Entry->d_name, Regular, true});
    }
    errno = 0;
  }
  bool Listed = errno == 0;
  closedir(Folder);
  return Listed;
}

std::string_view Native_Line_End() {
  return "\n";
}

int Read_Key() {
  // The terminal is switched before the prompt shows, so that a key pressed as
  // soon as it appears is never lost; no pending input is thrown away either.
  static const bool Input_Is_Terminal = isatty(STDIN_FILENO) != 0;
  if (Input_Is_Terminal) {
    Awaiting_Key = 1;
    // From the background the system stops the run here (SIGTTOU), as any job
    // that wants its terminal, until it is in the foreground: the question then
    // shows where it can be answered. Nothing is read or changed meanwhile.
    tcdrain(STDIN_FILENO);
    Terminal_Handlers_Held Held;
    Enter_Single_Key_Mode();
  }
  std::fflush(stdout);
  int Key = Read_Byte();
  if (Input_Is_Terminal) {
    if (Key != EOF && Read_Rest_Of_Key(Key)) {
      Key = 0;
    }
    Terminal_Handlers_Held Held;
    Awaiting_Key = 0;
    Restore_Terminal();
  }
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
  bool Replaces_Regular_File = false;
  if (lstat(Name, &Old) == 0) {
    if (S_ISDIR(Old.st_mode)) {
      return Write_Result::Open_Failed;
    }
    if (S_ISREG(Old.st_mode)) {
      Replaces_Regular_File = true;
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
  std::string Temporary;
  int File = -1;
  for (unsigned Attempt = 0; File < 0; ++Attempt) {
    Temporary = Temporary_Name(Process.Process_Id, Attempt);
    File = open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, Mode);
    if (File < 0 && errno != EEXIST) {
      return Write_Result::Open_Failed;
    }
  }
  // The superuser's replacement keeps the old file's owner and group; the umask
  // narrows what open gives, and a replaced file keeps its own bits.
  bool Ok = !Keeps_Owner || fchown(File, Old.st_uid, Old.st_gid) == 0;
  Ok = Ok && ((Mode & Process.Umask) == 0 || fchmod(File, Mode) == 0);
  // After the mode, which would else set the mask of the access control list.
  Ok = Ok && (!Replaces_Regular_File || Copy_Extended_Attributes(Name, File, Mode));
  File_Identity Made;
  Write_Result Result = Fill_Created_File(File, Temporary.c_str(), Data, Made, Ok);
  if (Result == Write_Result::Written && rename(Temporary.c_str(), Name) != 0) {
    Remove_Own_File(Temporary.c_str(), Made);
    Result = Write_Result::Write_Failed;
  }
  return Result;
}
