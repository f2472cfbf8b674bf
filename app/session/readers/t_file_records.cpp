/*
 * Splits T-file lines into tokens and reads numbers from the start of each token. Tokenize yields
 * views into the line; TokenReal and TokenInteger each read one token, and TokenInteger keeps its
 * result to 32 bits.
 */
#include "session/readers/t_file_records.h"

#include <charconv>
#include <limits>

#include "text/number.h"

namespace tessaron {

// The tokens point into `line`, so they are valid only while it lives. An empty line or one of
// delimiters only gives 0 tokens.
std::size_t Tokenize(std::string_view line, std::string_view delimiters,
                     std::vector<std::string_view>& tokens) {
  tokens.clear();
  std::size_t i = line.find_first_not_of(delimiters);
  while (i != std::string_view::npos) {
    const std::size_t end = line.find_first_of(delimiters, i);
    tokens.push_back(line.substr(i, end == std::string_view::npos ? end : end - i));
    if (end == std::string_view::npos) break;
    i = line.find_first_not_of(delimiters, end);
  }
  return tokens.size();
}

double TokenReal(std::string_view token) { return text::ReadLeadingNumber(token); }

// For example, "12ab" gives 12 and "x" gives 0, both true. "-2147483648" fits, while "2147483648"
// gives false.
bool TokenInteger(std::string_view token, std::int32_t* out) {
  // The leading blanks and the sign that the number grammar allows.
  std::size_t i = token.find_first_not_of(" \t\r\n");
  if (i == std::string_view::npos) {
    *out = 0;
    return true;
  }
  bool negative = false;
  if (token[i] == '+' || token[i] == '-') negative = token[i++] == '-';
  const std::size_t digits_end = token.find_first_not_of("0123456789", i);
  const std::string_view digits = token.substr(
      i, digits_end == std::string_view::npos ? std::string_view::npos : digits_end - i);
  if (digits.empty()) {
    *out = 0;
    return true;
  }
  std::uint64_t magnitude = 0;
  // Digit runs past 64 bits set an error code, which is refused below like any magnitude over the
  // limit.
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  // A negative number may reach 2^31, whose negation through int64 is exactly INT32_MIN.
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()};
  if (ec != std::errc() || magnitude > limit) return false;
  *out = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                  : static_cast<std::int32_t>(magnitude);
  return true;
}

}  // namespace tessaron
