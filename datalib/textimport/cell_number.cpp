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

}  // namespace

namespace detail {

bool ReadGeneralNumber(std::string_view cell, double* value) {
  bool negative;
  const std::string_view body = AfterSign(cell, &negative);
  // A number of the grammar starts with a digit, or with a point and a digit.
  const bool starts = !body.empty() &&
                      (IsDigit(body[0]) || (body[0] == '.' && body.size() > 1 && IsDigit(body[1])));
  if (!starts) return false;
  *value = text::ReadLeadingNumber(text::TrimBlanks(cell));
  return std::isfinite(*value);
}

}  // namespace detail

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
