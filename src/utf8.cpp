/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, each whole-text function
 * looping over the single-character decoder or encoder. Malformed UTF-8 stops the conversion with
 * false, while an unpaired surrogate in UTF-16 is replaced and the conversion goes on. No state is
 * kept between calls.
 */
#include "utf8.h"

// Index must be below Text.size(), as the lead byte is read before any check. On false, Index and
// Character are unchanged.
bool Decode_Utf8(std::string_view Text, size_t& Index, char32_t& Character) {
  auto Byte = [Text](size_t At) { return static_cast<unsigned char>(Text[At]); };
  unsigned char Lead = Byte(Index);
  size_t Length = Lead < 0x80                    ? 1
                  : Lead >= 0xC2 && Lead <= 0xDF ? 2
                  : Lead >= 0xE0 && Lead <= 0xEF ? 3
                  : Lead >= 0xF0 && Lead <= 0xF4 ? 4
                                                 : 0;
  if (Length == 0 || Text.size() - Index < Length) {
    return false;
  }
  // The mask keeps the lead's payload bits: E2 82 AC starts as 2, then becomes 0x82, then 0x20AC.
  char32_t Value = Length == 1 ? Lead : Lead & (0x7F >> Length);
  for (size_t Next = Index + 1; Next < Index + Length; ++Next) {
    if ((Byte(Next) & 0xC0) != 0x80) {
      return false;
    }
    Value = Value << 6 | (Byte(Next) & 0x3F);
  }
  // Indexed by Length, this refuses overlong forms: E0 80 80 gives 0, below 0x800.
  constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (Value < Least[Length] || Value > 0x10FFFF ||
      (Value >= 0xD800 && Value <= 0xDFFF)) {
    return false;
  }
  Character = Value;
  Index += Length;
  return true;
}

// Character is not checked, so the caller must keep out surrogates and values above 0x10FFFF.
void Encode_Utf8(char32_t Character, std::string& Text) {
  auto Add = [&Text](char32_t Byte) { Text += static_cast<char>(Byte); };
  if (Character < 0x80) {
    Add(Character);
  } else if (Character < 0x800) {
    Add(0xC0 | Character >> 6);
    Add(0x80 | (Character & 0x3F));
  } else if (Character < 0x10000) {
    Add(0xE0 | Character >> 12);
    Add(0x80 | (Character >> 6 & 0x3F));
    Add(0x80 | (Character & 0x3F));
  } else {
    Add(0xF0 | Character >> 18);
    Add(0x80 | (Character >> 12 & 0x3F));
    Add(0x80 | (Character >> 6 & 0x3F));
    Add(0x80 | (Character & 0x3F));
  }
}

// On false, Wide keeps what was converted before the malformed sequence.
bool Utf16_Of_Utf8(std::string_view Text, std::u16string& Wide) {
  Wide.clear();
  Wide.reserve(Text.size());
  char32_t Character = 0;
  for (size_t Index = 0; Index < Text.size();) {
    if (!Decode_Utf8(Text, Index, Character)) {
      return false;
    }
    if (Character < 0x10000) {
      Wide += static_cast<char16_t>(Character);
    } else {
      // U+1F600 leaves 0xF600, which splits into D83D and DE00.
      Character -= 0x10000;
      Wide += static_cast<char16_t>(0xD800 | Character >> 10);
      Wide += static_cast<char16_t>(0xDC00 | (Character & 0x3FF));
    }
  }
  return true;
}

std::string Utf8_Of_Utf16(std::u16string_view Wide) {
  std::string Text;
  Text.reserve(Wide.size());
  for (size_t Index = 0; Index < Wide.size(); ++Index) {
    char32_t Unit = Wide[Index];
    bool Leads = Unit >= 0xD800 && Unit <= 0xDBFF;
    if (Leads && Index + 1 < Wide.size() && Wide[Index + 1] >= 0xDC00 &&
        Wide[Index + 1] <= 0xDFFF) {
      // The ++Index consumes the second half of the pair, so the loop doesn't meet it again as a
      // lone surrogate.
      Encode_Utf8(0x10000 + ((Unit - 0xD800) << 10) + (Wide[++Index] - 0xDC00), Text);
    } else if (Unit >= 0xD800 && Unit <= 0xDFFF) {
      Encode_Utf8(0xFFFD, Text);
    } else {
      Encode_Utf8(Unit, Text);
    }
  }
  return Text;
}
