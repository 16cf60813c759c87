// MD5 as RFC 1321 gives it. The standard library has none, and romforge takes
// no library beyond it; the algorithm is short, and its test suite holds it.
#include "md5.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

struct Md5_State {
  uint32_t A = 0x67452301;
  uint32_t B = 0xefcdab89;
  uint32_t C = 0x98badcfe;
  uint32_t D = 0x10325476;
};

// The word of four bytes at Bytes, the first the lowest: MD5 reads its input so
// on every processor. Compilers make one load of it where the processor is
// little-endian.
uint32_t Word_At(const unsigned char* Bytes) {
  return static_cast<uint32_t>(Bytes[0]) | static_cast<uint32_t>(Bytes[1]) << 8 |
         static_cast<uint32_t>(Bytes[2]) << 16 | static_cast<uint32_t>(Bytes[3]) << 24;
}

uint32_t Rotated_Left(uint32_t Word, int Count) {
  return Word << Count | Word >> (32 - Count);
}

// The four auxiliary functions of the rounds.
uint32_t F(uint32_t X, uint32_t Y, uint32_t Z) {
  return (X & Y) | (~X & Z);
}
uint32_t G(uint32_t X, uint32_t Y, uint32_t Z) {
  return (X & Z) | (Y & ~Z);
}
uint32_t H(uint32_t X, uint32_t Y, uint32_t Z) {
  return X ^ Y ^ Z;
}
uint32_t I(uint32_t X, uint32_t Y, uint32_t Z) {
  return Y ^ (X | ~Z);
}

// One step: A = B + ((A + Mix(B, C, D) + Word + Sine) <<< Count).
template <uint32_t (*Mix)(uint32_t, uint32_t, uint32_t)>
void Step(uint32_t& A, uint32_t B, uint32_t C, uint32_t D, uint32_t Word, int Count,
          uint32_t Sine) {
  A = B + Rotated_Left(A + Mix(B, C, D) + Word + Sine, Count);
}

// Takes one block of 64 bytes into the state: the four rounds of sixteen steps,
// written out as the RFC lists them.
void Take_Block(Md5_State& State, const unsigned char* Block) {
  uint32_t X[16];
  for (size_t Index = 0; Index < 16; ++Index) {
    X[Index] = Word_At(Block + 4 * Index);
  }
  uint32_t A = State.A;
  uint32_t B = State.B;
  uint32_t C = State.C;
  uint32_t D = State.D;

  Step<F>(A, B, C, D, X[0], 7, 0xd76aa478);
  Step<F>(D, A, B, C, X[1], 12, 0xe8c7b756);
  Step<F>(C, D, A, B, X[2], 17, 0x242070db);
  Step<F>(B, C, D, A, X[3], 22, 0xc1bdceee);
  Step<F>(A, B, C, D, X[4], 7, 0xf57c0faf);
  Step<F>(D, A, B, C, X[5], 12, 0x4787c62a);
  Step<F>(C, D, A, B, X[6], 17, 0xa8304613);
  Step<F>(B, C, D, A, X[7], 22, 0xfd469501);
  Step<F>(A, B, C, D, X[8], 7, 0x698098d8);
  Step<F>(D, A, B, C, X[9], 12, 0x8b44f7af);
  Step<F>(C, D, A, B, X[10], 17, 0xffff5bb1);
  Step<F>(B, C, D, A, X[11], 22, 0x895cd7be);
  Step<F>(A, B, C, D, X[12], 7, 0x6b901122);
  Step<F>(D, A, B, C, X[13], 12, 0xfd987193);
  Step<F>(C, D, A, B, X[14], 17, 0xa679438e);
  Step<F>(B, C, D, A, X[15], 22, 0x49b40821);

  Step<G>(A, B, C, D, X[1], 5, 0xf61e2562);
  Step<G>(D, A, B, C, X[6], 9, 0xc040b340);
  Step<G>(C, D, A, B, X[11], 14, 0x265e5a51);
  Step<G>(B, C, D, A, X[0], 20, 0xe9b6c7aa);
  Step<G>(A, B, C, D, X[5], 5, 0xd62f105d);
  Step<G>(D, A, B, C, X[10], 9, 0x02441453);
  Step<G>(C, D, A, B, X[15], 14, 0xd8a1e681);
  Step<G>(B, C, D, A, X[4], 20, 0xe7d3fbc8);
  Step<G>(A, B, C, D, X[9], 5, 0x21e1cde6);
  Step<G>(D, A, B, C, X[14], 9, 0xc33707d6);
  Step<G>(C, D, A, B, X[3], 14, 0xf4d50d87);
  Step<G>(B, C, D, A, X[8], 20, 0x455a14ed);
  Step<G>(A, B, C, D, X[13], 5, 0xa9e3e905);
  Step<G>(D, A, B, C, X[2], 9, 0xfcefa3f8);
  Step<G>(C, D, A, B, X[7], 14, 0x676f02d9);
  Step<G>(B, C, D, A, X[12], 20, 0x8d2a4c8a);

  Step<H>(A, B, C, D, X[5], 4, 0xfffa3942);
  Step<H>(D, A, B, C, X[8], 11, 0x8771f681);
  Step<H>(C, D, A, B, X[11], 16, 0x6d9d6122);
  Step<H>(B, C, D, A, X[14], 23, 0xfde5380c);
  Step<H>(A, B, C, D, X[1], 4, 0xa4beea44);
  Step<H>(D, A, B, C, X[4], 11, 0x4bdecfa9);
  Step<H>(C, D, A, B, X[7], 16, 0xf6bb4b60);
  Step<H>(B, C, D, A, X[10], 23, 0xbebfbc70);
  Step<H>(A, B, C, D, X[13], 4, 0x289b7ec6);
  Step<H>(D, A, B, C, X[0], 11, 0xeaa127fa);
  Step<H>(C, D, A, B, X[3], 16, 0xd4ef3085);
  Step<H>(B, C, D, A, X[6], 23, 0x04881d05);
  Step<H>(A, B, C, D, X[9], 4, 0xd9d4d039);
  Step<H>(D, A, B, C, X[12], 11, 0xe6db99e5);
  Step<H>(C, D, A, B, X[15], 16, 0x1fa27cf8);
  Step<H>(B, C, D, A, X[2], 23, 0xc4ac5665);

  Step<I>(A, B, C, D, X[0], 6, 0xf4292244);
  Step<I>(D, A, B, C, X[7], 10, 0x432aff97);
  Step<I>(C, D, A, B, X[14], 15, 0xab9423a7);
  Step<I>(B, C, D, A, X[5], 21, 0xfc93a039);
  Step<I>(A, B, C, D, X[12], 6, 0x655b59c3);
  Step<I>(D, A, B, C, X[3], 10, 0x8f0ccc92);
  Step<I>(C, D, A, B, X[10], 15, 0xffeff47d);
  Step<I>(B, C, D, A, X[1], 21, 0x85845dd1);
  Step<I>(A, B, C, D, X[8], 6, 0x6fa87e4f);
  Step<I>(D, A, B, C, X[15], 10, 0xfe2ce6e0);
  Step<I>(C, D, A, B, X[6], 15, 0xa3014314);
  Step<I>(B, C, D, A, X[13], 21, 0x4e0811a1);
  Step<I>(A, B, C, D, X[4], 6, 0xf7537e82);
  Step<I>(D, A, B, C, X[11], 10, 0xbd3af235);
  Step<I>(C, D, A, B, X[2], 15, 0x2ad7d2bb);
  Step<I>(B, C, D, A, X[9], 21, 0xeb86d391);

  State.A += A;
  State.B += B;
  State.C += C;
  State.D += D;
}

}  // namespace

std::string Md5_Hex(std::string_view Bytes) {
  Md5_State State;
  const auto* Data = reinterpret_cast<const unsigned char*>(Bytes.data());
  const size_t Whole = Bytes.size() / 64 * 64;
  // The whole blocks are read where they lie; only the last, padded one is
  // copied.
  for (size_t At = 0; At < Whole; At += 64) {
    Take_Block(State, Data + At);
  }
  // The rest, a 1 bit, zeros up to 56 bytes into a block, and the length in bits
  // as eight bytes, the lowest first: one block or two.
  unsigned char Tail[128] = {};
  const size_t Rest = Bytes.size() - Whole;
  if (Rest != 0) {
    std::memcpy(Tail, Data + Whole, Rest);
  }
  Tail[Rest] = 0x80;
  const size_t Tail_Size = Rest < 56 ? 64 : 128;
  uint64_t Bits = static_cast<uint64_t>(Bytes.size()) * 8;
  for (size_t Index = Tail_Size - 8; Index < Tail_Size; ++Index, Bits >>= 8) {
    Tail[Index] = static_cast<unsigned char>(Bits & 0xFF);
  }
  for (size_t At = 0; At < Tail_Size; At += 64) {
    Take_Block(State, Tail + At);
  }

  const char* Hex = "0123456789abcdef";
  std::string Digest;
  Digest.reserve(32);
  for (uint32_t Word : {State.A, State.B, State.C, State.D}) {
    for (int Byte = 0; Byte < 4; ++Byte, Word >>= 8) {
      Digest += Hex[(Word >> 4) & 0xF];
      Digest += Hex[Word & 0xF];
    }
  }
  return Digest;
}
