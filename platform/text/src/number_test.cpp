/*
 * These tests cover the number text functions. ParseDouble takes only a whole plain decimal, with
 * no blanks, hex, nan or inf. ReadLeadingNumber reads the longest number after leading blanks,
 * with 0 when there is none. FormatFixed gives exactly the decimals asked for. FormatShortest
 * gives text that reads back as the same double.
 */
#include "text/number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace text {
namespace {

// A magnitude beyond the largest double, as in "1e400", is refused. A magnitude below the
// smallest, as in "1e-400", reads as zero.
TEST(ParseDouble, AcceptsPlainDecimalsOnly) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"0", 0.0},
      {"42", 42.0},
      {"-42", -42.0},
      {"+3", 3.0},
      {"12.5", 12.5},
      {".5", 0.5},
      {"5.", 5.0},
      {"-0.25", -0.25},
      {"1e3", 1000.0},
      {"1E-2", 0.01},
      {"2.5e+2", 250.0},
      {"007", 7.0},
      {"1e-400", 0.0},
      {"", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1,5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"e5", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"0x10", std::nullopt},
      {"1e400", std::nullopt},
      {"-1e400", std::nullopt},
      {"1_000", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDouble(c.text), c.value);
  }
  // The underflow to zero keeps its sign.
  EXPECT_TRUE(std::signbit(*ParseDouble("-1e-400")));
}

// The largest double and the smallest subnormal must read back bit for bit.
TEST(ParseDouble, ReadsTheNearestDouble) {
  EXPECT_EQ(*ParseDouble("0.1"), 0.1);
  EXPECT_EQ(*ParseDouble("1.7976931348623157e308"), std::numeric_limits<double>::max());
  EXPECT_EQ(*ParseDouble("4.9406564584124654e-324"), std::numeric_limits<double>::denorm_min());
}

// An exponent with no digits stops before the 'e', so "1e" reads 1. A sign must touch its digits,
// so "- 5" reads 0. "0x1A" reads only its leading "0", and a comma is no decimal point, so "1,5"
// reads 1.
TEST(ReadLeadingNumber, ReadsAsCommandParametersDo) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"  -12.5abc", -12.5}, {"abc", 0.0},  {"+3", 3.0},  {"1e3x", 1000.0},
      {".5", 0.5},           {"", 0.0},     {"-", 0.0},   {"\t\n 7", 7.0},
      {"1e", 1.0},           {"2e+x", 2.0}, {"3.x", 3.0}, {"1,5", 1.0},
      {"- 5", 0.0},          {"0x1A", 0.0}, {"nan", 0.0}, {"inf", 0.0},
      {"12 34", 12.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadLeadingNumber(c.text), c.value);
  }
  // Unlike ParseDouble, an overflow here reads as the infinity of its sign instead of failing.
  EXPECT_EQ(ReadLeadingNumber("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(ReadLeadingNumber("-1e999"), -std::numeric_limits<double>::infinity());
}

TEST(FormatFixed, GivesExactlyTheDecimalsAsked) {
  // Rounding works on the exact binary value. 2.5 rounds to even ("2"), 0.125 gives "0.12", and
  // -1.005 is stored just below 1.005 in magnitude, so it gives "-1.0". A negative decimals count
  // is taken as 0, and a negative value that shows as zero loses its minus sign.
  const struct {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {3.14159, 2, "3.14"},
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {-1.005, 1, "-1.0"},
      {1e20, 1, "100000000000000000000.0"},
      {0.125, 2, "0.12"},
      {-0.001, 2, "0.00"},
      {-0.0, 0, "0"},
      {7, 3, "7.000"},
      {1.0 / 3, 30, "0.333333333333333314829616256247"},
      {1.5, -1, "2"},
      {std::numeric_limits<double>::quiet_NaN(), 2, "nan"},
      {std::numeric_limits<double>::infinity(), 2, "inf"},
      {-std::numeric_limits<double>::infinity(), 2, "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text);
  }
  // The largest double at 30 decimals has 309 integer digits, a point and 30 decimals, which is
  // 340 characters in all.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max(), 30).size(), 309u + 1 + 30);
}

TEST(FormatShortest, ReadsBackTheSameDouble) {
  // Large and small magnitudes come out in exponent form, as in "1e+20" and "1.5e-07".
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {1e20, "1e+20"},
      {-3, "-3"},
      {0, "0"},
      {123456, "123456"},
      {1.5e-7, "1.5e-07"},
      {39288.5, "39288.5"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FormatShortest(c.value), c.text);
  }
  // The round trip is checked on inexact sums, a subnormal and the negative smallest normal.
  for (double v : {0.1 + 0.2, 1.0 / 3, 6.02214076e23, -2.2250738585072014e-308, 5e-324}) {
    EXPECT_EQ(*ParseDouble(FormatShortest(v)), v) << FormatShortest(v);
  }
}

}  // namespace
}  // namespace text
