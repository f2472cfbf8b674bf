#include "textimport/cell_number.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace tessaronlib {
namespace {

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
