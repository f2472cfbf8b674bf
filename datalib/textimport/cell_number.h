// The one number rule of imported cells, for the row check, the sort and the values alike:
// after blanks, the longest prefix in the system's number grammar ('.' as the decimal point,
// never the user's locale). "12abc" is 12, "0x1A" is 0 and "1,5" is 1; "n/a", "nan", "inf"
// and "1e999" are no number. The row check also tells a number cut at a comma ("1,5"), which
// refuses a table rather than reading 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace tessaronlib {

// How a cell starts.
enum class CellStart {
  kNoNumber,
  kNumber,
  // A number whose whole digits (and any groups of digits after points) a comma and a digit
  // follow: "12,5", "1,234", "1.234,5", written with a decimal comma or with commas between
  // thousands. The number read (12, 1, 1.234) is not what the cell means.
  kCommaNumber,
};

namespace detail {
// ReadCellNumber for the cells its short form leaves: the grammar's own reading.
bool ReadGeneralNumber(std::string_view cell, double* value);

// Whether points and digits from `p` on lead to a comma and a digit.
inline bool CommaAndDigitFollow(const char* p, const char* end) {
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  while (p < end && (*p == '.' || digit(*p))) ++p;
  return end - p >= 2 && p[0] == ',' && digit(p[1]);
}
}  // namespace detail

// ReadCellNumber, telling also a number cut at a comma (CellStart::kCommaNumber, with the
// number before the comma in *value).
inline CellStart ReadValueCell(std::string_view cell, double* value) {
  // Most cells are short plain decimals ("1.532"): at most 15 digits, which a double holds
  // exactly, divided by an exact power of ten is the correctly rounded value the grammar's
  // conversion gives too. Anything else (an exponent, more digits) takes the general way.
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* p = cell.data();
  const char* const end = p + cell.size();
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  while (p < end && *p <= ' ' && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  const bool minus = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  // The digits, wrapping harmlessly past 19 of them: more than 15 go the general way.
  std::uint64_t mantissa = 0;
  const char* const first = p;
  for (; p < end && digit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  const std::ptrdiff_t whole = p - first;
  std::ptrdiff_t digits = whole, fraction = 0;
  if (p < end && *p == '.') {
    const char* const point = ++p;
    for (; p < end && digit(*p); ++p) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
    fraction = p - point;
    digits += fraction;
  }
  // Most cells end with their number: the comma is looked for only where more follows.
  const CellStart number = whole > 0 && p < end && detail::CommaAndDigitFollow(p, end)
                               ? CellStart::kCommaNumber
                               : CellStart::kNumber;
  if (digits > 0 && digits <= 15 && !(p < end && (*p == 'e' || *p == 'E'))) {
    const double v = static_cast<double>(mantissa) / kPow10[fraction];
    *value = minus ? -v : v;
    return number;
  }
  return detail::ReadGeneralNumber(cell, value) ? number : CellStart::kNoNumber;
}

// Whether `cell` starts with a number, with the number in *value; false when it starts with
// none or with one beyond the range of a double. Inline: a table converts every cell.
inline bool ReadCellNumber(std::string_view cell, double* value) {
  return ReadValueCell(cell, value) != CellStart::kNoNumber;
}

// As ReadCellNumber: the number, or nullopt.
inline std::optional<double> CellNumber(std::string_view cell) {
  double v;
  return ReadCellNumber(cell, &v) ? std::optional<double>(v) : std::nullopt;
}

// Whether `cell` starts with an integer (after blanks, an optional sign and decimal digits),
// with it in *value; a magnitude beyond 64 bits reads as the largest of its sign.
inline bool ReadCellInteger(std::string_view cell, std::int64_t* value) {
  const char* p = cell.data();
  const char* const end = p + cell.size();
  const auto digit = [](char c) { return static_cast<unsigned>(c - '0') < 10; };
  while (p < end && *p <= ' ' && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  if (p == end || !digit(*p)) return false;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  std::int64_t v = 0;
  for (; p < end && digit(*p); ++p) {
    const int d = *p - '0';
    // Only near the largest value can another digit overflow.
    v = v < (kMost - 9) / 10 || v <= (kMost - d) / 10 ? v * 10 + d : kMost;
  }
  *value = negative ? -v : v;
  return true;
}

// As ReadCellInteger: the integer, or nullopt.
inline std::optional<std::int64_t> CellInteger(std::string_view cell) {
  std::int64_t v;
  return ReadCellInteger(cell, &v) ? std::optional<std::int64_t>(v) : std::nullopt;
}

}  // namespace tessaronlib
