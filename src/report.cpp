#include "report.h"

#include <charconv>
#include <cstring>

void Report_Text::Add_Past_Room(std::string_view Text) {
  Write_Out();
  if (Text.size() > sizeof Buffer) {
    std::fwrite(Text.data(), 1, Text.size(), To);
    return;
  }
  std::memcpy(Buffer, Text.data(), Text.size());
  Used = Text.size();
}

void Report_Text::Write_Out() {
  std::fwrite(Buffer, 1, Used, To);
  Used = 0;
}

void Append(Report_Text& Report, unsigned long long Number) {
  char Digits[24];
  char* End = std::to_chars(Digits, Digits + sizeof Digits, Number).ptr;
  Report.Add(std::string_view(Digits, static_cast<size_t>(End - Digits)));
}

namespace {

bool Shown_As_It_Is(char Letter) {
  auto Byte = static_cast<unsigned char>(Letter);
  return Byte >= 0x20 && Byte != 0x7F && Letter != '"' && Letter != '\\';
}

}  // namespace

void Append(Report_Text& Report, const Quoted& Text) {
  Report.Add('"');
  std::string_view Rest = Text.Value;
  while (!Rest.empty()) {
    // The longest part that is shown as it is, then one byte as an escape.
    size_t Plain = 0;
    while (Plain < Rest.size() && Shown_As_It_Is(Rest[Plain])) {
      ++Plain;
    }
    Report.Add(Rest.substr(0, Plain));
    if (Plain == Rest.size()) {
      break;
    }
    char Letter = Rest[Plain];
    auto Byte = static_cast<unsigned char>(Letter);
    if (Letter == '\t') {
      Report.Add("\\t");
    } else if (Letter == '"' || Letter == '\\') {
      Report.Add('\\');
      Report.Add(Letter);
    } else {
      const char* Hex = "0123456789ABCDEF";
      Report.Add("\\x");
      Report.Add(Hex[Byte >> 4]);
      Report.Add(Hex[Byte & 0xF]);
    }
    Rest.remove_prefix(Plain + 1);
  }
  Report.Add('"');
}

void Append(Report_Text& Report, const Too_Long& Value) {
  const Field_Facts& Field = Fields[Value.Index];
  Append(Report, Field.Key);
  Report.Add(' ');
  Append(Report, Quoted{Value.Value});
  Report.Add(" is longer than ");
  Append(Report, static_cast<unsigned long long>(Field.Size - 1));
  Report.Add(Field.Size - 1 == 1 ? " character" : " characters");
}
