/*
 * Checks ComputeFitStatistics and CooksDistanceThreshold. It compares both methods against
 * reference fits of the twelve-row gauging data, then uses small hand-built tables to reach the
 * edge cases: no degrees of freedom, influential rows, an exact fit, and the sign of the serial
 * Kendall tau. Residuals are either derived from reference parameters through Predict or given
 * directly, since ComputeFitStatistics only reads them and never refits.
 */
#include "fit_statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference_data.h"

namespace statvane {
namespace {

namespace td = testenv::gaugings;

// Residuals are MeanVelocity minus the model, the same sign convention ComputeFitStatistics
// expects.
std::vector<double> ResidualsOf(RatingMethod method, const std::vector<double>& parameters) {
  std::vector<double> r;
  for (std::size_t i = 0; i < td::kVelocityX.size(); ++i) {
    r.push_back(td::kMeanVelocity[i] -
                Predict(method, parameters, td::kVelocityX[i], td::kStage[i]));
  }
  return r;
}

struct ReferenceCase {
  RatingMethod method;
  const std::vector<double>* parameters;
  double mse, r2, adjusted_r2;
  const std::vector<double>* cooks;
  const std::vector<double>* std_errors;
  double tau;
};

TEST(FitStatisticsTest, MatchesTheReferenceFits) {
  const ReferenceCase cases[] = {
      {RatingMethod::kLinear, &td::kLinearParameters, td::kLinearMse, td::kLinearR2,
       td::kLinearAdjustedR2, &td::kLinearCooksDistance, &td::kLinearStdErrors,
       td::kLinearResidualTau},
      {RatingMethod::kStageVelocity, &td::kStageParameters, td::kStageMse, td::kStageR2,
       td::kStageAdjustedR2, &td::kStageCooksDistance, &td::kStageStdErrors, td::kStageResidualTau},
  };
  const RatingData data{td::kVelocityX, td::kMeanVelocity, td::kStage};
  for (const ReferenceCase& c : cases) {
    SCOPED_TRACE(MethodName(c.method));
    const auto residuals = ResidualsOf(c.method, *c.parameters);
    const FitStatistics s = ComputeFitStatistics(c.method, data, residuals);
    const int p = ParameterCount(c.method);
    // The reference table has twelve rows, so dof is 12 - p.
    EXPECT_EQ(s.observations, 12);
    EXPECT_EQ(s.dof, 12 - p);
    EXPECT_NEAR(s.mse, c.mse, 1e-15);
    EXPECT_NEAR(s.r2, c.r2, 1e-13);
    EXPECT_NEAR(s.adjusted_r2, c.adjusted_r2, 1e-13);
    EXPECT_NEAR(s.observations_factor, 1 - 0.9 * std::exp(-(12.0 - p) / (5.0 * p)), 1e-15);
    EXPECT_EQ(s.kolmogorov_smirnov_factor, 1.0);
    ASSERT_EQ(s.leverage.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) {
      // Leverage depends only on VelocityX, so one reference vector serves both methods.
      EXPECT_NEAR(s.leverage[i], td::kLeverage[i], 1e-14) << i;
      EXPECT_NEAR(s.cooks_distance[i], (*c.cooks)[i], 1e-12) << i;
    }
    // Every D is far below the thresholds for 12 rows.
    EXPECT_EQ(s.influential_rows, 0);
    EXPECT_EQ(s.leverage_factor, 1.0);
    for (int j = 0; j < p; ++j) EXPECT_NEAR(s.coefficient_std_errors[j], (*c.std_errors)[j], 1e-11);
    EXPECT_NEAR(s.kendall.tau, c.tau, 1e-14);
  }
}

TEST(FitStatisticsTest, ThreeRowsLeaveTheStageModelNoDegreesOfFreedom) {
  const std::vector<double> vi = {0.2, 0.5, 0.9}, vm = {0.3, 0.5, 1.0}, h = {1, 2, 4};
  const std::vector<double> r = {0.01, -0.02, 0.005};
  // Three rows with p = 3 give m - p = 0. That forces mse = 100, adjusted R2 = 0 and an
  // observations factor of 1 - 0.9 exp(0) = 0.1.
  const FitStatistics s = ComputeFitStatistics(RatingMethod::kStageVelocity, {vi, vm, h}, r);
  EXPECT_EQ(s.dof, 0);
  EXPECT_EQ(s.mse, 100);
  EXPECT_EQ(s.adjusted_r2, 0);
  EXPECT_NEAR(s.observations_factor, 0.1, 1e-15);
  // c = 0: every row with D > 0 counts in both counts.
  EXPECT_EQ(s.influential_rows, 3);
  EXPECT_EQ(s.very_influential_rows, 3);
  EXPECT_NEAR(s.leverage_factor, std::pow(0.85, 3) * std::pow(0.7, 3), 1e-15);
  EXPECT_EQ(s.coefficient_std_errors, std::vector<double>(3, 0.0));
  // n = 2 residual pairs: the probability stays defined.
  EXPECT_FALSE(std::isnan(s.kendall.probability));
}

TEST(FitStatisticsTest, InfluentialRowsLowerTheLeverageFactor) {
  // Twelve linear rows (c = 2.6, 2c = 5.2), residuals +-0.01 but one of 0.2: at row 0 it
  // gives D = 3.404 (above c only); moved to a far row 11 (Vi = 3.0, h = 0.831) it gives
  // D = 141.2 (above 2c as well). Cook's distances from numpy with the index-velocity
  // leverage.
  struct Case {
    std::size_t outlier_row;
    double last_vi;
    double d;
    int above_c, above_2c;
    double factor;
  };
  const Case cases[] = {{0, 1.31, 3.40406490, 1, 0, 0.85}, {11, 3.0, 141.157438, 1, 1, 0.85 * 0.7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outlier_row);
    // Only the last VelocityX changes. At 3.0 it sits far from the mean, which raises the leverage
    // of row 11 to about 0.831 and lifts its Cook's distance past 2c.
    std::vector<double> vi = td::kVelocityX;
    vi[11] = c.last_vi;
    std::vector<double> r;
    // Alternating +-0.01 keeps every other row's distance far below c, so only the outlier row can
    // be counted.
    for (int i = 0; i < 12; ++i) r.push_back(i % 2 ? -0.01 : 0.01);
    r[c.outlier_row] = 0.2;
    const FitStatistics s =
        ComputeFitStatistics(RatingMethod::kLinear, {vi, td::kMeanVelocity, td::kStage}, r);
    // A relative tolerance, since the two expected distances differ by a factor of about 40.
    EXPECT_NEAR(s.cooks_distance[c.outlier_row], c.d, 1e-6 * c.d);
    EXPECT_EQ(s.influential_rows, c.above_c);
    EXPECT_EQ(s.very_influential_rows, c.above_2c);
    EXPECT_NEAR(s.leverage_factor, c.factor, 1e-15);
  }
}

TEST(FitStatisticsTest, ExactFitHasNoCooksDistance) {
  const std::vector<double> vi = {0.2, 0.5, 0.9, 1.2}, vm = {0.3, 0.6, 1.0, 1.3}, h(4, 1.0);
  const std::vector<double> r(4, 0.0);
  // An exact fit gives sse = mse = 0, so every distance is 0/0. NaN fails both threshold tests,
  // leaving both counts at 0 and the factor at 0.85^0 x 0.7^0 = 1.
  const FitStatistics s = ComputeFitStatistics(RatingMethod::kLinear, {vi, vm, h}, r);
  EXPECT_EQ(s.sse, 0);
  EXPECT_EQ(s.mse, 0);
  EXPECT_EQ(s.r2, 1);
  for (double d : s.cooks_distance) EXPECT_TRUE(std::isnan(d));
  EXPECT_EQ(s.influential_rows, 0);
  EXPECT_EQ(s.leverage_factor, 1.0);
}

TEST(FitStatisticsTest, KendallOfSuccessiveResiduals) {
  const std::vector<double> vi = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  const std::vector<double> vm = {0.1, 0.3, 0.2, 0.5, 0.4, 0.6}, h(6, 1.0);
  const std::vector<double> rising = {-0.3, -0.2, -0.1, 0.0, 0.1, 0.2};
  const std::vector<double> alternating = {0.1, -0.1, 0.2, -0.2, 0.3, -0.3};
  // Kendall pairs each residual with the next. Rising residuals give two increasing sequences, so
  // tau = 1. In the alternating case, sorting the first five by value (-0.2, -0.1, 0.1, 0.2, 0.3)
  // puts their successors in strictly falling order (0.3, 0.2, -0.1, -0.2, -0.3), so tau = -1.
  EXPECT_DOUBLE_EQ(ComputeFitStatistics(RatingMethod::kLinear, {vi, vm, h}, rising).kendall.tau, 1);
  EXPECT_DOUBLE_EQ(
      ComputeFitStatistics(RatingMethod::kLinear, {vi, vm, h}, alternating).kendall.tau, -1);
}

TEST(CooksDistanceThresholdTest, ByRowCountAndMethod) {
  struct Case {
    std::size_t rows;
    double linear, stage;
  };
  // Covers each boundary: 5 stays in the first range and 6 moves to the second. 10000000 lies past
  // the last bound and gets 0 for both methods.
  const Case cases[] = {{3, 5.4, 0.0},  {5, 5.4, 0.0},  {6, 4.5, 0.0},       {7, 3.6, 4.1},
                        {8, 3.3, 3.6},  {9, 3.1, 3.3},  {10, 2.9, 3.0},      {11, 2.6, 2.5},
                        {12, 2.6, 2.5}, {15, 2.6, 2.5}, {16, 2.4, 2.3},      {20, 2.4, 2.3},
                        {21, 2.3, 2.1}, {31, 2.3, 2.1}, {9999999, 2.3, 2.1}, {10000000, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(CooksDistanceThreshold(RatingMethod::kLinear, c.rows), c.linear) << c.rows;
    EXPECT_EQ(CooksDistanceThreshold(RatingMethod::kStageVelocity, c.rows), c.stage) << c.rows;
  }
}

}  // namespace
}  // namespace statvane
