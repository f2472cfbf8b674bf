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

std::optional<double> CellNumber(std::string_view cell) {
  bool negative;
  const std::string_view body = AfterSign(cell, &negative);
  // A number of the grammar starts with a digit, or with a point and a digit.
  const bool starts = !body.empty() &&
                      (IsDigit(body[0]) || (body[0] == '.' && body.size() > 1 && IsDigit(body[1])));
  if (!starts) return std::nullopt;
  const double v = text::ReadLeadingNumber(text::TrimBlanks(cell));
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<std::int64_t> CellInteger(std::string_view cell) {
  bool negative;
  const std::string_view body = AfterSign(cell, &negative);
  if (body.empty() || !IsDigit(body[0])) return std::nullopt;
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  std::int64_t v = 0;
  for (std::size_t i = 0; i < body.size() && IsDigit(body[i]); ++i) {
    const int d = body[i] - '0';
    v = v > (kMost - d) / 10 ? kMost : v * 10 + d;
  }
  return negative ? -v : v;
}

}  // namespace tessaronlib
