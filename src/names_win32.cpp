// Windows names and folders: the names of the ANSI code page that open files,
// the case folding by which the system compares them, and the listing of the
// current folder.
#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "dostext.h"
#include "platform.h"
#include "utf8.h"

std::string_view Path_Characters() {
  return "/\\:";
}

std::string File_Name_Key(std::string_view Name) {
  std::u16string Name16;
  if (!Utf16_Of_Utf8(Name, Name16) || Name16.empty()) {  // not UTF-8, or empty
    return Upper_Cased(Name);
  }
  // The upper case by which Windows compares names when it ignores case (the
  // ordinal comparison's): the invariant mapping of each letter, never a
  // language's.
  const std::wstring Wide(Name16.begin(), Name16.end());
  std::wstring Upper(Wide.size(), L'\0');
  const int Length = static_cast<int>(Wide.size());
  if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, Wide.data(), Length,
                    Upper.data(), Length, nullptr, nullptr, 0) != Length) {
    return Upper_Cased(Name);
  }
  return Utf8_Of_Utf16(std::u16string(Upper.begin(), Upper.end()));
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
    const UINT Flags = Utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int Length = WideCharToMultiByte(CP_ACP, Flags, Found.cFileName, -1, nullptr, 0,
                                     nullptr, Utf8 ? nullptr : &Lost);
    if (Length > 0 && !Lost) {
      Entry.Name.resize(static_cast<size_t>(Length));
      WideCharToMultiByte(CP_ACP, Flags, Found.cFileName, -1, &Entry.Name[0], Length,
                          nullptr, nullptr);
      Entry.Name.resize(static_cast<size_t>(Length - 1));
    } else {  // no byte name opens it: UTF-8 for the messages
      Entry.Spelled = false;
      const wchar_t* Wide = Found.cFileName;
      Entry.Name = Utf8_Of_Utf16(std::u16string(Wide, Wide + std::wcslen(Wide)));
    }
    Entries.push_back(std::move(Entry));
  } while (FindNextFileW(Search, &Found));
  bool Listed = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(Search);
  return Listed;
}

std::string_view Native_Line_End() {
  return "\r\n";
}
