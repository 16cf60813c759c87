// The rules of a name, for every mode alike: a ROM file name's base name and
// extension, what an image's name is, a path in a name, the key the lookup
// looks for, what a record's image field cannot hold, the names of the files
// written beside an image, the names Windows keeps for devices and makes short,
// and whether the current folder holds a record's image. Nothing here prints or
// ends the run.
#ifndef ROMFORGE_NAMES_H_
#define ROMFORGE_NAMES_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dostext.h"
#include "fields.h"
#include "platform.h"

// The base name of a ROM file name: the name less its extension, the part from
// its last dot on where that holds only letters and digits, less spaces at its
// end ("Mr. Do!.bin" gives "Mr. Do!", "GAME." gives "GAME"); a name whose last
// dot is followed by anything else has no extension ("Ms. Pac-Man (1982)").
std::string_view Base_Name(std::string_view filename);

// The extension of a ROM file name, with its dot: what Base_Name takes off.
inline std::string_view Extension(std::string_view filename) {
  return filename.substr(Base_Name(filename).size());
}

// Whether a ROM file name holds a path, which no base name may.
bool Holds_Path(std::string_view filename);

// Whether Extension, as Extension gives it, is an image's: .bin or .a26, in any
// case.
inline bool Is_Image_Extension(std::string_view Extension) {
  return Equal_Ignoring_Case(Extension, ".bin") ||
         Equal_Ignoring_Case(Extension, ".a26");
}

// Whether the file Name is a ROM image by its name: its extension is .bin (Bin)
// or .a26.
inline bool Is_Image_Name(std::string_view Name, bool& Bin) {
  const std::string_view Of_Name = Extension(Name);
  Bin = Equal_Ignoring_Case(Of_Name, ".bin");
  return Is_Image_Extension(Of_Name);
}

// Whether a ROM name may hold a dot of its own where it looks like one before
// an extension: what follows its last dot is no extension of one to four
// letters or digits, as a ROM image's is.
inline bool Dot_In_Name(std::string_view Name) {
  // What Base_Name takes off is letters and digits, a ROM image's being a few.
  return Without_Trailing_Spaces(Extension(Name)).size() > 1 + 4;
}

// The image of a ROM of base name Base that has no record, which names its
// cartridge too.
inline std::string Default_Image(std::string_view Base) {
  return std::string(Base) + ".BIN";
}

// The longest base name: one that leaves room for its default image in the
// record's name fields.
constexpr size_t Max_Base_Name = sizeof(ConfigDataStruct::Cart_Name) - 1 - 4;
static_assert(sizeof(ConfigDataStruct::Cart_Name) ==
                  sizeof(ConfigDataStruct::Cart_Image),
              "the default image names the cartridge too");

// The image the lookup looks for when given the base name Base.
inline std::string Lookup_Key(std::string_view Base) {
  return std::string(Base) + ".bin";
}

// The base name a record may have for the name Typed where none has the one
// Base_Name gives it: the whole name, less the spaces at its end, where Base_Name
// takes off what may be part of the name ("RAM-Pong v1.0", whose ".0" is taken
// for an extension); empty where it takes off nothing.
inline std::string_view Whole_Base_Name(std::string_view Typed) {
  const std::string_view Whole = Without_Trailing_Spaces(Typed);
  return Base_Name(Typed).size() < Whole.size() ? Whole : std::string_view();
}

// An image field as the lookup compares it with its key: less the spaces at its
// end, letters a to z in upper case. Two fields are the same image to the
// lookup exactly when their keys are equal.
inline std::string Image_Field_Key(std::string_view Image) {
  return Upper_Cased(Without_Trailing_Spaces(Image));
}

// Whether Name's extension is Wanted (".bin"), in any case.
inline bool Has_Extension(std::string_view Name, std::string_view Wanted) {
  return Equal_Ignoring_Case(Extension(Without_Trailing_Spaces(Name)), Wanted);
}

// Whether romforge NAME reaches a record of an image whose extension, as
// Extension gives it, is Image_Extension: an image's, spaces at its end
// dropped as the lookup drops them.
inline bool Lookup_Reaches_Extension(std::string_view Image_Extension) {
  return Is_Image_Extension(Without_Trailing_Spaces(Image_Extension));
}

// Whether romforge NAME reaches a record of the image Image.
inline bool Lookup_Reaches(std::string_view Image) {
  return Lookup_Reaches_Extension(Extension(Image));
}

// Why a record cannot name the image Name so that the database's reader gives
// it back, the lookup's rule reaches it and the check has nothing to say of it,
// in words that follow the name ("holds a semicolon, ..."), naming the
// character it is refused for; empty when it can.
std::string Unfit_For_A_Record(std::string_view Name);

// Is_Device_Name, for a name whose first letter a device's name may have.
bool Is_Device_Name_Of_Letter(std::string_view Name);

// Whether Windows keeps the file name Name for a device in every folder: CON,
// PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9, and COM and
// LPT with the superscript digits 1, 2 and 3 (in the code page 1252 or in
// UTF-8), in any case, with any extension, spaces at the end of the part
// before the first dot dropped ("nul .x", "Con.txt"). A plain rule, the same
// on every system: a database travels to Windows.
inline bool Is_Device_Name(std::string_view Name) {
  // Most names are told by their first letter: every device's is one of these.
  const char First = Name.empty() ? '\0' : Upper_Case(Name[0]);
  return (First == 'C' || First == 'P' || First == 'A' || First == 'N' ||
          First == 'L') &&
         Is_Device_Name_Of_Letter(Name);
}

// Whether the system at hand takes the file name Name for a device, which is
// never opened.
inline bool Names_A_Device_Here(std::string_view Name) {
  return Keeps_Device_Names() && Is_Device_Name(Name);
}

// Whether Name has the form of a short name that Windows makes for a long one
// (8.3: up to eight characters, a dot and up to three more, with a ~ among
// them, as LONG~TNA.VCS).
bool May_Be_Short_Name(std::string_view Name);

// Whether Name may be a short name of the system at hand: only there is the
// long name behind it worth asking for.
inline bool May_Be_Short_Name_Here(std::string_view Name) {
  return Makes_Short_Names() && May_Be_Short_Name(Name);
}

// The name of the entry of the current folder that Name opens only as Windows'
// short name of it ("Long name game.VCS" for LONG~TNA.VCS); empty where Name is
// that entry's own name but for the case of its letters, opens nothing, or
// where the system makes no short names.
std::string Long_Name_Behind(std::string_view Name);

// The image a collector's folder may hold in place of the record's image
// Image_Field: the same base name with the other of .bin and .a26 (GAME.a26
// for "GAME.bin "); empty where the field names neither.
std::string Other_Image_Name(std::string_view Image_Field);

// The files romforge writes beside an image: one function names each kind.

// The property file of the ROM of base name Base: NAME.VCS.
std::string Property_File_Name(std::string_view Base);

// Stella's per-ROM file of the image Image, named as the folder holds it: the
// name from its last dot on replaced by ".pro", as Stella looks for it
// ("Pitfall! (1982).a26" gives "Pitfall! (1982).pro"); ".pro" added to a name
// without a dot.
std::string Pro_File_Name(std::string_view Image);

// Whether the current folder holds a record's image, one answer for every mode:
// a record's image field, less the spaces at its end as the lookup reads it,
// names the regular file (or link to one) whose name has its key as the file
// system compares names (File_Name_Key). A name that Windows keeps for a device
// is held too: nothing is read from it, and the property file it would give is
// told as one that cannot be written. On Windows a short name is the file it
// names.
class Folder_Images {
 public:
  explicit Folder_Images(const std::vector<Folder_Entry>& Entries);
  Folder_Images(const Folder_Images&) = delete;
  Folder_Images& operator=(const Folder_Images&) = delete;

  // The name of the file that Image_Field names: the one of its very name where
  // there is one; nullptr where the folder holds none.
  const std::string* Find(std::string_view Image_Field) const {
    const std::string_view Name = Without_Trailing_Spaces(Image_Field);
    const std::string* Found =
        !Name.empty() && Might_Hold(Name, Name.back()) ? Find_Named(Name) : nullptr;
    return Found != nullptr || !May_Be_Short_Name_Here(Name) ? Found : Find_Long(Name);
  }
  // For a record whose image Image_Field the folder does not hold, the name of
  // the file it holds in its place: the image of the same base name with the
  // other of .bin and .a26 (Other_Image_Name); nullptr where it holds none.
  const std::string* Find_Other(std::string_view Image_Field) const;
  bool Empty() const { return By_Key.empty(); }

 private:
  // Whether a name of the folder may have Name's key, Last being Name's last
  // byte (or that of a name as long, which differs from it only in last bytes
  // below 0x80). The key of a name of ASCII bytes is the name with its letters
  // a to z in upper case: most such names that are not here are told by their
  // last byte or their length, without a key made.
  bool Might_Hold(std::string_view Name, char Last) const {
    return !Is_Ascii(Name) ||
           (Last_Bytes.test(static_cast<unsigned char>(Upper_Case(Last))) &&
            Lengths.test(Name.size() < Long_Name ? Name.size() : Long_Name));
  }
  // Whether Name holds ASCII bytes only, read eight at a time: the last eight
  // again where they overlap the ones before.
  static bool Is_Ascii(std::string_view Name) {
    uint64_t Bytes = 0;
    uint64_t Word = 0;
    if (Name.size() < sizeof Word) {
      for (char Letter : Name) {
        Bytes |= static_cast<unsigned char>(Letter);
      }
    } else {
      for (size_t At = 0; At < Name.size(); At += sizeof Word) {
        const size_t From =
            At + sizeof Word <= Name.size() ? At : Name.size() - sizeof Word;
        std::memcpy(&Word, Name.data() + From, sizeof Word);
        Bytes |= Word;
      }
    }
    return (Bytes & 0x8080808080808080) == 0;
  }
  // The file that Name names, Name less the spaces at its end.
  const std::string* Find_Named(std::string_view Name) const;
  // The file of which Name is only the short name.
  const std::string* Find_Long(std::string_view Name) const;

  // Where a check of a large database looks for each record's image in a
  // folder that holds none of them: the lengths of the keys (the last for
  // every longer one) and their last bytes.
  static constexpr size_t Long_Name = 255;
  std::bitset<Long_Name + 1> Lengths;
  std::bitset<256> Last_Bytes;
  // Whether any name ends in .bin, and in .a26: most folders of images hold
  // one kind only.
  bool Holds_Bin = false;
  bool Holds_A26 = false;
  // The first name of each key, and the names whose key an earlier name has,
  // on a system that tells case apart.
  std::unordered_map<std::string, std::string> By_Key;
  std::unordered_set<std::string> Same_Key;
};

#endif  // ROMFORGE_NAMES_H_
