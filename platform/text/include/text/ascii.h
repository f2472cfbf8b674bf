// ASCII-only case handling: names compare ignoring the case of ASCII letters alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace text {

// Inline: names are compared in every lookup of the registry, the collections and the pages.
inline char ToLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string ToLowerAscii(std::string_view s);
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}
// Hash and equality of names with ASCII case ignored, for unordered containers keyed by names
// that are looked up by a string_view without copying or lower-casing it.
struct IgnoreCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept {
    std::size_t h = 14695981039346656037ull;  // FNV-1a over the lower-cased bytes
    for (const char c : s) {
      h ^= static_cast<unsigned char>(ToLowerAscii(c));
      h *= 1099511628211ull;
    }
    return h;
  }
};
struct IgnoreCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    return EqualsIgnoreCase(a, b);
  }
};
// Negative, zero or positive, as a < b, a == b, a > b after folding ASCII letters.
int CompareIgnoreCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view s);  // spaces and tabs, CR and LF

}  // namespace text
