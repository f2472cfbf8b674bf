/*
 * Checks DescriptiveStatistics on masked values, on mask bytes with bits above bit 0, on input
 * with no valid value, on large values whose centred sum would lose precision, and on equal values
 * whose mean must not drift. It also checks CompareDoubles's ordering.
 */
#include "column_statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace statvane {
namespace {

TEST(DescriptiveStatisticsTest, SkipsInvalidValues) {
  const std::vector<double> values = {1, 2, 3, 4};
  const std::uint8_t mask[] = {1, 1, 0, 1};
  const ColumnStatistics s = DescriptiveStatistics(values, mask);
  EXPECT_EQ(s.count, 3u);
  EXPECT_DOUBLE_EQ(s.sum, 7);
  // Mean 7/3; the deviations -4/3, -1/3 and 5/3 square to 42/9, which over count 3 gives the 14/9
  // checked below.
  EXPECT_DOUBLE_EQ(s.mean, 7.0 / 3);
  EXPECT_DOUBLE_EQ(s.min, 1);
  EXPECT_DOUBLE_EQ(s.max, 4);
  // The sum of squares is not centred: 1 + 4 + 16 = 21.
  EXPECT_DOUBLE_EQ(s.sum_of_squares, 21);
  // Population variance of {1, 2, 4}.
  EXPECT_DOUBLE_EQ(s.variance, 14.0 / 9);
}

TEST(DescriptiveStatisticsTest, OnlyBitZeroOfTheMaskCounts) {
  const std::vector<double> values = {5, 6, 7};
  // 0xFE has bit 0 clear while 0x03 and 0x01 have it set, so only 6 and 7 count.
  const std::uint8_t mask[] = {0xFE, 0x03, 0x01};
  const ColumnStatistics s = DescriptiveStatistics(values, mask);
  EXPECT_EQ(s.count, 2u);
  EXPECT_DOUBLE_EQ(s.min, 6);
}

TEST(DescriptiveStatisticsTest, NoValidValueGivesZeros) {
  const std::vector<double> values = {5, 6};
  const std::uint8_t mask[] = {0, 0};
  const ColumnStatistics s = DescriptiveStatistics(values, mask);
  EXPECT_EQ(s.count, 0u);
  EXPECT_EQ(s.min, 0);
  EXPECT_EQ(s.max, 0);
  EXPECT_EQ(s.mean, 0);
  EXPECT_EQ(s.variance, 0);
  // An empty span with the default null mask also yields a zero count.
  EXPECT_EQ(DescriptiveStatistics({}).count, 0u);
}

TEST(DescriptiveStatisticsTest, CentredSumStaysAccurateFarFromZero) {
  // sum of squares - sum x mean would lose every digit here.
  const std::vector<double> values = {1e8 + 1, 1e8 + 2, 1e8 + 3};
  // The deviations are -1, 0 and 1, so the centred sum is exactly 2.
  EXPECT_NEAR(DescriptiveStatistics(values).CentredSumOfSquares(), 2.0, 1e-6);
}

TEST(DescriptiveStatisticsTest, EqualValuesHaveNoVariance) {
  // 0.7 summed twelve times and divided by 12 is not exactly 0.7.
  const std::vector<double> values(12, 0.7);
  const ColumnStatistics s = DescriptiveStatistics(values);
  EXPECT_EQ(s.mean, 0.7);
  EXPECT_EQ(s.variance, 0);
}

TEST(CompareDoublesTest, OrdersAscending) {
  EXPECT_EQ(CompareDoubles(1, 2), -1);
  EXPECT_EQ(CompareDoubles(2, 1), 1);
  EXPECT_EQ(CompareDoubles(2, 2), 0);
}

}  // namespace
}  // namespace statvane
