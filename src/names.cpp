#include "names.h"

#include "report.h"
#include "romimage.h"

std::string_view Base_Name(std::string_view filename) {
  size_t Dot = filename.rfind('.');
  if (Dot == std::string_view::npos) {
    return filename;
  }
  // A dot in the name itself ("Ms. Pac-Man", "(V2.09)") is followed by more
  // than letters and digits, and spaces at the end: the name then has no
  // extension.
  for (size_t At = Dot + 1; At < filename.size(); ++At) {
    if (!Is_Letter_Or_Digit(filename[At])) {
      return filename.find_first_not_of(' ', At) == std::string_view::npos
                 ? filename.substr(0, Dot)
                 : filename;
    }
  }
  return filename.substr(0, Dot);
}

bool Holds_Path(std::string_view filename) {
  // A search for each of the few marks of a path: a name is mostly short.
  for (char Mark : Path_Characters()) {
    if (filename.find(Mark) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

std::string Unfit_For_A_Record(std::string_view Name) {
  if (Name.empty()) {
    return "is empty, and a record's image field must name a file";
  }
  if (!Fits(Cartridge_Image, Name)) {
    return "is longer than " + std::to_string(Fields[Cartridge_Image].Size - 1) +
           " characters, the most a record's image field holds";
  }
  const Unfit_Bytes Unfit = Unfit_Bytes_In(Name);
  if (Unfit.Semicolon) {
    return "holds a semicolon, which would end the record's image field";
  }
  for (char Letter : Unfit.Control ? Name : std::string_view()) {
    auto Byte = static_cast<unsigned char>(Letter);
    if (Letter == '\r' || Letter == '\n' || Letter == '\x1a') {
      return "holds " + Control_Byte_Words(Letter) +
             ", which no line of the database can hold";
    }
    if (Letter == '\t') {
      return "holds a tab, which romforge --check warns about in a data line";
    }
    if (Byte < 0x20 || Byte == 0x7F) {
      return "holds " + Control_Byte_Words(Letter) +
             ", which has no place in a line of the database";
    }
  }
  if (Name.front() == ' ') {
    return "begins with a space, which the database's reader drops before a field";
  }
  if (Name.back() == ' ') {
    return "ends with a space, which the lookup drops from a record's image field";
  }
  if (Name.front() == '#') {
    return "begins with #, which would make the record's line a comment";
  }
  if (Holds_Path(Name)) {
    char Mark = Name[Name.find_first_of(Path_Characters())];
    return std::string("holds ") +
           (Mark == '\\'  ? "a backslash"
            : Mark == '/' ? "a slash"
                          : "a colon") +
           ", which romforge takes for a path";
  }
  const std::string_view Base = Base_Name(Name);
  if (Base.size() > Max_Base_Name) {
    return "has a base name longer than " + std::to_string(Max_Base_Name) +
           " characters, the most romforge NAME takes";
  }
  if (Base.empty()) {
    return "has an empty base name: its property file would be the hidden \".VCS\"";
  }
  if (Base.back() == ' ') {
    return "has a base name that ends in a space, which romforge --check warns about "
           "in a cartridge name";
  }
  // The part before the first dot, which makes a device's name, is the same in
  // the base name and in its property file's.
  if (Is_Device_Name(Base)) {
    return "would write the property file " + Quoted_Text(Property_File_Name(Base)) +
           ", a name Windows keeps for a device";
  }
  return "";
}

namespace {

// Whether Tail, what follows COM or LPT, is a digit that makes a port of it:
// 0 to 9, or a superscript 1, 2 or 3 in the code page 1252 or in UTF-8.
bool Is_Port_Digit(std::string_view Tail) {
  if (Tail.size() == 2 && Tail[0] == '\xC2') {
    Tail.remove_prefix(1);  // UTF-8's lead byte of U+00B9, U+00B2 and U+00B3
  }
  return Tail.size() == 1 && ((Tail[0] >= '0' && Tail[0] <= '9') || Tail[0] == '\xB9' ||
                              Tail[0] == '\xB2' || Tail[0] == '\xB3');
}

}  // namespace

bool Is_Device_Name_Of_Letter(std::string_view Name) {
  // Windows looks at the part before the first dot, less the spaces at its end.
  std::string_view Base = Name.substr(0, Name.find('.'));
  Base = Base.substr(0, Base.find_last_not_of(' ') + 1);
  if (Base.size() < 3 || Base.size() > 7) {
    return false;  // most names, told at once
  }
  for (std::string_view Device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (Equal_Ignoring_Case(Base, Device)) {
      return true;
    }
  }
  return Base.size() >= 4 &&
         (Equal_Ignoring_Case(Base.substr(0, 3), "COM") ||
          Equal_Ignoring_Case(Base.substr(0, 3), "LPT")) &&
         Is_Port_Digit(Base.substr(3));
}

bool May_Be_Short_Name(std::string_view Name) {
  if (Name.size() > 12 || Name.find('~') == std::string_view::npos) {
    return false;  // most names, told at once
  }
  const size_t Dot = Name.find('.');
  const std::string_view Base = Name.substr(0, Dot);
  const std::string_view After_Dot =
      Dot == std::string_view::npos ? std::string_view() : Name.substr(Dot + 1);
  return !Base.empty() && Base.size() <= 8 && After_Dot.size() <= 3 &&
         After_Dot.find('.') == std::string_view::npos &&
         Name.find(' ') == std::string_view::npos;
}

std::string Long_Name_Behind(std::string_view Name) {
  if (!May_Be_Short_Name_Here(Name)) {
    return {};
  }
  std::string Long = Long_Name_Of(std::string(Name).c_str());
  if (Long.empty() || File_Name_Key(Long) == File_Name_Key(Name)) {
    return {};
  }
  return Long;
}

std::string Other_Image_Name(std::string_view Image_Field) {
  const std::string_view Image = Without_Trailing_Spaces(Image_Field);
  const std::string_view Base = Base_Name(Image);
  const std::string_view Of_Image = Image.substr(Base.size());
  if (Equal_Ignoring_Case(Of_Image, ".bin")) {
    return std::string(Base) + ".a26";
  }
  if (Equal_Ignoring_Case(Of_Image, ".a26")) {
    return std::string(Base) + ".bin";
  }
  return {};
}

std::string Property_File_Name(std::string_view Base) {
  return std::string(Base) + ".VCS";
}

std::string Pro_File_Name(std::string_view Image) {
  return std::string(Image.substr(0, Image.rfind('.'))) + ".pro";
}

Folder_Images::Folder_Images(const std::vector<Folder_Entry>& Entries) {
  By_Key.reserve(Entries.size());  // the table is never built anew as it fills
  for (const Folder_Entry& Entry : Entries) {
    if (!Entry.Regular || !Entry.Spelled) {
      continue;  // no record's image field names it
    }
    std::string Key = File_Name_Key(Entry.Name);
    const std::string_view Ending =
        std::string_view(Key).substr(Key.size() < 4 ? 0 : Key.size() - 4);
    Holds_Bin = Holds_Bin || Ending == ".BIN";
    Holds_A26 = Holds_A26 || Ending == ".A26";
    Lengths.set(Key.size() < Long_Name ? Key.size() : Long_Name);
    Last_Bytes.set(static_cast<unsigned char>(Key.back()));
    auto [Place, Added] = By_Key.try_emplace(std::move(Key), Entry.Name);
    if (!Added) {
      Same_Key.insert(Entry.Name);
    }
  }
}

const std::string* Folder_Images::Find_Named(std::string_view Name) const {
  auto Found = By_Key.find(File_Name_Key(Name));
  if (Found == By_Key.end()) {
    return nullptr;
  }
  if (Found->second != Name && !Same_Key.empty()) {
    auto Very = Same_Key.find(std::string(Name));
    if (Very != Same_Key.end()) {
      return &*Very;
    }
  }
  return &Found->second;
}

const std::string* Folder_Images::Find_Long(std::string_view Name) const {
  const std::string Long = Long_Name_Behind(Name);
  return Long.empty() ? nullptr : Find_Named(Long);
}

const std::string* Folder_Images::Find_Other(std::string_view Image_Field) const {
  // The other name is as long as the image's and ends in N or 6: most folders
  // tell at once that they hold none, before it is made.
  if (!Holds_Bin && !Holds_A26) {
    return nullptr;
  }
  const std::string_view Image = Without_Trailing_Spaces(Image_Field);
  const bool Bin = !Image.empty() && Upper_Case(Image.back()) == 'N';
  if (!(Bin ? Holds_A26 : Holds_Bin) || !Might_Hold(Image, Bin ? '6' : 'N')) {
    return nullptr;
  }
  const std::string Other = Other_Image_Name(Image);
  return Other.empty() ? nullptr : Find(Other);
}
