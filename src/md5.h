// The MD5 digest of a byte string, by which Stella's list of cartridges knows
// each image.
#ifndef ROMFORGE_MD5_H_
#define ROMFORGE_MD5_H_

#include <string>
#include <string_view>

// The MD5 digest of Bytes as 32 lower-case hexadecimal digits, as Stella's list
// writes it.
std::string Md5_Hex(std::string_view Bytes);

#endif  // ROMFORGE_MD5_H_
