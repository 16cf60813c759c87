// The POSIX terminal and signals: the keystroke in single-key mode, the end of a
// run by a signal, held back while a file is written, and which file the
// standard streams are. No signal may leave a torn file or a raw terminal
// behind.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform.h"
#include "platform_internal.h"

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

}  // namespace

bool Standard_Output_Is_Standard_Error() {
  struct stat Output;
  struct stat Error;
  return fstat(STDOUT_FILENO, &Output) == 0 && fstat(STDERR_FILENO, &Error) == 0 &&
         Output.st_dev == Error.st_dev && Output.st_ino == Error.st_ino;
}

Run_End_Held_Back::Run_End_Held_Back() {
  Holding_Signals = 1;
}

// A signal that came meanwhile ends the run now.
Run_End_Held_Back::~Run_End_Held_Back() {
  Holding_Signals = 0;
  if (Held_Signal != 0) {
    Die_By(Held_Signal);
  }
}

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

bool Standard_Input_Is_Terminal() {
  return isatty(STDIN_FILENO) != 0;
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
