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
