#include "best_method.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace statvane {
namespace {

TEST(BestMethodTest, LowestMallowsCpWins) {
  // Reference 0.0004 (the stage model's MSE); n = 12.
  const std::vector<MethodScore> methods = {{2, 0.0005}, {3, 0.0004}};
  const BestMethodChoice c = ChooseBestMethod(methods, 0.0004, 12);
  EXPECT_NEAR(c.mallows_cp[0], 10 * 0.0001 / 0.0004 + 2, 1e-12);
  EXPECT_EQ(c.mallows_cp[1], 3);  // the lowest MSE gets Cp = p' exactly
  EXPECT_EQ(c.best, 1u);
  // A small gain in MSE does not pay for the extra parameter.
  const std::vector<MethodScore> close = {{2, 0.00041}, {3, 0.0004}};
  EXPECT_EQ(ChooseBestMethod(close, 0.0004, 12).best, 0u);
}

TEST(BestMethodTest, TieKeepsTheEarlierMethod) {
  // Cp 3 for both: (10 - 2)(1.125 - 1)/1 + 2 = 3.
  const std::vector<MethodScore> methods = {{2, 1.125}, {3, 1.0}};
  const BestMethodChoice c = ChooseBestMethod(methods, 1.0, 10);
  EXPECT_EQ(c.mallows_cp[0], 3);
  EXPECT_EQ(c.mallows_cp[1], 3);
  EXPECT_EQ(c.best, 0u);
}

TEST(BestMethodTest, ExactDataChoosesTheLowestMse) {
  // Reference 0: Cp is undefined for the exact fits; the lowest MSE wins, the first on ties.
  const std::vector<MethodScore> both_exact = {{2, 0.0}, {3, 0.0}};
  EXPECT_EQ(ChooseBestMethod(both_exact, 0.0, 5).best, 0u);
  const std::vector<MethodScore> second_exact = {{2, 1e-6}, {3, 0.0}};
  const BestMethodChoice c = ChooseBestMethod(second_exact, 0.0, 5);
  EXPECT_EQ(c.best, 1u);
  EXPECT_EQ(c.mallows_cp[1], 3);
}

TEST(BestMethodTest, UndefinedMseStillChoosesOneMethod) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<MethodScore> first_nan = {{2, nan}, {3, 0.2}};
  EXPECT_EQ(ChooseBestMethod(first_nan, kInitialReferenceMse, 5).best, 1u);
  const std::vector<MethodScore> all_nan = {{2, nan}, {3, nan}};
  EXPECT_EQ(ChooseBestMethod(all_nan, kInitialReferenceMse, 5).best, 0u);
}

TEST(BestMethodTest, OnlyAFiniteNonNegativeMseLowersTheReference) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(LowerReferenceMse(kInitialReferenceMse, 0.5), 0.5);
  EXPECT_EQ(LowerReferenceMse(0.5, 0.7), 0.5);
  EXPECT_EQ(LowerReferenceMse(0.5, 0.0), 0.0);
  EXPECT_EQ(LowerReferenceMse(0.5, -1.0), 0.5);
  EXPECT_EQ(LowerReferenceMse(0.5, nan), 0.5);
  EXPECT_EQ(LowerReferenceMse(kInitialReferenceMse, -inf), kInitialReferenceMse);
}

}  // namespace
}  // namespace statvane
