/*
 * Checks NiceStep's rounding on worked spans, the overflow guard near the largest double, and the
 * zero answer for empty or undefined input.
 */
#include "common/nice_step.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NiceStepTest, RoundsDownToOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double span;
    int count;
    double step;
  };
  // For 7.3 over 1, r is 1 and 5 < 7.3, so the answer is 5; 10 stays 10 because neither 50 nor 20
  // is strictly below it.
  const Case cases[] = {
      {7.3, 1, 5}, {1.48, 1, 1}, {0.31, 1, 0.2},    {-3, 2, 1},      {10, 1, 10},       {2.5, 1, 2},
      {12, 1, 10}, {60, 1, 50},  {0.004, 1, 0.002}, {1000, 10, 100}, {0.0101, 1, 0.01},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(NiceStep(c.span, c.count), c.step, 1e-12 * c.step) << c.span << " / " << c.count;
  }
}

TEST(NiceStepTest, SpansNearTheTopOfTheDoubleRangeEnd) {
  const double max = std::numeric_limits<double>::max();
  // max is about 1.8e308, so r stops at 1e308 before a multiply would overflow.
  EXPECT_NEAR(NiceStep(max, 1), 1e308, 1e295);
  EXPECT_NEAR(NiceStep(-max, 1), 1e308, 1e295);
  EXPECT_NEAR(NiceStep(3e307, 1), 2e307, 1e294);
}

TEST(NiceStepTest, ZeroOrUndefinedSpanAnswersZero) {
  EXPECT_EQ(NiceStep(0, 1), 0);
  EXPECT_EQ(NiceStep(5, 0), 0);
  EXPECT_EQ(NiceStep(std::numeric_limits<double>::infinity(), 1), 0);
  EXPECT_EQ(NiceStep(std::numeric_limits<double>::quiet_NaN(), 1), 0);
}

}  // namespace
