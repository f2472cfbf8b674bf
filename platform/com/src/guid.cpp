/*
 * Converts a GUID to its braced upper-case text form, and to and from the sixteen-byte layout
 * whose first three fields are little-endian.
 */
#include "com/guid.h"

namespace {
char Hex(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }
void Put(std::string& s, std::uint64_t v, int digits) {
  // Writes the most significant digit first: Data2 0x4455 with 4 digits gives "4455".
  for (int i = digits - 1; i >= 0; --i) s.push_back(Hex(static_cast<unsigned>(v >> (4 * i))));
}
}  // namespace

std::string GuidToString(const GUID& g) {
  std::string s;
  // 32 hex digits, four dashes and two braces make 38 characters.
  s.reserve(38);
  s.push_back('{');
  Put(s, g.Data1, 8);
  s.push_back('-');
  Put(s, g.Data2, 4);
  s.push_back('-');
  Put(s, g.Data3, 4);
  s.push_back('-');
  Put(s, g.Data4[0], 2);
  Put(s, g.Data4[1], 2);
  s.push_back('-');
  for (int i = 2; i < 8; ++i) Put(s, g.Data4[i], 2);
  s.push_back('}');
  return s;
}

// Data1, Data2 and Data3 are stored low byte first; Data4's eight bytes are copied in order.
std::array<std::uint8_t, 16> GuidToBytes(const GUID& g) {
  std::array<std::uint8_t, 16> b{};
  for (int i = 0; i < 4; ++i) b[i] = static_cast<std::uint8_t>(g.Data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) b[4 + i] = static_cast<std::uint8_t>(g.Data2 >> (8 * i));
  for (int i = 0; i < 2; ++i) b[6 + i] = static_cast<std::uint8_t>(g.Data3 >> (8 * i));
  for (int i = 0; i < 8; ++i) b[8 + i] = g.Data4[i];
  return b;
}

// Reads 16 bytes from b, the inverse of GuidToBytes.
GUID GuidFromBytes(const std::uint8_t* b) {
  GUID g;
  g.Data1 = std::uint32_t{b[0]} | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) |
            (std::uint32_t{b[3]} << 24);
  g.Data2 = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
  g.Data3 = static_cast<std::uint16_t>(b[6] | (b[7] << 8));
  for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
  return g;
}
