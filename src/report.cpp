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

Report_Line::Room Report_Line::Add_Long(Report_Text& Out, char* At,
                                        std::string_view Text) {
  if (Out.Held) {
    auto Built = static_cast<size_t>(At - Out.Bytes.get());
    size_t Capacity = 2 * (Built + Text.size());
    std::unique_ptr<char[]> Larger(new char[Capacity]);
    std::memcpy(Larger.get(), Out.Bytes.get(), Built);
    Out.Bytes = std::move(Larger);
    Out.Capacity = Capacity;
    At = Out.Bytes.get() + Built;
  } else {
    Out.Write_Out(At);
    At = Out.Bytes.get();
    if (Text.size() >= Out.Capacity) {
      std::fwrite(Text.data(), 1, Text.size(), stdout);
      return {At, Out.Bytes.get() + Out.Capacity};
    }
  }
  std::memcpy(At, Text.data(), Text.size());
  return {At + Text.size(), Out.Bytes.get() + Out.Capacity};
}
