/*
 * Holds Md5_Hex to known digests, compared as lowercase hex text: short strings first, then
 * generated bytes at chosen lengths, then one long run of a single letter.
 */
#include "md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Md5Hex, TheTestSuiteOfRfc1321) {
  const struct {
    const char* Text;
    const char* Digest;
  } Cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456"
       "7890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(Md5_Hex(Case.Text), Case.Digest) << '"' << Case.Text << '"';
  }
}

// Every byte value, at the lengths where the padding takes one block or two and
// where the input fills whole blocks; the digests are md5sum's.
TEST(Md5Hex, EveryByteValueAtTheEdgesOfBlocks) {
  // The padding adds at least nine bytes, a marker and the eight-byte bit length: 55 + 9 fills one
  // block of 64, while 56 spills into a second, as 120 does into a third.
  const struct {
    size_t Length;
    const char* Digest;
  } Cases[] = {
      {55, "852e13533f66e414bbbbb3348de4f81f"},
      {56, "98e8cb3457434649644b5fe9f4e5e4fa"},
      {57, "d04618e1f7181650056a79ed93eaef2a"},
      {63, "c9803ddca3b148d91d5f214be64197d4"},
      {64, "bc00c8534af1e5aef0ede584d8ad5bc3"},
      {65, "4e114d3e0baf5ace365e0552a3273291"},
      {119, "e0c0cb3cbc027ba4d5a6c983754f2dc1"},
      {120, "3d7a96a57e721a4e2c2cbe55937e10e2"},
      {128, "154b8c17cfb174384edd9557e3e64e2b"},
      {65553, "157a89e71012ec580e1f89b3da1a238a"},
  };
  for (const auto& Case : Cases) {
    std::string Bytes(Case.Length, '\0');
    for (size_t Index = 0; Index < Case.Length; ++Index) {
      // 131 is odd, so 256 steps in a row give each byte value once (7, 138, 13 and so on); only
      // the longest case gets that far. The digests hold for this exact sequence.
      Bytes[Index] = static_cast<char>((Index * 131 + 7) & 0xFF);
    }
    EXPECT_EQ(Md5_Hex(Bytes), Case.Digest) << Case.Length << " bytes";
  }
}

// A million is 15625 whole blocks, so the padding takes a block to itself.
TEST(Md5Hex, AMillionLetters) {
  EXPECT_EQ(Md5_Hex(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
