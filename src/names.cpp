#include "names.h"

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
  return "";
}

std::string Property_File_Name(std::string_view Base) {
  return std::string(Base) + ".VCS";
}

Folder_Images::Folder_Images(const std::vector<Folder_Entry>& Entries) {
  By_Key.reserve(Entries.size());  // the table is never built anew as it fills
  for (const Folder_Entry& Entry : Entries) {
    if (!Entry.Regular || !Entry.Spelled) {
      continue;  // no record's image field names it
    }
    std::string Key = File_Name_Key(Entry.Name);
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
