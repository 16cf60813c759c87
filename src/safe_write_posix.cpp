// The POSIX safe write: a new file is made exclusively, and a replacement is
// written whole under a temporary name before it takes the old file's place,
// with the old file's mode and extended attributes (its access control list
// among them), and its owner when the superuser replaces it.
#include <fcntl.h>
#include <sys/stat.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "platform_internal.h"

namespace {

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
void Remove_Own_File(const char* Name, const File_Identity& Made, Write_Notes& Notes) {
  struct stat Status;
  if (Made.Known && lstat(Name, &Status) == 0 && Status.st_dev == Made.Device &&
      Status.st_ino == Made.Inode && unlink(Name) != 0) {
    // An append-only folder, say: the torn file stays, and the user must know.
    Notes.Left_Behind = Name;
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

// Notes why the replacement fails: Attribute could not be copied.
bool Not_Copied(const char* Attribute, Write_Notes& Notes) {
  Notes.Attributes_Kept = true;
  Notes.Attribute = Attribute;
  Notes.Error = errno;
  return false;
}
#endif

// Gives the new file To the extended attributes of the file Name, its access
// control list among them, as cp --preserve=xattr does; false, with the reason
// noted, when one cannot be copied. One system call for a file that has none,
// as most have, but in a folder that gave the new file an access control list
// the old one lacks: that one goes, and Mode, which it narrowed, comes back.
bool Copy_Extended_Attributes(const char* Name, int To, mode_t Mode,
                              Write_Notes& Notes) {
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
    Notes.Attributes_Kept = true;
    Notes.Error = errno;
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
      return Not_Copied(Attribute, Notes);
    }
  }
  if (Facts().Folder_Lends_Acl && !Copied_Acl &&
      ((fremovexattr(To, Acl_Attribute) != 0 && errno != ENODATA) ||
       fchmod(To, Mode) != 0)) {
    return Not_Copied(Acl_Attribute, Notes);
  }
#else
  (void)Name;
  (void)To;
  (void)Mode;
  (void)Notes;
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
                               File_Identity& Made, Write_Notes& Notes,
                               bool Ok = true) {
  Made = Identity_Of(File);
  Ok = Ok && Write_All(File, Data);
  if (close(File) != 0) {
    Ok = false;
  }
  if (!Ok) {
    Remove_Own_File(Name, Made, Notes);
    return Write_Result::Write_Failed;
  }
  return Write_Result::Written;
}

}  // namespace

Write_Result Write_New_File(const char* Name, std::string_view Data,
                            Write_Notes& Notes) {
  Notes = Write_Notes();
  Run_End_Held_Back Held;
  int File = open(Name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (File < 0) {
    return errno == EEXIST ? Write_Result::Exists : Write_Result::Open_Failed;
  }
  File_Identity Made;
  return Fill_Created_File(File, Name, Data, Made, Notes);
}

Write_Permission Permission_To_Write(const char* Name) {
  const Process_Facts& Process = Facts();
  if (Process.Is_Superuser()) {
    return Write_Permission::Allowed;  // the superuser may write any file
  }
  struct stat Entry;
  const bool Exists = lstat(Name, &Entry) == 0;
  if (Exists && S_ISREG(Entry.st_mode) && access(Name, W_OK) != 0) {
    return Write_Permission::Denied_File;
  }
  // A new file, or a replacement that takes the old one's place, is made in
  // the folder.
  if (access(".", W_OK | X_OK) != 0) {
    return Write_Permission::Denied_Folder;
  }
  // The replacement is renamed over the old entry, which a folder with the
  // sticky bit lets only the entry's owner or the folder's own do.
  struct stat Folder;
  if (Exists && Entry.st_uid != Process.User && stat(".", &Folder) == 0 &&
      (Folder.st_mode & S_ISVTX) != 0 && Folder.st_uid != Process.User) {
    return Write_Permission::Denied_Sticky_Folder;
  }
  return Write_Permission::Allowed;
}

Write_Result Replace_File(const char* Name, std::string_view Data, Write_Notes& Notes) {
  Notes = Write_Notes();
  Run_End_Held_Back Held;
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
  Ok = Ok &&
       (!Replaces_Regular_File || Copy_Extended_Attributes(Name, File, Mode, Notes));
  File_Identity Made;
  Write_Result Result =
      Fill_Created_File(File, Temporary.c_str(), Data, Made, Notes, Ok);
  if (Result == Write_Result::Written && rename(Temporary.c_str(), Name) != 0) {
    Remove_Own_File(Temporary.c_str(), Made, Notes);
    Result = Write_Result::Write_Failed;
  }
  return Result;
}
