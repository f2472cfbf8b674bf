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
// Negative, zero or positive, as a < b, a == b, a > b after folding ASCII letters.
int CompareIgnoreCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view s);  // spaces and tabs, CR and LF

}  // namespace text
