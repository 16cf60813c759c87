// POSIX names and folders: what a name is, how case folds in it where a file
// system ignores case, the listing of the current folder, and which file
// standard output is.
#include <dirent.h>
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "dostext.h"
#include "platform.h"
#include "utf8.h"

namespace {

// The C library's case mapping of every letter, from a UTF-8 locale of its own:
// the program's locale stays the C locale it starts in. Null where the system
// has no such locale; a lack of memory is no lack of the locale.
locale_t Unicode_Locale() {
  static const locale_t Locale = [] {
    auto Load = [](const char* Name) {
      locale_t Made = newlocale(LC_CTYPE_MASK, Name, locale_t{});
      if (Made == locale_t{} && errno == ENOMEM) {
        throw std::bad_alloc();
      }
      return Made;
    };
    locale_t Made = Load("C.UTF-8");
    return Made != locale_t{} ? Made : Load("en_US.UTF-8");
  }();
  return Locale;
}

}  // namespace

bool Keeps_Device_Names() {
  return false;  // a device has a path of its own here
}

bool Makes_Short_Names() {
  return false;
}

std::string Long_Name_Of(const char*) {
  return {};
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

bool Standard_Output_Is(const char* Name, bool& Appending) {
  struct stat Output;
  struct stat Named;
  if (fstat(STDOUT_FILENO, &Output) != 0 || stat(Name, &Named) != 0 ||
      Output.st_dev != Named.st_dev || Output.st_ino != Named.st_ino) {
    return false;
  }
  const int Flags = fcntl(STDOUT_FILENO, F_GETFL);
  Appending = Flags != -1 && (Flags & O_APPEND) != 0;
  return true;
}

bool Is_Directory(const char* Name) {
  struct stat Status;
  return stat(Name, &Status) == 0 && S_ISDIR(Status.st_mode);
}

Read_Result Read_Regular_File(const char* Name, size_t Most, std::string& Bytes) {
  struct stat Status;
  if (lstat(Name, &Status) != 0) {
    return errno == ENOENT ? Read_Result::Missing : Read_Result::Unreadable;
  }
  // A folder is told by the entry itself: a link to one is a link, which a
  // replacement replaces as it does any other.
  if (S_ISDIR(Status.st_mode)) {
    return Read_Result::Directory;
  }
  if (stat(Name, &Status) != 0 || !S_ISREG(Status.st_mode)) {
    return Read_Result::Not_Regular;  // a link to nothing among them
  }
  // Not held up should a FIFO take the name before the open, and read only
  // where what was opened is still a regular file.
  int File = open(Name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (File < 0) {
    return Read_Result::Unreadable;
  }
  if (fstat(File, &Status) != 0 || !S_ISREG(Status.st_mode)) {
    close(File);
    return Read_Result::Not_Regular;
  }
  // Room for what the file holds and a byte more, to tell a larger file, or
  // one that grew since: most files are far smaller than Most.
  Bytes.resize(std::min(Most, static_cast<size_t>(Status.st_size)) + 1);
  size_t Count = 0;
  bool Failed = false;
  for (;;) {
    if (Count == Bytes.size()) {
      if (Bytes.size() > Most) {
        break;
      }
      Bytes.resize(std::min(Most + 1, Bytes.size() * 2));
    }
    ssize_t Got = read(File, Bytes.data() + Count, Bytes.size() - Count);
    if (Got < 0 && errno == EINTR) {
      continue;
    }
    if (Got <= 0) {
      Failed = Got < 0;
      break;
    }
    Count += static_cast<size_t>(Got);
  }
  close(File);
  Bytes.resize(Count);
  return Failed ? Read_Result::Unreadable : Read_Result::Read;
}

bool Folder_Entries(std::vector<Folder_Entry>& Entries) {
  const std::unique_ptr<DIR, int (*)(DIR*)> Folder(opendir("."), closedir);
  if (Folder == nullptr) {
    if (errno == ENOMEM) {
      throw std::bad_alloc();  // not the folder's fault
    }
    return false;
  }
  errno = 0;
  while (const dirent* Entry = readdir(Folder.get())) {
    // Most file systems tell a regular file in the entry itself, sparing the
    // stat: a folder of a whole collection is listed at once.
    bool Regular = Entry->d_type == DT_REG;
    bool Subfolder = Entry->d_type == DT_DIR;
    if (Entry->d_type == DT_UNKNOWN || Entry->d_type == DT_LNK) {
      struct stat Status;
      const bool Known = stat(Entry->d_name, &Status) == 0;
      Regular = Known && S_ISREG(Status.st_mode);
      Subfolder = Known && S_ISDIR(Status.st_mode);
    }
    if (std::strcmp(Entry->d_name, ".") != 0 && std::strcmp(Entry->d_name, "..") != 0) {
      Entries.push_back(Folder_Entry{Entry->d_name, Regular, true, Subfolder});
    }
    errno = 0;
  }
  return errno == 0;
}

std::string_view Native_Line_End() {
  return "\n";
}
