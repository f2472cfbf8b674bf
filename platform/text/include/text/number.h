// The one number grammar of the system: '.' as decimal separator, no grouping, never the
// user's locale. Plain decimals only: optional sign, digits with an optional fraction, an
// optional exponent; no nan, inf or hex.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text {

// The whole text must be one number (no blanks).
std::optional<double> ParseDouble(std::string_view s);

// Reads a number from the start of `s` as command parameters do: leading blanks and a sign
// allowed, reading stops at the first character that does not fit; no number reads as 0.
double ReadLeadingNumber(std::string_view s);

// Fixed notation with exactly `decimals` digits after the point (0 to 30; none for 0).
// Non-finite values answer "nan", "inf" or "-inf".
std::string FormatFixed(double v, int decimals);

// The shortest text that reads back as the same double ("0.1", "1e+20", "-3").
std::string FormatShortest(double v);

}  // namespace text
