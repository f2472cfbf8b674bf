#include "textimport/cell_number.h"

#include <cmath>
#include <limits>

#include "text/ascii.h"
#include "text/number.h"

namespace tessaronlib {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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

}  // namespace tessaronlib
