#include "report.h"

Report_Line& Report_Line::Add_Escaped(std::string_view Rest) {
  while (!Rest.empty()) {
    // The longest part that is shown as it is, then one byte as an escape.
    size_t Plain = 0;
    while (Plain < Rest.size() &&
           Shown_As_Is[static_cast<unsigned char>(Rest[Plain])]) {
      ++Plain;
    }
    *this << Rest.substr(0, Plain);
    if (Plain == Rest.size()) {
      break;
    }
    char Letter = Rest[Plain];
    if (Letter == '\t') {
      *this << "\\t";
    } else if (Letter == '"' || Letter == '\\') {
      *this << '\\' << Letter;
    } else {
      const char* Hex = "0123456789ABCDEF";
      auto Byte = static_cast<unsigned char>(Letter);
      *this << "\\x" << Hex[Byte >> 4] << Hex[Byte & 0xF];
    }
    Rest.remove_prefix(Plain + 1);
  }
  return *this;
}

char* Report_Text::Add_Long(char* At, std::string_view Text) {
  if (Kept) {
    auto Built = static_cast<size_t>(At - Bytes.get());
    size_t Larger_Capacity = 2 * (Built + Text.size());
    std::unique_ptr<char[]> Larger(new char[Larger_Capacity]);
    std::memcpy(Larger.get(), Bytes.get(), Built);
    Bytes = std::move(Larger);
    Capacity = Larger_Capacity;
    At = Bytes.get() + Built;
  } else {
    Length = static_cast<size_t>(At - Bytes.get());
    Write_Out();
    At = Bytes.get();
    if (Text.size() >= Capacity) {
      std::fwrite(Text.data(), 1, Text.size(), stdout);
      return At;
    }
  }
  std::memcpy(At, Text.data(), Text.size());
  return At + Text.size();
}
