/*
 * Checks the plain-number column rules. TransformValues is compared with polynomials worked out by
 * hand, and MatchingRuns is run over one column that holds a NaN, once for each kind of screening
 * rule.
 */
#include "analysisdata/source_rules.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace tessaronlib {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TransformValuesTest, QuadraticOfEachValue) {
  std::vector<double> v = {-2.0, 0.0, 3.0};
  // The braces follow the field order quadratic, slope, offset, so {1, 0, 0} squares each value in
  // place: −2 becomes 4 and 3 becomes 9.
  TransformValues(v, {1.0, 0.0, 0.0});
  EXPECT_EQ(v, (std::vector<double>{4.0, 0.0, 9.0}));
  // This applies to the squared values: 2·4 + 0.5 = 8.5, 2·0 + 0.5 = 0.5 and 2·9 + 0.5 = 18.5.
  TransformValues(v, {0.0, 2.0, 0.5});
  EXPECT_EQ(v, (std::vector<double>{8.5, 0.5, 18.5}));
}

TEST(MatchingRunsTest, RulesMatchTheirBoundsAndRunsJoinNeighbours) {
  // The NaN at row 5 matches no rule, so it always breaks a run. With "greater than 1.5", rows 3–4
  // hold one run and row 6 starts another.
  const std::vector<double> v = {-1.0, 0.0, 1.0, 1.5, 2.0, kNaN, 3.0};
  struct Case {
    const char* what;
    ScreenRule rule;
    std::vector<RowRun> runs;
  };
  // Each rule lists lower_than, greater_than and between in field order. A Range with lower above
  // upper matches nothing.
  const Case cases[] = {
      {"greater than, bound included", {std::nullopt, 1.5, std::nullopt}, {{3, 2}, {6, 1}}},
      {"lower than, bound included", {0.0, std::nullopt, std::nullopt}, {{0, 2}}},
      {"either side", {0.0, 2.0, std::nullopt}, {{0, 2}, {4, 1}, {6, 1}}},
      {"between, both ends", {std::nullopt, std::nullopt, ScreenRule::Range{1.0, 2.0}}, {{2, 3}}},
      {"between upside down", {std::nullopt, std::nullopt, ScreenRule::Range{2.0, 1.0}}, {}},
      {"no rule", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchingRuns(v, c.rule), c.runs) << c.what;
}

}  // namespace
}  // namespace tessaronlib
