// Windows names and folders: the names of the ANSI code page that open files,
// the case folding by which the system compares them, the long name a short
// one opens, the listing of the current folder, and which file standard output
// is.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "dostext.h"
#include "platform.h"
#include "utf8.h"

bool Keeps_Device_Names() {
  return true;
}

bool Makes_Short_Names() {
  return true;
}

namespace {

// Name, in the ANSI code page by which the file calls take names, as the wide
// characters of the system's own calls; empty where it is no name of the code
// page.
std::wstring Wide_Name(std::string_view Name) {
  const int Size = static_cast<int>(Name.size());
  const int Length = Size == 0 ? 0
                               : MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS,
                                                     Name.data(), Size, nullptr, 0);
  if (Length <= 0) {
    return {};
  }
  std::wstring Wide(static_cast<size_t>(Length), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, Name.data(), Size, Wide.data(),
                      Length);
  return Wide;
}

// Wide, a name as the system gives it, in the ANSI code page that opens it;
// where no name of the code page opens it, false, and Name in UTF-8 for
// messages only.
bool Code_Page_Name(const wchar_t* Wide, std::string& Name) {
  // Where the code page is UTF-8, every name can be spelled.
  const bool Utf8 = GetACP() == CP_UTF8;
  BOOL Lost = FALSE;
  const UINT Flags = Utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int Length = WideCharToMultiByte(CP_ACP, Flags, Wide, -1, nullptr, 0, nullptr,
                                   Utf8 ? nullptr : &Lost);
  if (Length > 0 && !Lost) {
    Name.resize(static_cast<size_t>(Length));
    WideCharToMultiByte(CP_ACP, Flags, Wide, -1, &Name[0], Length, nullptr, nullptr);
    Name.resize(static_cast<size_t>(Length - 1));
    return true;
  }
  Name = Utf8_Of_Utf16(std::u16string(Wide, Wide + std::wcslen(Wide)));
  return false;
}

}  // namespace

std::string Long_Name_Of(const char* Name) {
  const std::wstring Wide = Wide_Name(Name);
  if (Wide.empty()) {
    return {};
  }
  std::wstring Long(MAX_PATH, L'\0');
  DWORD Length = GetLongPathNameW(Wide.c_str(), Long.data(), MAX_PATH);
  if (Length >= MAX_PATH) {  // the room it needs, its end included
    Long.resize(Length);
    Length = GetLongPathNameW(Wide.c_str(), Long.data(), Length);
  }
  if (Length == 0 || Length >= Long.size()) {
    return {};  // no such entry, or one that changed in between
  }
  Long.resize(Length);
  std::string Spelled;
  Code_Page_Name(Long.c_str(), Spelled);
  return Spelled;
}

std::string_view Path_Characters() {
  return "/\\:";
}

std::string File_Name_Key(std::string_view Name) {
  // The file calls take names in the ANSI code page: that is how the system
  // reads them, so it is how they are compared.
  const std::wstring Wide = Wide_Name(Name);
  const int Length = static_cast<int>(Wide.size());
  if (Length == 0) {  // empty, or no name of the code page
    return Upper_Cased(Name);
  }
  // The upper case by which Windows compares names when it ignores case (the
  // ordinal comparison's): the invariant mapping of each letter, never a
  // language's.
  std::wstring Upper(Wide.size(), L'\0');
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, Wide.data(), Length,
                    Upper.data(), Length, nullptr, nullptr, 0) != Length) {
    return Upper_Cased(Name);
  }
  return Utf8_Of_Utf16(std::u16string(Upper.begin(), Upper.end()));
}

Read_Result Read_Regular_File(const char* Name, size_t Most, std::string& Bytes) {
  DWORD Attributes = GetFileAttributesA(Name);
  if (Attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD Error = GetLastError();
    return Error == ERROR_FILE_NOT_FOUND || Error == ERROR_PATH_NOT_FOUND
               ? Read_Result::Missing
               : Read_Result::Unreadable;
  }
  if ((Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return Read_Result::Directory;
  }
  if ((Attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    return Read_Result::Device;
  }
  HANDLE File = CreateFileA(Name, GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (File == INVALID_HANDLE_VALUE) {
    return Read_Result::Unreadable;
  }
  if (GetFileType(File) != FILE_TYPE_DISK) {
    CloseHandle(File);
    return Read_Result::Not_Regular;
  }
  // Room for what the file holds and a byte more, to tell a larger file, or
  // one that grew since: most files are far smaller than Most.
  LARGE_INTEGER Size;
  const size_t Held = GetFileSizeEx(File, &Size) && Size.QuadPart >= 0
                          ? static_cast<size_t>(Size.QuadPart)
                          : Most;
  Bytes.resize(std::min(Most, Held) + 1);
  size_t Count = 0;
  DWORD Got = 0;
  bool Failed = false;
  for (;;) {
    if (Count == Bytes.size()) {
      if (Bytes.size() > Most) {
        break;
      }
      Bytes.resize(std::min(Most + 1, Bytes.size() * 2));
    }
    if (!ReadFile(File, Bytes.data() + Count, static_cast<DWORD>(Bytes.size() - Count),
                  &Got, nullptr)) {
      Failed = true;
      break;
    }
    if (Got == 0) {
      break;
    }
    Count += Got;
  }
  CloseHandle(File);
  Bytes.resize(Count);
  return Failed ? Read_Result::Unreadable : Read_Result::Read;
}

namespace {

// Which file an open handle is: its volume (0 where the system does not tell)
// and its number on the volume, the file index of the older call in its first
// eight bytes as the newer one gives it.
struct File_Identity {
  unsigned long long Volume = 0;
  unsigned char Number[16] = {};
};

bool Identity_Of(HANDLE File, File_Identity& Identity) {
  BY_HANDLE_FILE_INFORMATION Information;
  if (GetFileInformationByHandle(File, &Information)) {
    Identity.Volume = Information.dwVolumeSerialNumber;
    const DWORD Parts[] = {Information.nFileIndexLow, Information.nFileIndexHigh};
    std::memcpy(Identity.Number, Parts, sizeof Parts);
    return true;
  }
  // Under wine a handle inherited from a POSIX shell tells its file only so,
  // and its volume not at all.
  FILE_ID_INFO Id;
  if (!GetFileInformationByHandleEx(File, FileIdInfo, &Id, sizeof Id)) {
    return false;
  }
  Identity.Volume = Id.VolumeSerialNumber;
  std::memcpy(Identity.Number, Id.FileId.Identifier, sizeof Identity.Number);
  return true;
}

}  // namespace

bool Standard_Output_Is(const char* Name, bool& Appending) {
  HANDLE Output = GetStdHandle(STD_OUTPUT_HANDLE);
  File_Identity Of_Output;
  File_Identity Of_Name;
  if (Output == INVALID_HANDLE_VALUE || Output == nullptr ||
      GetFileType(Output) != FILE_TYPE_DISK || !Identity_Of(Output, Of_Output)) {
    return false;
  }
  // Opened for no access at all, only to learn which file it is.
  HANDLE Named =
      CreateFileA(Name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (Named == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool Known = Identity_Of(Named, Of_Name);
  CloseHandle(Named);
  if (!Known ||
      std::memcmp(Of_Output.Number, Of_Name.Number, sizeof Of_Name.Number) != 0 ||
      (Of_Output.Volume != 0 && Of_Output.Volume != Of_Name.Volume)) {
    return false;
  }
  // A handle does not tell whether it was opened to append: cmd.exe's >> opens
  // the file and moves to its end. A file that still holds bytes has not been
  // emptied by the shell, so nothing is written over.
  LARGE_INTEGER Size;
  Appending = GetFileSizeEx(Output, &Size) && Size.QuadPart > 0;
  return true;
}

bool Is_Directory(const char* Name) {
  DWORD Attributes = GetFileAttributesA(Name);
  return Attributes != INVALID_FILE_ATTRIBUTES &&
         (Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Folder_Entries(std::vector<Folder_Entry>& Entries) {
  WIN32_FIND_DATAW Found;
  HANDLE Search = FindFirstFileW(L"*", &Found);
  if (Search == INVALID_HANDLE_VALUE) {
    const DWORD Error = GetLastError();
    if (Error == ERROR_NOT_ENOUGH_MEMORY || Error == ERROR_OUTOFMEMORY) {
      throw std::bad_alloc();  // not the folder's fault
    }
    return Error == ERROR_FILE_NOT_FOUND;
  }
  // Files are opened by their names in the ANSI code page, as everywhere in
  // romforge.
  do {
    if (std::wcscmp(Found.cFileName, L".") == 0 ||
        std::wcscmp(Found.cFileName, L"..") == 0) {
      continue;
    }
    Folder_Entry Entry;
    Entry.Folder = (Found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    Entry.Regular =
        !Entry.Folder && (Found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    Entry.Spelled = Code_Page_Name(Found.cFileName, Entry.Name);
    Entries.push_back(std::move(Entry));
  } while (FindNextFileW(Search, &Found));
  bool Listed = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(Search);
  return Listed;
}

std::string_view Native_Line_End() {
  return "\r\n";
}
