// The Windows safe write, with the Windows file API: a file under construction
// goes with its handle until it is whole, and a replacement takes the old file's
// place through that handle.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "dostext.h"
#include "platform.h"
#include "platform_internal.h"

namespace {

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

Write_Result Write_New_File(const char* Name, std::string_view Data,
                            Write_Notes& Notes) {
  Notes = Write_Notes();  // nothing here is left for the run to tell
  Run_End_Held_Back Held;
  HANDLE File = Create_Exclusively(Name);
  if (File == INVALID_HANDLE_VALUE) {
    return GetFileAttributesA(Name) != INVALID_FILE_ATTRIBUTES
               ? Write_Result::Exists
               : Write_Result::Open_Failed;
  }
  // Nothing is written to a device, should a caller name one.
  if (GetFileType(File) != FILE_TYPE_DISK) {
    CloseHandle(File);
    return Write_Result::Open_Failed;
  }
  return Fill_Created_File(File, Name, Data);
}

Write_Permission Permission_To_Write(const char* Name) {
  // A read-only file is never replaced; a folder's permissions are told only
  // by trying.
  DWORD Attributes = GetFileAttributesA(Name);
  return Attributes != INVALID_FILE_ATTRIBUTES &&
                 (Attributes & FILE_ATTRIBUTE_READONLY) != 0
             ? Write_Permission::Denied_File
             : Write_Permission::Allowed;
}

Write_Result Replace_File(const char* Name, std::string_view Data, Write_Notes& Notes) {
  Notes = Write_Notes();
  Run_End_Held_Back Held;
  DWORD Attributes = GetFileAttributesA(Name);
  if (Attributes != INVALID_FILE_ATTRIBUTES &&
      (Attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return Write_Result::Open_Failed;  // as if opened for writing
  }
  std::string Temporary;
  HANDLE File = INVALID_HANDLE_VALUE;
  for (unsigned Attempt = 0; File == INVALID_HANDLE_VALUE; ++Attempt) {
    Temporary = Temporary_Name(GetCurrentProcessId(), Attempt);
    File = Create_Exclusively(Temporary.c_str());
    if (File == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
      return Write_Result::Open_Failed;
    }
  }
  return Fill_Created_File(File, Temporary.c_str(), Data, Name);
}
