// Pieces of KesLib's binary tree form, for tests that write a tree by hand.
#pragma once

#include <cstdint>
#include <string>

namespace testenv::tree_bytes {

// Little-endian unsigned integers.
inline std::string U32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}
inline std::string U16(std::uint16_t v) {
  return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// A text: its length with the terminating zero, the bytes, the zero.
inline std::string Str(const std::string& text) { return U32(text.size() + 1) + text + '\0'; }
// A named value item of variant type `vt` holding `text`.
inline std::string Value(const std::string& name, std::uint16_t vt, const std::string& text) {
  return Str(name) + '\0' + U16(vt) + Str(text);
}
// A named child item holding `tree` (a count followed by its items).
inline std::string Child(const std::string& name, const std::string& tree) {
  return Str(name) + '\x01' + tree + U16(0) + Str("");
}

}  // namespace testenv::tree_bytes
