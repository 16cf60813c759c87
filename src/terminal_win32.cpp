// The Windows console and its events: the keystroke, the end of a run by
// Ctrl-C, Ctrl-Break or the console's closing, held back while a file is written,
// and which file the standard streams are.
#include <windows.h>
// clang-format off: conio.h and io.h need windows.h's definitions first
#include <conio.h>
#include <fcntl.h>
#include <io.h>
// clang-format on

#include <cstdio>

#include "platform.h"
#include "platform_internal.h"

namespace {

// Held while a file is written. The console handler takes it before it ends the
// process, so Ctrl-C, Ctrl-Break or closing the console waits until the file at
// hand is whole; it is never given back, so no other file is begun.
CRITICAL_SECTION File_Lock;

bool Input_Is_Console = false;

BOOL WINAPI End_Run(DWORD) {
  EnterCriticalSection(&File_Lock);
  // Not the default handler, which ends the run with status 0 under wine; and at
  // once, as the run's other thread may hold what an orderly exit needs.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

}  // namespace

Run_End_Held_Back::Run_End_Held_Back() {
  EnterCriticalSection(&File_Lock);
}

Run_End_Held_Back::~Run_End_Held_Back() {
  LeaveCriticalSection(&File_Lock);
}

void Platform_Init() {
  // Console messages and keys are bytes, as on every other system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  DWORD Mode;
  Input_Is_Console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &Mode) != 0;
  InitializeCriticalSection(&File_Lock);
  SetConsoleCtrlHandler(End_Run, TRUE);
}

bool Standard_Input_Is_Terminal() {
  return Input_Is_Console;
}

bool Standard_Output_Is_Standard_Error() {
  HANDLE Output = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE Error = GetStdHandle(STD_ERROR_HANDLE);
  DWORD Mode;
  if (GetConsoleMode(Output, &Mode) && GetConsoleMode(Error, &Mode)) {
    return true;  // the one console
  }
  BY_HANDLE_FILE_INFORMATION Out;
  BY_HANDLE_FILE_INFORMATION Err;
  return GetFileInformationByHandle(Output, &Out) &&
         GetFileInformationByHandle(Error, &Err) &&
         Out.dwVolumeSerialNumber == Err.dwVolumeSerialNumber &&
         Out.nFileIndexHigh == Err.nFileIndexHigh &&
         Out.nFileIndexLow == Err.nFileIndexLow;
}

int Read_Key() {
  std::fflush(stdout);
  if (Input_Is_Console) {
    int Key = _getche();
    if (Key == 0 || Key == 0xE0) {  // a function or arrow key: its second code
      _getch();
      return 0;
    }
    return Key;
  }
  unsigned char Key = 0;
  return _read(0, &Key, 1) == 1 ? Key : EOF;
}
