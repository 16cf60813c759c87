// UTF-8 as every system spells it, and the UTF-16 that the Windows calls take.
// Which letters have another case is the system's to say; which bytes make a
// character is not, so both twins of the platform layer read and write
// characters with these.
#ifndef ROMFORGE_UTF8_H_
#define ROMFORGE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

// Reads the UTF-8 character at Index of Text into Character and moves past it;
// false where the bytes there are not one: a stray or missing continuation
// byte, an overlong form, a surrogate, or beyond U+10FFFF. Index must be less
// than Text's size.
bool Decode_Utf8(std::string_view Text, size_t& Index, char32_t& Character);

// Appends Character, a code point of U+10FFFF or less, to Text.
void Encode_Utf8(char32_t Character, std::string& Text);

// Text in UTF-16 into Wide; false where Text is not UTF-8 throughout.
bool Utf16_Of_Utf8(std::string_view Text, std::u16string& Wide);

// Wide in UTF-8. A half of a surrogate pair without its other half, which a
// Windows file name may hold, becomes U+FFFD, as the system's own conversion
// has it.
std::string Utf8_Of_Utf16(std::u16string_view Wide);

#endif  // ROMFORGE_UTF8_H_
