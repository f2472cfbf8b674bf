/*
 * Checks the prediction helpers against fixed numbers. It covers how many VelocityX grid rows a
 * range gets, and the bound on them. It checks the round stage levels NiceRange picks, in metres
 * and in feet. It compares the linear prediction band with reference values for the gauging data,
 * and checks the stage model's curve at one stage.
 */
#include "prediction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "column_statistics.h"
#include "reference_data.h"

namespace statvane {
namespace {

namespace td = testenv::gaugings;

TEST(PredictionGridTest, RowsCoverTheRangeAtTheFixedStep) {
  // 212 values spaced 0.005 apart run from 0 to 1.055, which is one step past the upper end 1.05.
  // Likewise 502 values reach 2.505 for the range 0 .. 2.5.
  EXPECT_EQ(GridRowCount(0, 1.05), 212u);
  EXPECT_EQ(GridRowCount(0, 2.5), 502u);
  const auto grid = GridValues(0, 212);
  EXPECT_EQ(grid.front(), 0);
  EXPECT_NEAR(grid.back(), 1.055, 1e-12);
}

TEST(PredictionGridTest, HugeOrUndefinedRangesAreBounded) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Very wide finite ranges are clamped to kMaxGridRows. Infinite, NaN or reversed ranges give no
  // rows at all.
  EXPECT_EQ(GridRowCount(0, 1e12), kMaxGridRows);
  EXPECT_EQ(GridRowCount(-1e300, 1e300), kMaxGridRows);
  EXPECT_EQ(GridRowCount(0, inf), 0u);
  EXPECT_EQ(GridRowCount(nan, 1), 0u);
  EXPECT_EQ(GridRowCount(1, 0), 0u);
  EXPECT_EQ(GridRowCount(1, 0.999), 0u);
}

TEST(NiceRangeTest, RoundsTheStageScale) {
  const StageLevels a = NiceRange(1, 1.23, 2.71);
  EXPECT_EQ(a.step, 1);
  EXPECT_EQ(a.lower, 1);
  EXPECT_EQ(a.upper, 3);
  EXPECT_EQ(a.count, 3);
  // In feet: 4.035 .. 8.891 ft gives step 2, levels 4, 6, 8, 10.
  const StageLevels ft = NiceRange(3.280839895, 1.23, 2.71);
  EXPECT_EQ(ft.step, 2);
  EXPECT_EQ(ft.lower, 4);
  EXPECT_EQ(ft.upper, 10);
  EXPECT_EQ(ft.count, 4);
}

TEST(NiceRangeTest, RangeWithoutSpanGivesOneLevel) {
  // A range with no span still gives one level, placed at the stage itself, with a step of 0.
  const StageLevels flat = NiceRange(1, 2.5, 2.5);
  EXPECT_EQ(flat.count, 1);
  EXPECT_EQ(flat.lower, 2.5);
  EXPECT_EQ(flat.step, 0);
  // An infinite upper end also falls back to a single level.
  const StageLevels undefined = NiceRange(1, 0, std::numeric_limits<double>::infinity());
  EXPECT_EQ(undefined.count, 1);
}

TEST(PredictionBandTest, MatchesTheReferenceBand) {
  const ColumnStatistics vi = DescriptiveStatistics(td::kVelocityX);
  const std::vector<double> grid = {0.0, 0.5, 1.5};
  // The 12 passed here is the row count n of the reference gaugings.
  const PredictionBand band =
      LinearPredictionBand(grid, td::kLinearParameters[0], td::kLinearParameters[1], 12,
                           td::kLinearMse, vi.mean, vi.CentredSumOfSquares());
  for (std::size_t i = 0; i < grid.size(); ++i) {
    EXPECT_NEAR(band.fitted[i], td::kLinearBand[i][0], 1e-14);
    // Hill's t quantile carries about 1e-6 of relative error into the half width.
    EXPECT_NEAR(band.lower[i], td::kLinearBand[i][1], 1e-7);
    EXPECT_NEAR(band.upper[i], td::kLinearBand[i][2], 1e-7);
  }
}

TEST(StageCurveTest, EvaluatesTheModelAtOneStage) {
  const std::vector<double> grid = {0.0, 1.0, 2.0};
  const std::vector<double> y = StageCurve(grid, 0.1, 0.8, 0.05, 2.0);
  // With p0 0.1, p1 0.8, p2 0.05 and stage 2, the model is 0.1 + 0.9 Vi, so the grid 0, 1, 2 gives
  // 0.1, 1.0, 1.9.
  const double expected[] = {0.1, 1.0, 1.9};
  ASSERT_EQ(y.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(y[i], expected[i], 1e-15);
}

}  // namespace
}  // namespace statvane
