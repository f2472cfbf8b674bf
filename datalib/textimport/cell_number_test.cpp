/*
 * Tests the number readers of cell_number.h with fixed tables and a randomized comparison. The
 * fixed cases pin the longest-leading-number rule and what counts as no number (no leading digit,
 * or not finite). They also pin the CellStart split between plain numbers and numbers cut at a
 * comma, and the saturating integer reader. The randomized test checks that CellNumber, with its
 * quick path for short decimals, matches a reimplementation of the general grammar on 200,000
 * random cells.
 */
#include "textimport/cell_number.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "text/ascii.h"
#include "text/number.h"

namespace tessaronlib {
namespace {

// "1e-999" underflows to 0 and still counts, while "1e999" overflows and is refused. "2e" and "7."
// read as 2 and 7: an exponent or point without digits after it is not part of the prefix.
TEST(CellNumberTest, LongestLeadingNumberOfTheGrammar) {
  const struct {
    const char* cell;
    std::optional<double> number;
  } cases[] = {
      {"1.532", 1.532},
      {"  -0.25", -0.25},
      {"\t+.5", 0.5},
      {"12abc", 12.0},
      {"0x1A", 0.0},
      {"1,5", 1.0},
      {"1e5x", 1e5},
      {"2e", 2.0},
      {"7.", 7.0},
      {"1e-999", 0.0},
      {"n/a", {}},
      {"nan", {}},
      {"inf", {}},
      {"-inf", {}},
      {"1e999", {}},
      {"-1e999", {}},
      {".", {}},
      {"-", {}},
      {"+.e1", {}},
      {" ", {}},
      {"", {}},
      {"--1", {}},
      {"1 000", 1.0},
      {"\xC2\xB0"
       "5",
       {}},
  };
  for (const auto& c : cases) EXPECT_EQ(CellNumber(c.cell), c.number) << '"' << c.cell << '"';
}

// kCommaNumber needs whole digits before the comma, so ".5,5" stays kNumber. "1e2,5" also stays
// kNumber, because reading stops at 'e', where no points and digits lead on to the comma.
TEST(CellNumberTest, TellsANumberThatACommaCuts) {
  using enum CellStart;
  const struct {
    const char* cell;
    CellStart start;
    double number;  // when one
  } cases[] = {
      {"12,5", kCommaNumber, 12},
      {" -14,25", kCommaNumber, -14},
      {"1,234", kCommaNumber, 1},
      {"1.234,5", kCommaNumber, 1.234},
      {"1.234.567,89", kCommaNumber, 1.234},
      {"1234567890123456,5", kCommaNumber, 1234567890123456.0},  // the general way
      {"0,5 m", kCommaNumber, 0},
      {"12abc", kNumber, 12},
      {"12.5", kNumber, 12.5},
      {"12,", kNumber, 12},
      {"12, 5", kNumber, 12},
      {"12,x", kNumber, 12},
      {".5,5", kNumber, 0.5},
      {"1e2,5", kNumber, 100},
      {",5", kNoNumber, 0},
      {"x1,5", kNoNumber, 0},
      {"\"12,5\"", kNoNumber, 0},
  };
  for (const auto& c : cases) {
    // For kNoNumber only the returned CellStart is checked, not the value.
    double value = -1;
    EXPECT_EQ(ReadValueCell(c.cell, &value), c.start) << '"' << c.cell << '"';
    if (c.start != kNoNumber) {
      EXPECT_EQ(value, c.number) << '"' << c.cell << '"';
    }
  }
}

// Short plain decimals take a quicker way; every cell reads as the grammar's own reading
// (after blanks, the longest prefix, finite) gives.
TEST(CellNumberTest, EveryCellReadsAsTheGrammarSays) {
  const auto grammar = [](std::string_view cell) -> std::optional<double> {
    std::string_view s = text::TrimBlanks(cell);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    const bool starts =
        !s.empty() &&
        (std::isdigit(static_cast<unsigned char>(s[0])) ||
         (s.size() > 1 && s[0] == '.' && std::isdigit(static_cast<unsigned char>(s[1]))));
    if (!starts) return std::nullopt;
    const double v = text::ReadLeadingNumber(text::TrimBlanks(cell));
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  };
  // A fixed seed gives the same cells on every run.
  std::mt19937 random(7);
  // Digits repeat so that most cells are numeric, while points, signs, exponents, a blank, a
  // letter and a comma reach the edge cases. Lengths up to 21 pass the 15-digit quick path.
  const std::string alphabet = "0123456789012345678901234567890123456789..--+eE x,";
  for (int i = 0; i < 200'000; ++i) {
    std::string cell;
    for (int n = static_cast<int>(random() % 22); n > 0; --n)
      cell += alphabet[random() % alphabet.size()];
    ASSERT_EQ(CellNumber(cell), grammar(cell)) << '"' << cell << '"';
  }
}

// Reading stops at the first non-digit, so "1.9" is 1. A magnitude beyond 64 bits saturates at the
// largest int64, and its negative reads as minus that value, not the int64 minimum.
TEST(CellNumberTest, LeadingIntegerSaturates) {
  constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* cell;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"20070301", 20070301},
      {" -1230", -1230},
      {"+7", 7},
      {"1.9", 1},
      {"12abc", 12},
      {".5", {}},
      {"x1", {}},
      {"", {}},
      {"-", {}},
      {"99999999999999999999", kMost},
      {"-99999999999999999999", -kMost},
  };
  for (const auto& c : cases) EXPECT_EQ(CellInteger(c.cell), c.value) << '"' << c.cell << '"';
}

}  // namespace
}  // namespace tessaronlib
