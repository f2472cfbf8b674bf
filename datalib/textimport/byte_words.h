// Scanning bytes eight at a time: a 64-bit word of text, and which of its bytes are zero or
// equal to a given byte; and sixteen at a time, in a vector of the machine's own.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace tessaronlib::words {

static_assert(std::endian::native == std::endian::little, "byte positions from bit positions");

inline constexpr std::uint64_t kEveryByte = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

inline std::uint64_t Load(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// 0x80 in exactly the bytes of `w` that are zero.
inline std::uint64_t ZeroBytes(std::uint64_t w) {
  constexpr std::uint64_t kLow7 = ~kHighBits;
  return ~(((w & kLow7) + kLow7) | w | kLow7);
}

// 0x80 in exactly the bytes of `w` that equal `b`.
inline std::uint64_t BytesEqual(std::uint64_t w, unsigned char b) {
  return ZeroBytes(w ^ (kEveryByte * b));
}

// The position (0 to 7) of the first byte a mask from ZeroBytes marks; the mask is not 0.
inline int FirstMarked(std::uint64_t mask) { return std::countr_zero(mask) / 8; }

// Sixteen bytes of text as a vector, which the compiler keeps in the machine's vector
// registers (SSE2, NEON). Comparing it with a byte gives Lanes: 0xFF where equal, else 0.
using Block = unsigned char __attribute__((vector_size(16)));
using Lanes = decltype(Block{} == 0);

inline Block LoadBlock(const char* p) {
  Block b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

// 0x80 in the bytes that `lanes` sets, as ZeroBytes marks them: lanes 0 to 7 in half[0],
// 8 to 15 in half[1].
inline void MarkedHalves(Lanes lanes, std::uint64_t half[2]) {
  std::memcpy(half, &lanes, 16);
  half[0] &= kHighBits;
  half[1] &= kHighBits;
}

}  // namespace tessaronlib::words
