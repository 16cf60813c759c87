// The Windows side of the platform layer: the keystroke from the console, and
// the safe file writes with the Windows file API. The DOS text rules are shared
// with every other system, so the bytes read and written are the same.
#include <windows.h>
// clang-format off: conio.h and io.h need windows.h's definitions first
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "dostext.h"
#include "platform.h"

namespace {

// Held while a file is written. The console handler takes it before it ends the
// process, so Ctrl-C, Ctrl-Break or closing the console waits until the file at
// hand is whole; it is never given back, so no other file is begun.
CRITICAL_SECTION File_Lock;

unsigned long Process_Id = 0;
bool Input_Is_Console = false;

BOOL WINAPI End_Run(DWORD) {
  EnterCriticalSection(&File_Lock);
  // Not the default handler, which ends the run with status 0 under wine; and at
  // once, as the run's other thread may hold what an orderly exit needs.
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

class File_Lock_Held {
 public:
  File_Lock_Held() { EnterCriticalSection(&File_Lock); }
  File_Lock_Held(const File_Lock_Held&) = delete;
  File_Lock_Held& operator=(const File_Lock_Held&) = delete;
  ~File_Lock_Held() { LeaveCriticalSection(&File_Lock); }
};

// Whether Windows takes Name for a device (NUL, CON, COM1 ...) whatever its
// extension: writing "to" it would write no file at all.
bool Is_Device_Name(const char* Name) {
  char Base[8];
  size_t Length = 0;
  for (; Name[Length] != '\0' && Name[Length] != '.'; ++Length) {
    if (Length == sizeof Base - 1) {
      return false;
    }
    Base[Length] = Upper_Case(Name[Length]);
  }
  while (Length > 0 && Base[Length - 1] == ' ') {  // Windows drops these
    --Length;
  }
  Base[Length] = '\0';
  for (const char* Device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (std::strcmp(Base, Device) == 0) {
      return true;
    }
  }
  return Length == 4 &&
         (std::strncmp(Base, "COM", 3) == 0 || std::strncmp(Base, "LPT", 3) == 0) &&
         Base[3] >= '1' && Base[3] <= '9';
}

// While the mark is set, the system removes the file when its handle closes, also
// when the process ends in a way no handler sees.
bool Set_Delete_On_Close(HANDLE File, bool Delete) {
  FILE_DISPOSITION_INFO Disposition = {static_cast<BOOLEAN>(Delete)};
  return SetFileInformationByHandle(File, FileDispositionInfo, &Disposition,
                                    sizeof Disposition) != 0;
}

bool Write_All(HANDLE File, std::string_view Data) {
  const char* Next = Data.data();
  size_t Left = Data.size();
  while (Left > 0) {
    DWORD Chunk = Left > 0x40000000 ? 0x40000000 : static_cast<DWORD>(Left);
    DWORD Written = 0;
    if (!WriteFile(File, Next, Chunk, &Written, nullptr) || Written == 0) {
      return false;
    }
    Next += Written;
    Left -= Written;
  }
  return true;
}

// Gives the open file the name Name, replacing what is there. Done through the
// handle, so that it is the run's own file that moves, and nothing else.
bool Rename_Open_File(HANDLE File, const char* Name) {
  int Length = MultiByteToWideChar(CP_ACP, 0, Name, -1, nullptr, 0);
  if (Length <= 0) {
    return false;
  }
  std::vector<char> Buffer(sizeof(FILE_RENAME_INFO) +
                           static_cast<size_t>(Length) * sizeof(WCHAR));
  auto* Rename = reinterpret_cast<FILE_RENAME_INFO*>(Buffer.data());
  Rename->ReplaceIfExists = TRUE;
  Rename->RootDirectory = nullptr;
  Rename->FileNameLength = static_cast<DWORD>(Length - 1) * sizeof(WCHAR);
  MultiByteToWideChar(CP_ACP, 0, Name, -1, Rename->FileName, Length);
  return SetFileInformationByHandle(File, FileRenameInfo, Rename,
                                    static_cast<DWORD>(Buffer.size())) != 0;
}

// Writes Data into the file just created as Name and, when New_Name is given,
// moves it there; then closes it. Until it is whole and named, the file goes with
// its handle: on any failure the system removes it, and only it. Where a file
// system cannot mark it so, it is removed by name once it is closed.
Write_Result Fill_Created_File(HANDLE File, const char* Name, std::string_view Data,
                               const char* New_Name = nullptr) {
  bool Marked = Set_Delete_On_Close(File, true);
  bool Ok = Write_All(File, Data) && (!Marked || Set_Delete_On_Close(File, false));
  Ok = Ok && (New_Name == nullptr || Rename_Open_File(File, New_Name));
  bool Removed_On_Close = !Ok && Set_Delete_On_Close(File, true);
  if (!CloseHandle(File)) {
    Ok = false;
  }
  if (!Ok && !Removed_On_Close) {
    DeleteFileA(Name);
  }
  return Ok ? Write_Result::Written : Write_Result::Write_Failed;
}

HANDLE Create_Exclusively(const char* Name) {
  return CreateFileA(Name, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void Platform_Init() {
  // Console messages and keys are bytes, as on every other system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
  DWORD Mode;
  Input_Is_Console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &Mode) != 0;
  Process_Id = GetCurrentProcessId();
  InitializeCriticalSection(&File_Lock);
  SetConsoleCtrlHandler(End_Run, TRUE);
}

std::string_view Path_Characters() {
  return "/\\:";
}

std::string File_Name_Key(std::string_view Name) {
  // The upper case by which Windows compares names when it ignores case (the
  // ordinal comparison's): the invariant mapping of each letter, never a
  // language's.
  const int Size = static_cast<int>(Name.size());
  int Wide_Length = Name.empty() ? 0
                                 : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                                       Name.data(), Size, nullptr, 0);
  std::wstring Wide(static_cast<size_t>(Wide_Length), L'\0');
  std::wstring Upper(Wide.size(), L'\0');
  bool Folded =
      Wide_Length > 0 &&
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, Name.data(), Size, Wide.data(),
                          Wide_Length) == Wide_Length &&
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, Wide.data(), Wide_Length,
                    Upper.data(), Wide_Length, nullptr, nullptr, 0) == Wide_Length;
  if (!Folded) {  // not UTF-8, or empty
    return Upper_Cased(Name);
  }
  int Length = WideCharToMultiByte(CP_UTF8, 0, Upper.data(), Wide_Length, nullptr, 0,
                                   nullptr, nullptr);
  std::string Key(static_cast<size_t>(Length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Upper.data(), Wide_Length, Key.data(), Length,
                      nullptr, nullptr);
  return Key;
}

bool Is_Directory(const char* Name) {
  DWORD Attributes = GetFileAttributesA(Name);
  return Attributes != INVALID_FILE_ATTRIBUTES &&
         (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Is_Entry(const char* Name) {
  return GetFileAttributesA(Name) != INVALID_FILE_ATTRIBUTES;
}

bool Folder_Entries(std::vector<Folder_Entry>& Entries) {
  WIN32_FIND_DATAW Found;
  HANDLE Search = FindFirstFileW(L"*", &Found);
  if (Search == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  }
  // Files are opened by their names in the ANSI code page, as everywhere in
  // romforge; where that is UTF-8, every name can be spelled.
  const bool Utf8 = GetACP() == CP_UTF8;
  do {
    if (std::wcscmp(Found.cFileName, L".") == 0 ||
        std::wcscmp(Found.cFileName, L"..") == 0) {
      continue;
    }
    Folder_Entry Entry;
    Entry.Regular = (Found.dwFileAttributes &
                     (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    BOOL Lost = FALSE;
    int Length =
        WideCharToMultiByte(CP_ACP, Utf8 ? 0 : WC_NO_BEST_FIT_CHARS, Found.cFileName,
                            -1, nullptr, 0, nullptr, Utf8 ? nullptr : &Lost);
    UINT Page = CP_ACP;
    if (Length <= 0 || Lost) {
      Entry.Spelled = false;
      Page = CP_UTF8;
      Length = WideCharToMultiByte(CP_UTF8, 0, Found.cFileName, -1, nullptr, 0, nullptr,
                                   nullptr);
    }
    if (Length > 0) {
      Entry.Name.resize(static_cast<size_t>(Length));
      WideCharToMultiByte(Page, Page == CP_ACP && !Utf8 ? WC_NO_BEST_FIT_CHARS : 0,
                          Found.cFileName, -1, &Entry.Name[0], Length, nullptr,
                          nullptr);
      Entry.Name.resize(static_cast<size_t>(Length - 1));
      Entries.push_back(std::move(Entry));
    }
  } while (FindNextFileW(Search, &Found));
  bool Listed = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(Search);
  return Listed;
}

std::string_view Native_Line_End() {
  return "\r\n";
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
  if (Is_Device_Name(Name)) {
    return Write_Result::Open_Failed;
  }
  File_Lock_Held Held;
  HANDLE File = Create_Exclusively(Name);
  if (File == INVALID_HANDLE_VALUE) {
    return GetFileAttributesA(Name) != INVALID_FILE_ATTRIBUTES
               ? Write_Result::Exists
               : Write_Result::Open_Failed;
  }
  return Fill_Created_File(File, Name, Data);
}

Write_Result Replace_File(const char* Name, std::string_view Data) {
  File_Lock_Held Held;
  DWORD Attributes = GetFileAttributesA(Name);
  if (Attributes != INVALID_FILE_ATTRIBUTES &&
      (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Write_Result::Open_Failed;  // as if opened for writing
  }
  std::string Temporary;
  HANDLE File = INVALID_HANDLE_VALUE;
  for (unsigned Attempt = 0; File == INVALID_HANDLE_VALUE; ++Attempt) {
    Temporary = Temporary_Name(Process_Id, Attempt);
    File = Create_Exclusively(Temporary.c_str());
    if (File == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return Write_Result::Open_Failed;
    }
  }
  return Fill_Created_File(File, Temporary.c_str(), Data, Name);
}
