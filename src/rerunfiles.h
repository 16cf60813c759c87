// The kinds of file the reruns write beside each image: the property files
// (.VCS) of the records, and Stella's per-ROM files (.pro) of their images.
// Each gives a file's name, its text and what a replacement changes; nothing
// here writes a file.
#ifndef ROMFORGE_RERUNFILES_H_
#define ROMFORGE_RERUNFILES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "fields.h"
#include "proentry.h"
#include "romimage.h"
#include "stellalist.h"

// What a kind of file gives one record: its text, or why none is written, and
// where a file is there to be replaced, why and what that changes.
struct File_Text {
  std::string Text;
  std::string Not_Written;  // why the file is not to be written; empty where it is
  std::string Replaced;     // what the line of a replacement adds, where anything
  std::string Changes;      // the lines under a replacement
};

// A kind of file the reruns write beside each image: .VCS files or Stella's
// per-ROM files. The one loop of the reruns asks it for each file's name, text
// and change lines, and tells it which it writes.
class File_Kind {
 public:
  File_Kind(std::string_view File, std::string_view Files, size_t Largest)
      : File(File), Files(Files), Largest(Largest) {}
  virtual ~File_Kind() = default;
  File_Kind(const File_Kind&) = delete;
  File_Kind& operator=(const File_Kind&) = delete;

  // The name of Record's file, whose image the folder holds as Image.
  virtual std::string Name_Of(const ConfigDataStruct& Record,
                              const std::string& Image) const = 0;
  // Record's file, where Old is the file there now, read Largest bytes at most
  // and one more.
  virtual void Text_Of(const ConfigDataStruct& Record, const std::string& Image,
                       std::optional<std::string_view> Old, File_Text& Made) = 0;
  // Tells on standard error what the file Name of the record at Line, written or
  // to be written as Text_Of last made it, leaves out of the record.
  virtual void Tell_Written(unsigned long, const std::string&) {}

  const std::string_view File;   // as a line names one: "VCS file"
  const std::string_view Files;  // as the summary names them
  const size_t Largest;
};

// The property files (.VCS) of the records.
class VCS_Files final : public File_Kind {
 public:
  VCS_Files();
  std::string Name_Of(const ConfigDataStruct& Record,
                      const std::string& Image) const override;
  void Text_Of(const ConfigDataStruct& Record, const std::string& Image,
               std::optional<std::string_view> Old, File_Text& Made) override;
};

// Stella's per-ROM files (.pro) of the records' images, each begun from the
// file there where it is the image's, else from List's entry, else from
// Stella's defaults. What a record says that a file cannot hold is told, with
// the line of the record in the database Database, where the file is written.
class Pro_Files final : public File_Kind {
 public:
  Pro_Files(const char* Database, Stella_Lookup* List);
  std::string Name_Of(const ConfigDataStruct& Record,
                      const std::string& Image) const override;
  void Text_Of(const ConfigDataStruct& Record, const std::string& Image,
               std::optional<std::string_view> Old, File_Text& Made) override;
  void Tell_Written(unsigned long Line, const std::string& Name) override;

 private:
  const char* Database;
  Stella_Lookup* List;  // nullptr for none
  Image_Reader Reader;
  Pro_Mapping Mapping;  // of the file Text_Of made last
  bool Display_Told = false;
};

// The most of an old property file a rerun reads to compare: romforge's own
// text is a few KiB, so a larger file is another program's and is not read
// whole.
constexpr size_t Largest_Property_File = size_t{64} * 1024;

// The lines that tell what replacing the property file Old by New changes: for
// each key whose value differs, "  KEY: OLD -> NEW" (a value with a space at
// its start or end in quotes), the old value being where
// Old first gives that key, wherever it stands; for each key Old gives more
// than once, a line that says so; and a last line where the rest of Old is not
// the text romforge writes around its values. An Old larger than
// Largest_Property_File (read as far as one byte more) gets one line that says
// so.
std::string Changes_Between(std::string_view Old, std::string_view New);

#endif  // ROMFORGE_RERUNFILES_H_
