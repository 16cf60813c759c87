// The romforge record that a record of Stella's list gives.
#ifndef ROMFORGE_STELLARECORD_H_
#define ROMFORGE_STELLARECORD_H_

#include <optional>
#include <string>
#include <string_view>

#include "fields.h"
#include "stellafile.h"

// What one record of the list gives.
struct Stella_Import {
  ConfigDataStruct Record;
  // The line that goes before the record in the database, without its line end:
  // that it comes from Stella's list, the MD5, and what of Stella's record the
  // property file cannot hold.
  std::string Comment;
  // Where the record cannot be written: the value it cannot hold (its key,
  // Stella's or Cartridge.Image for the image name), and why, in words that
  // follow the quoted value. Why is empty when the record can be written; where
  // it is not, Record and Comment are not to be used.
  std::string_view Refused_Key;
  std::string Refused_Value;
  std::string Why;
  // Where Stella detects the type and no image was given to read it from: the
  // default type stands.
  bool Type_Unread = false;
};

// Turns Stella's record into a romforge record naming the image Image_Name:
// Stella's values where the property file has a field for them, in the
// property file's spelling where Stella reads a value in any case (one too
// long for its field cut, and the comment says so), the image's base name for
// the cartridge's where Stella gives none, the defaults elsewhere. Where
// Stella detects the type, it is read from Image, the image's bytes, when they
// are given, and else is the default.
// Import is made anew, its texts keeping their room: a run over a whole list
// makes each record in the same one. The comment names where Stella's record
// is from: From.
void From_Stella_Record(const Stella_Record& Stella, std::string_view Image_Name,
                        Stella_Import& Import,
                        std::optional<std::string_view> Image = std::nullopt,
                        std::string_view From = "Stella's list");
inline Stella_Import From_Stella_Record(
    const Stella_Record& Stella, std::string_view Image_Name,
    std::optional<std::string_view> Image = std::nullopt) {
  Stella_Import Import{};
  From_Stella_Record(Stella, Image_Name, Import, Image);
  return Import;
}

#endif  // ROMFORGE_STELLARECORD_H_
