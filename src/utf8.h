// UTF-8 as every system spells it. Which letters have another case is the
// system's to say; which bytes make a character is not.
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

#endif  // ROMFORGE_UTF8_H_
