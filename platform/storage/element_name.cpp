/*
 * Checks and orders storage element names by measuring UTF-8 text in UTF-16 units, the unit a
 * compound file's directory counts. The validity and fit checks both rest on that count. The
 * comparison orders names first by that count and then byte by byte with ASCII letters folded to
 * upper case.
 */
#include "element_name.h"

#include <cstddef>

namespace storage {
namespace {

constexpr std::size_t kMaxNameUnits = 31;

// The number of UTF-16 units of a UTF-8 text, or -1 when the text is not valid UTF-8.
long Utf16Length(std::string_view s) {
  long units = 0;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra;
    char32_t cp;
    if (c < 0x80) {
      extra = 0;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return -1;
    }
    // A sequence that would run past the end is invalid. For example, a lone two-byte lead byte at
    // the end gives i + 1 >= size.
    if (i + extra >= s.size()) return -1;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return -1;
      cp = (cp << 6) | (t & 0x3F);
    }
    // A code point below its length's minimum is an overlong encoding. Such code points, values
    // above 0x10FFFF and surrogate halves all make the text invalid.
    constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    // Code points above the Basic Multilingual Plane need a surrogate pair, so they count as two
    // units.
    units += cp >= 0x10000 ? 2 : 1;
    i += extra + 1;
  }
  return units;
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool FitsElementName(std::string_view name) {
  const long units = Utf16Length(name);
  return units >= 0 && static_cast<std::size_t>(units) <= kMaxNameUnits;
}

bool IsValidElementName(std::string_view name) {
  if (name.empty() || !FitsElementName(name)) return false;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass, since they belong to multi-byte UTF-8 characters that were
    // already validated.
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '!') return false;
  }
  return true;
}

int CompareElementNames(std::string_view a, std::string_view b) {
  const long la = Utf16Length(a), lb = Utf16Length(b);
  // Text that is not valid UTF-8 is measured in bytes instead, so names read from other programs
  // still sort.
  const long ka = la < 0 ? static_cast<long>(a.size()) : la;
  const long kb = lb < 0 ? static_cast<long>(b.size()) : lb;
  // Length decides first: "ab" against "B" gives 2 against 1, so "B" comes first despite letter
  // order.
  if (ka != kb) return ka < kb ? -1 : 1;
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(UpperAscii(a[i]));
    const auto y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // Reached when the shared prefix matches but the byte lengths differ.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

}  // namespace storage
