#include "textimport/cell_number.h"

#include <cmath>
#include <limits>

#include "text/ascii.h"
#include "text/number.h"

namespace tessaronlib {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The text after leading blanks and a sign; `negative` tells the sign.
std::string_view AfterSign(std::string_view cell, bool* negative) {
  std::string_view s = text::TrimBlanks(cell);
  *negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) s.remove_prefix(1);
  return s;
}

// The grammar's own reading, for every cell.
bool GeneralNumber(std::string_view cell, double* value) {
  bool negative;
  const std::string_view body = AfterSign(cell, &negative);
  // A number of the grammar starts with a digit, or with a point and a digit.
  const bool starts = !body.empty() &&
                      (IsDigit(body[0]) || (body[0] == '.' && body.size() > 1 && IsDigit(body[1])));
  if (!starts) return false;
  *value = text::ReadLeadingNumber(text::TrimBlanks(cell));
  return std::isfinite(*value);
}

}  // namespace

bool ReadCellNumber(std::string_view cell, double* value) {
  // Most cells are short plain decimals ("1.532"): at most 15 digits, which a double holds
  // exactly, divided by an exact power of ten is the correctly rounded value the grammar's
  // conversion gives too. Anything else (an exponent, more digits) takes the general way.
  static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0;
  const std::size_t n = cell.size();
  while (i < n && IsBlank(cell[i])) ++i;
  const bool minus = i < n && cell[i] == '-';
  if (i < n && (cell[i] == '-' || cell[i] == '+')) ++i;
  std::uint64_t mantissa = 0;
  int digits = 0, fraction = -1;  // fraction: digits after the point, -1 before it
  for (; i < n && digits <= 15; ++i) {
    const char c = cell[i];
    if (IsDigit(c)) {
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
                     !(i < n && (IsDigit(cell[i]) || cell[i] == 'e' || cell[i] == 'E'));
  if (plain) {
    const double v = static_cast<double>(mantissa) / kPow10[fraction > 0 ? fraction : 0];
    *value = minus ? -v : v;
    return true;
  }
  return GeneralNumber(cell, value);
}

bool ReadCellInteger(std::string_view cell, std::int64_t* value) {
  std::size_t i = 0;
  const std::size_t n = cell.size();
  while (i < n && IsBlank(cell[i])) ++i;
  const bool negative = i < n && cell[i] == '-';
  if (i < n && (cell[i] == '-' || cell[i] == '+')) ++i;
  if (i == n || !IsDigit(cell[i])) return false;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  std::int64_t v = 0;
  for (; i < n && IsDigit(cell[i]); ++i) {
    const int d = cell[i] - '0';
    // Only near the largest value can another digit overflow.
    v = v < (kMost - 9) / 10 || v <= (kMost - d) / 10 ? v * 10 + d : kMost;
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace tessaronlib
