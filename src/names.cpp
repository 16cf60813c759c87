#include "names.h"

#include "cartdb.h"
#include "dostext.h"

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

bool Is_Device_Name(std::string_view Name) {
  // Windows looks at the part before the first dot, less the spaces at its end.
  std::string_view Base = Name.substr(0, Name.find('.'));
  Base = Base.substr(0, Base.find_last_not_of(' ') + 1);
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

std::string Other_Image_Name(std::string_view Image_Field) {
  const std::string_view Image = Without_Trailing_Spaces(Image_Field);
  const std::string_view Base = Base_Name(Image);
  const std::string_view Extension = Image.substr(Base.size());
  if (Equal_Ignoring_Case(Extension, ".bin")) {
    return std::string(Base) + ".a26";
  }
  if (Equal_Ignoring_Case(Extension, ".a26")) {
    return std::string(Base) + ".bin";
  }
  return {};
}

bool May_Be_Short_Name(std::string_view Name) {
  const size_t Dot = Name.find('.');
  const std::string_view Base = Name.substr(0, Dot);
  const std::string_view Extension =
      Dot == std::string_view::npos ? std::string_view() : Name.substr(Dot + 1);
  return !Base.empty() && Base.size() <= 8 && Extension.size() <= 3 &&
         Extension.find('.') == std::string_view::npos &&
         Name.find('~') != std::string_view::npos &&
         Name.find(' ') == std::string_view::npos;
}

std::string Long_Name_Behind(std::string_view Name) {
  if (!May_Be_Short_Name(Name)) {
    return {};
  }
  std::string Long = Long_Name_Of(std::string(Name).c_str());
  if (Long.empty() || File_Name_Key(Long) == File_Name_Key(Name)) {
    return {};
  }
  return Long;
}
