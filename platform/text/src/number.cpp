#include "text/number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace text {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The length of the longest prefix of `s` that is a number of the grammar
// [+-]? (digits ('.' digits?)? | '.' digits) ([eE] [+-]? digits)?, or 0 when there is none.
std::size_t ScanNumber(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < n && IsDigit(s[i])) ++i, ++int_digits;
  if (i < n && s[i] == '.') {
    std::size_t j = i + 1;
    while (j < n && IsDigit(s[j])) ++j, ++frac_digits;
    if (int_digits == 0 && frac_digits == 0) return 0;  // a lone "." is no number
    i = j;
  } else if (int_digits == 0) {
    return 0;
  }
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < n && IsDigit(s[j])) ++j, ++exp_digits;
    if (exp_digits > 0) i = j;  // "1e" or "1e+" stop before the 'e'
  }
  return i;
}

// Converts a text that ScanNumber accepted whole. Answers nullopt when the magnitude is
// beyond the largest double; a magnitude below the smallest reads as zero of its sign.
std::optional<double> Convert(std::string_view s) {
  bool negative = false;
  std::string_view body = s;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  double v = 0.0;
  const auto [ptr, ec] =
      std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (ec == std::errc() && ptr == body.data() + body.size() && std::isfinite(v))
    return negative ? -v : v;
  if (ec != std::errc() && ec != std::errc::result_out_of_range) return std::nullopt;
  if (ec == std::errc() && ptr != body.data() + body.size()) return std::nullopt;

  // Out of range: find the decimal magnitude to tell overflow from underflow.
  long long point = 0;          // digits before the point
  long long leading_zeros = 0;  // zeros before the first significant digit
  bool seen_significant = false, in_fraction = false;
  std::size_t i = 0;
  for (; i < body.size() && body[i] != 'e' && body[i] != 'E'; ++i) {
    const char c = body[i];
    if (c == '.') {
      in_fraction = true;
      continue;
    }
    if (!in_fraction) ++point;
    if (!seen_significant) {
      if (c == '0') {
        ++leading_zeros;
      } else {
        seen_significant = true;
      }
    }
  }
  if (!seen_significant) return negative ? -0.0 : 0.0;
  long long exponent = 0;
  if (i < body.size()) {
    ++i;
    bool exp_negative = false;
    if (body[i] == '+' || body[i] == '-') exp_negative = body[i++] == '-';
    for (; i < body.size(); ++i) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (body[i] - '0');
    }
    if (exp_negative) exponent = -exponent;
  }
  const long long magnitude = point - leading_zeros + exponent;
  if (magnitude > 0) return std::nullopt;
  return negative ? -0.0 : 0.0;
}

}  // namespace

std::optional<double> ParseDouble(std::string_view s) {
  if (s.empty() || ScanNumber(s) != s.size()) return std::nullopt;
  return Convert(s);
}

double ReadLeadingNumber(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  s.remove_prefix(b);
  const std::size_t n = ScanNumber(s);
  if (n == 0) return 0.0;
  const std::string_view number = s.substr(0, n);
  if (const auto v = Convert(number)) return *v;
  // Beyond the range of a double: the infinity of its sign.
  return number.front() == '-' ? -std::numeric_limits<double>::infinity()
                               : std::numeric_limits<double>::infinity();
}

namespace {
std::string NonFinite(double v) {
  if (std::isnan(v)) return "nan";
  return v < 0 ? "-inf" : "inf";
}
}  // namespace

std::string FormatFixed(double v, int decimals) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (decimals < 0) decimals = 0;
  if (decimals > 30) decimals = 30;
  char buf[400];  // 309 integer digits, a sign, a point and 30 decimals at most
  const auto [ptr, ec] =
      std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return NonFinite(v);
  std::string r(buf, ptr);
  // A value that shows as zero shows without a sign ("-0.00" would only confuse).
  if (!r.empty() && r.front() == '-' && r.find_first_not_of("-0.") == std::string::npos)
    r.erase(0, 1);
  return r;
}

std::string FormatShortest(double v) {
  if (!std::isfinite(v)) return NonFinite(v);
  char buf[64];
  const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, v);
  if (ec != std::errc()) return NonFinite(v);
  return std::string(buf, ptr);
}

}  // namespace text
