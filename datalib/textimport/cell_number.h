// The one number rule of imported cells, for the row check, the sort and the values alike:
// after blanks, the longest prefix in the system's number grammar ('.' as the decimal point,
// never the user's locale). "12abc" is 12, "0x1A" is 0 and "1,5" is 1; "n/a", "nan", "inf"
// and "1e999" are no number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessaronlib {

namespace detail {
// ReadCellNumber for the cells its short form leaves: the grammar's own reading.
bool ReadGeneralNumber(std::string_view cell, double* value);
}  // namespace detail

// Whether `cell` starts with a number, with the number in *value; false when it starts with
// none or with one beyond the range of a double. Inline: a table converts every cell.
inline bool ReadCellNumber(std::string_view cell, double* value) {
  // Most cells are short plain decimals ("1.532"): at most 15 digits, which a double holds
  // exactly, divided by an exact power of ten is the correctly rounded value the grammar's
  // conversion gives too. Anything else (an exponent, more digits) takes the general way.
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::size_t i = 0;
  const std::size_t n = cell.size();
  while (i < n && (cell[i] == ' ' || cell[i] == '\t' || cell[i] == '\r' || cell[i] == '\n')) ++i;
  const bool minus = i < n && cell[i] == '-';
  if (i < n && (cell[i] == '-' || cell[i] == '+')) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0, fraction = -1;  // fraction: digits after the point, -1 before it
  for (; i < n && digits <= 15; ++i) {
    const char c = cell[i];
    if (digit(c)) {
      mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
      ++digits;
      if (fraction >= 0) ++fraction;
    } else if (c == '.' && fraction < 0) {
      fraction = 0;
    } else {
      break;
    }
  }
  const bool plain = digits > 0 && digits <= 15 &&
                     !(i < n && (digit(cell[i]) || cell[i] == 'e' || cell[i] == 'E'));
  if (plain) {
    const double v = static_cast<double>(mantissa) / kPow10[fraction > 0 ? fraction : 0];
    *value = minus ? -v : v;
    return true;
  }
  return detail::ReadGeneralNumber(cell, value);
}

// As ReadCellNumber: the number, or nullopt.
inline std::optional<double> CellNumber(std::string_view cell) {
  double v;
  return ReadCellNumber(cell, &v) ? std::optional<double>(v) : std::nullopt;
}

// Whether `cell` starts with an integer (after blanks, an optional sign and decimal digits),
// with it in *value; a magnitude beyond 64 bits reads as the largest of its sign.
bool ReadCellInteger(std::string_view cell, std::int64_t* value);

// As ReadCellInteger: the integer, or nullopt.
inline std::optional<std::int64_t> CellInteger(std::string_view cell) {
  std::int64_t v;
  return ReadCellInteger(cell, &v) ? std::optional<std::int64_t>(v) : std::nullopt;
}

}  // namespace tessaronlib
