/*
 * Turns Variant values into the text used for entries and back, names the value types a file can
 * carry, and checks UTF-8. ValueTypeName and ValueTypeFromName cover the same nine types, which
 * are also the cases that ParseValueText accepts. ValueText writes the spellings that
 * ParseValueText reads for each type: decimal integers, "true"/"false", words for NaN and the
 * infinities, and empty text for the empty and null types.
 */
#include "collection/collection_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "text/number.h"

namespace base {
namespace {

// Fixed words for NaN and the infinities, the same ones ParseDoubleText matches, so these values
// read back as they were.
std::string DoubleText(double d) {
  if (std::isnan(d)) return "nan";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  return text::FormatShortest(d);
}

std::optional<double> ParseDoubleText(std::string_view s) {
  if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (s == "inf") return std::numeric_limits<double>::infinity();
  if (s == "-inf") return -std::numeric_limits<double>::infinity();
  return text::ParseDouble(s);
}

// Parses into long long and then range-checks for T; "40000" parses but exceeds SHORT's 32767, and
// "-1" is below BYTE's 0, so both give nullopt, and "12x" fails because the whole text must be
// consumed.
template <class T>
std::optional<T> ParseInteger(std::string_view s) {
  long long v = 0;
  if (s.empty()) return std::nullopt;
  const char* first = s.data();
  // A leading '+' is refused, so each integer has one spelling.
  if (*first == '+') return std::nullopt;
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) return std::nullopt;
  return static_cast<T>(v);
}

}  // namespace

std::optional<std::string_view> ValueTypeName(VARTYPE vt) {
  switch (vt) {
    case VT_BSTR:
      return "string";
    case VT_I2:
      return "i2";
    case VT_I4:
      return "i4";
    case VT_UI1:
      return "ui1";
    case VT_R8:
      return "r8";
    case VT_DATE:
      return "date";
    case VT_BOOL:
      return "bool";
    case VT_EMPTY:
      return "empty";
    case VT_NULL:
      return "null";
    default:
      return std::nullopt;
  }
}

// Compares against ValueTypeName's exact spellings, so names are case-sensitive: "I4" is refused
// while "i4" gives VT_I4.
std::optional<VARTYPE> ValueTypeFromName(std::string_view name) {
  for (VARTYPE vt : {VT_BSTR, VT_I2, VT_I4, VT_UI1, VT_R8, VT_DATE, VT_BOOL, VT_EMPTY, VT_NULL}) {
    if (ValueTypeName(vt) == name) return vt;
  }
  return std::nullopt;
}

std::string ValueText(const Variant& v) {
  switch (v.vt()) {
    case VT_BSTR:
      return v.bstrVal();
    case VT_I2:
      return std::to_string(v.iVal());
    case VT_I4:
      return std::to_string(v.lVal());
    case VT_UI1:
      return std::to_string(v.bVal());
    case VT_R8:
      return DoubleText(v.dblVal());
    case VT_DATE:
      return DoubleText(v.date());
    case VT_BOOL:
      return v.boolVal() != VARIANT_FALSE ? "true" : "false";
    // VT_EMPTY and VT_NULL come out as empty text, which is the only text ParseValueText takes for
    // those two types.
    default:
      return {};
  }
}

std::optional<Variant> ParseValueText(VARTYPE vt, std::string_view text) {
  switch (vt) {
    case VT_BSTR:
      return Variant(std::string(text));
    case VT_I2:
      if (auto v = ParseInteger<SHORT>(text)) return Variant::I2(*v);
      return std::nullopt;
    case VT_I4:
      if (auto v = ParseInteger<LONG>(text)) return Variant::I4(*v);
      return std::nullopt;
    case VT_UI1:
      if (auto v = ParseInteger<BYTE>(text)) return Variant::UI1(*v);
      return std::nullopt;
    case VT_R8:
      if (auto v = ParseDoubleText(text)) return Variant::R8(*v);
      return std::nullopt;
    case VT_DATE:
      if (auto v = ParseDoubleText(text)) return Variant::Date(*v);
      return std::nullopt;
    case VT_BOOL:
      // Reads "-1" and "1" as true and "0" as false as well, while ValueText writes only "true"
      // and "false".
      if (text == "true" || text == "-1" || text == "1") return Variant::Bool(true);
      if (text == "false" || text == "0") return Variant::Bool(false);
      return std::nullopt;
    case VT_EMPTY:
      if (text.empty()) return Variant();
      return std::nullopt;
    case VT_NULL:
      if (text.empty()) return Variant::Null();
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    // Runs of ASCII, most of any text, are taken eight bytes at a time.
    if (n - i >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, s.data() + i, 8);
      // A word with no high bit set holds eight ASCII bytes; memcpy reads it without any need for
      // alignment.
      if ((word & 0x8080808080808080ull) == 0) {
        i += 8;
        continue;
      }
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int extra = 0;
    std::uint32_t cp = 0;
    // Lead bytes C0 and C1 are excluded because they could only give an overlong two-byte form.
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // Fails when fewer than extra bytes follow the lead; a three-byte lead with one byte left
    // gives n - i = 2, which is <= 2.
    if (n - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Refuses overlong three- and four-byte forms, code points above 0x10FFFF and surrogates; E0
    // 80 80 decodes to 0, below 0x800, and so fails.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace base
