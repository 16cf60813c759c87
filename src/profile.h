// Stella's per-ROM file (.pro) of one image of the folder: the text it gets from
// the image's record of the database, over the file that is there or Stella's
// list or Stella's defaults, and what that changes. Nothing here prints.
#ifndef ROMFORGE_PROFILE_H_
#define ROMFORGE_PROFILE_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fields.h"
#include "proentry.h"
#include "stellaentry.h"
#include "stellalist.h"

// A key whose value a new text changes: what the old file and the new text
// give it, nothing where one does not say it (for a key of today's Stella, one
// at Stella's default, which its Export leaves out).
struct Pro_Change {
  std::string Key;
  std::optional<std::string> Old;
  std::optional<std::string> New;
  bool operator==(const Pro_Change&) const = default;
};

// The most bytes of a per-ROM file that are read: Stella's own hold a few
// hundred.
constexpr size_t Largest_Pro_File = size_t{64} * 1024;

// What a per-ROM file there is to an image.
enum class Old_Pro {
  None,          // there is no file
  Same_Image,    // a Stella properties record whose Cart.MD5 is the image's
  Other_Image,   // one whose Cart.MD5 is another image's
  Not_A_Record,  // no Stella properties record, which is never to be replaced
};

// A per-ROM file read for the image whose MD5 is Md5.
struct Old_Pro_Reading {
  Old_Pro What = Old_Pro::None;
  std::string Why;     // Not_A_Record: in words that follow the file's name
  Stella_Entry Entry;  // Same_Image and Other_Image: Stella's defaults with its pairs
};
// Reads Old, the bytes of a per-ROM file read Largest_Pro_File bytes at most
// and one more, for the image whose MD5 is Md5, hex digits compared in any
// case; nothing for no file. A larger file is none of Stella's.
Old_Pro_Reading Read_Old_Pro(std::optional<std::string_view> Old, std::string_view Md5);

// What becomes of one image's per-ROM file.
struct Pro_File {
  Old_Pro Old = Old_Pro::None;
  std::string Why;        // Not_A_Record: in words that follow the file's name
  std::string Other_Md5;  // Other_Image: the MD5 the old file gives
  // The new text, and what the record says that the entry does not take; for
  // Not_A_Record, nothing.
  std::string Text;
  Pro_Mapping Mapping;
  // For an old record whose text changes, the keys it changes, in the
  // text's order.
  std::vector<Pro_Change> Changes;
};

// The per-ROM file of the image whose bytes are Image and whose record is
// Record. It starts from Stella's entry for the image's MD5: Old, the bytes of
// the file there now, where it is a Stella properties record of the image; else
// List's record of the MD5, where a list is given; else Stella's defaults; and
// the record goes over it.
Pro_File Make_Pro_File(const ConfigDataStruct& Record, std::string_view Image,
                       std::optional<std::string_view> Old, Stella_Lookup* List);

// The keys whose values differ from Old to New, in byte order, as their texts
// have them.
std::vector<Pro_Change> Pro_Changes(const Stella_Entry& Old, const Stella_Entry& New);

#endif  // ROMFORGE_PROFILE_H_
