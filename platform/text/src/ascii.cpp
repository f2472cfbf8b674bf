/*
 * Out-of-line helpers for ASCII case folding, ordering and trimming. Non-ASCII bytes pass through
 * unchanged.
 */
#include "text/ascii.h"

#include <algorithm>

namespace text {

std::string ToLowerAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToLowerAscii(c);
  return r;
}

// The names are folded and compared byte by byte. When one is a prefix of the other, the shorter
// one sorts first: "ab" against "abc" gives -1.
int CompareIgnoreCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Compare as unsigned bytes so that the order does not depend on char's signedness.
    const auto x = static_cast<unsigned char>(ToLowerAscii(a[i]));
    const auto y = static_cast<unsigned char>(ToLowerAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Only space, tab, CR and LF count as blanks, so "\va" stays whole. The result views into `s` and
// lives only as long as it. An all-blank input gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace text
