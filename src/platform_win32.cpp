// The Windows side of the platform layer: the keystroke from the console, and
// the safe file writes with the Windows file API. The DOS text rules are shared
// with every other system, so the bytes read and written are the same.
#include <windows.h>
// clang-format off: conio.h and io.h need windows.h's definitions first
#include <conio.h>
#include <fcntl.h>
#include <io.h>
// clang-format on

#include <cstdio>

#include "platform.h"

namespace {

// The file being written, removed again when the console closes the run.
char Pending_File[MAX_PATH];
volatile LONG Have_Pending_File = 0;

unsigned long Process_Id = 0;
bool Input_Is_Console = false;

BOOL WINAPI Clean_Up(DWORD) {
  if (Have_Pending_File) {
    DeleteFileA(Pending_File);
  }
  return FALSE;  // the default handler ends the process
}

void Set_Pending_File(const char* Name) {
  lstrcpynA(Pending_File, Name, MAX_PATH);
  Have_Pending_File = 1;
}

void Clear_Pending_File() {
  Have_Pending_File = 0;
}

// Writes Data to a file just created under Name; on any failure removes it again.
Write_Result Fill_Created_File(HANDLE File, const char* Name, std::string_view Data) {
  bool Ok = true;
  const char* Next = Data.data();
  size_t Left = Data.size();
  while (Ok && Left > 0) {
    DWORD Chunk = Left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(Left);
    DWORD Written = 0;
    Ok = WriteFile(File, Next, Chunk, &Written, nullptr) && Written > 0;
    Next += Written;
    Left -= Written;
  }
  if (!CloseHandle(File)) {
    Ok = false;
  }
  if (!Ok) {
    DeleteFileA(Name);
    Clear_Pending_File();
    return Write_Result::Write_Failed;
  }
  return Write_Result::Written;
}

HANDLE Create_Exclusively(const char* Name) {
  return CreateFileA(Name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
}

}  // namespace

void Platform_Init() {
  // Console messages and keys are bytes, as on every other system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  DWORD Mode;
  Input_Is_Console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &Mode) != 0;
  Process_Id = GetCurrentProcessId();
  SetConsoleCtrlHandler(Clean_Up, TRUE);
}

bool Is_Directory(const char* Name) {
  DWORD Attributes = GetFileAttributesA(Name);
  return Attributes != INVALID_FILE_ATTRIBUTES &&
         (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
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

Write_Result Write_New_File(const char* Name, std::string_view Data) {
  HANDLE File = Create_Exclusively(Name);
  if (File == INVALID_HANDLE_VALUE) {
    return GetFileAttributesA(Name) != INVALID_FILE_ATTRIBUTES
               ? Write_Result::Exists
               : Write_Result::Open_Failed;
  }
  Set_Pending_File(Name);
  Write_Result Result = Fill_Created_File(File, Name, Data);
  Clear_Pending_File();
  return Result;
}

Write_Result Replace_File(const char* Name, std::string_view Data) {
  DWORD Attributes = GetFileAttributesA(Name);
  if (Attributes != INVALID_FILE_ATTRIBUTES &&
      (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Write_Result::Open_Failed;  // as if opened for writing
  }
  char Temporary[64];
  HANDLE File = INVALID_HANDLE_VALUE;
  for (unsigned Attempt = 0; File == INVALID_HANDLE_VALUE; ++Attempt) {
    if (Attempt == 0) {
      std::snprintf(Temporary, sizeof Temporary, ".romforge-%lu.tmp", Process_Id);
    } else {
      std::snprintf(Temporary, sizeof Temporary, ".romforge-%lu-%u.tmp", Process_Id,
                    Attempt);
    }
    File = Create_Exclusively(Temporary);
    if (File == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return Write_Result::Open_Failed;
    }
  }
  Set_Pending_File(Temporary);
  Write_Result Result = Fill_Created_File(File, Temporary, Data);
  if (Result == Write_Result::Written &&
      !MoveFileExA(Temporary, Name,
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileA(Temporary);
    Result = Write_Result::Write_Failed;
  }
  Clear_Pending_File();
  return Result;
}
