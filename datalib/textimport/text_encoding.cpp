#include "textimport/text_encoding.h"

#include <array>
#include <cstring>

namespace tessaronlib {
namespace {

// The characters of bytes 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The length of the well-formed UTF-8 sequence at the start of `s` (which starts with a
// byte of 0x80 or more) with its code point, or 0 when it is not one.
std::size_t DecodeMultibyte(std::string_view s, char32_t* cp) {
  const auto c = static_cast<unsigned char>(s[0]);
  std::size_t extra;
  char32_t v;
  if (c >= 0xC2 && c <= 0xDF) {
    extra = 1, v = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    extra = 2, v = c & 0x0F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    extra = 3, v = c & 0x07;
  } else {
    return 0;
  }
  if (s.size() <= extra) return 0;
  for (std::size_t k = 1; k <= extra; ++k) {
    const auto cc = static_cast<unsigned char>(s[k]);
    if ((cc & 0xC0) != 0x80) return 0;
    v = (v << 6) | (cc & 0x3F);
  }
  if ((extra == 2 && v < 0x800) || (extra == 3 && (v < 0x10000 || v > 0x10FFFF)) ||
      (v >= 0xD800 && v <= 0xDFFF)) {
    return 0;
  }
  *cp = v;
  return extra + 1;
}

void AppendUtf8(char32_t cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // Eight ASCII bytes at a time: most files are ASCII throughout.
    while (n - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      if (word & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i == n) break;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    const std::size_t len = DecodeMultibyte(s.substr(i), &cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

char32_t Cp1252Character(unsigned char b) {
  return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b;
}

void AppendCp1252AsUtf8(std::string_view s, std::string* out) {
  out->reserve(out->size() + s.size());
  for (const char c : s) AppendUtf8(Cp1252Character(static_cast<unsigned char>(c)), out);
}

char32_t FirstCharacter(std::string_view s, bool utf8) {
  const auto first = static_cast<unsigned char>(s.front());
  if (!utf8) return Cp1252Character(first);
  if (first < 0x80) return first;
  char32_t cp;
  return DecodeMultibyte(s, &cp) ? cp : U'\uFFFD';
}

}  // namespace tessaronlib
