// Finding the bytes that matter in a database 64 at a time: the LFs that end its
// lines, the semicolons that end its fields, and the CRs and tabs that need a
// closer look. Bit I of a mask tells of byte I of the 64 at Block, all of which
// must be readable.
#ifndef ROMFORGE_BLOCKSCAN_H_
#define ROMFORGE_BLOCKSCAN_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr size_t Block_Size = 64;

// For the few small functions that the check of a large database runs for every
// value: taken into their callers even where the compiler would rather not; and
// for the rare paths beside them, kept out of the way.
#if defined(__GNUC__)
#define ROMFORGE_ALWAYS_INLINE inline __attribute__((always_inline))
#define ROMFORGE_NOINLINE __attribute__((noinline))
#else
#define ROMFORGE_ALWAYS_INLINE inline
#define ROMFORGE_NOINLINE
#endif

struct Block_Masks {
  uint64_t Lf = 0;
  uint64_t Semicolon = 0;
  uint64_t Cr = 0;
  uint64_t Tab = 0;
};

#if defined(__SSE2__)

namespace Block_Scan_Detail {

inline uint64_t Mask_Of(__m128i Matches, size_t Part) {
  return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(Matches)))
         << (16 * Part);
}

}  // namespace Block_Scan_Detail

inline uint64_t Byte_Mask(const char* Block, char Byte) {
  const __m128i Wanted = _mm_set1_epi8(Byte);
  uint64_t Mask = 0;
  for (size_t Part = 0; Part < 4; ++Part) {
    __m128i Bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block + 16 * Part));
    Mask |= Block_Scan_Detail::Mask_Of(_mm_cmpeq_epi8(Bytes, Wanted), Part);
  }
  return Mask;
}

inline Block_Masks Scan_Block(const char* Block) {
  const __m128i Lf = _mm_set1_epi8('\n');
  const __m128i Semicolon = _mm_set1_epi8(';');
  const __m128i Cr = _mm_set1_epi8('\r');
  const __m128i Tab = _mm_set1_epi8('\t');
  Block_Masks Masks;
  for (size_t Part = 0; Part < 4; ++Part) {
    __m128i Bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(Block + 16 * Part));
    Masks.Lf |= Block_Scan_Detail::Mask_Of(_mm_cmpeq_epi8(Bytes, Lf), Part);
    Masks.Semicolon |=
        Block_Scan_Detail::Mask_Of(_mm_cmpeq_epi8(Bytes, Semicolon), Part);
    Masks.Cr |= Block_Scan_Detail::Mask_Of(_mm_cmpeq_epi8(Bytes, Cr), Part);
    Masks.Tab |= Block_Scan_Detail::Mask_Of(_mm_cmpeq_epi8(Bytes, Tab), Part);
  }
  return Masks;
}

#else

inline Block_Masks Scan_Block(const char* Block) {
  Block_Masks Masks;
  for (size_t Index = 0; Index < Block_Size; ++Index) {
    uint64_t Bit = uint64_t{1} << Index;
    char Byte = Block[Index];
    Masks.Lf |= Byte == '\n' ? Bit : 0;
    Masks.Semicolon |= Byte == ';' ? Bit : 0;
    Masks.Cr |= Byte == '\r' ? Bit : 0;
    Masks.Tab |= Byte == '\t' ? Bit : 0;
  }
  return Masks;
}

inline uint64_t Byte_Mask(const char* Block, char Byte) {
  uint64_t Mask = 0;
  for (size_t Index = 0; Index < Block_Size; ++Index) {
    Mask |= Block[Index] == Byte ? uint64_t{1} << Index : 0;
  }
  return Mask;
}

#endif

// Asks for the cache line at Address, which is read soon.
inline void Prefetch(const void* Address) {
#if defined(__GNUC__)
  __builtin_prefetch(Address);
#else
  (void)Address;
#endif
}

// The index of the lowest set bit of a mask that is not 0.
inline size_t Lowest_Bit(uint64_t Mask) {
#if defined(__GNUC__)
  return static_cast<size_t>(__builtin_ctzll(Mask));
#else
  size_t Index = 0;
  while ((Mask & 1) == 0) {
    Mask >>= 1;
    ++Index;
  }
  return Index;
#endif
}

// The bits below bit Count (Count at most 64).
inline uint64_t Bits_Below(size_t Count) {
  return Count >= Block_Size ? ~uint64_t{0} : (uint64_t{1} << Count) - 1;
}

#endif  // ROMFORGE_BLOCKSCAN_H_
