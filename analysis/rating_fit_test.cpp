/*
 * Tests the rating fit. It must recover exact data and match the reference least-squares
 * parameters and standard errors of the gauging data. It checks that zero degrees of freedom or a
 * dependent column gives zero errors, and that the blocked standard errors agree with
 * extended-precision normal equations at row counts around the block size. It also covers the
 * zero-span starting slope and a fit over 50000 rows. Fit runs the whole path: InitialGuess from
 * descriptive statistics, then FitRatingModel with each method's options.
 */
#include "rating_fit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference_data.h"

namespace statvane {
namespace {

namespace td = testenv::gaugings;

struct Fitted {
  FitSummary summary;
  std::vector<double> residuals;
};

Fitted Fit(RatingMethod method, const RatingData& data) {
  const auto initial =
      InitialGuess(method, DescriptiveStatistics(data.velocity_x),
                   DescriptiveStatistics(data.mean_velocity), DescriptiveStatistics(data.stage));
  Fitted f;
  f.residuals.assign(data.velocity_x.size(), 0.0);
  // A fresh workspace on each call, so every fit starts from empty buffers.
  SolverWorkspace workspace;
  f.summary =
      FitRatingModel(method, data, initial, f.residuals, SolverOptions::For(method), workspace);
  return f;
}

TEST(RatingFitTest, ExactLinearDataGivesItsLine) {
  std::vector<double> vi, vm, h;
  // Nine rows with Vi 0.1 .. 1.3 in steps of 0.15 and stages cycling 1.0 .. 1.3. Vm lies exactly
  // on 0.04 + 0.92 Vi, so both models can fit it with zero residuals.
  for (int i = 0; i < 9; ++i) {
    vi.push_back(0.1 + 0.15 * i);
    h.push_back(1 + 0.1 * (i % 4));
    vm.push_back(0.04 + 0.92 * vi.back());
  }
  const RatingData data{vi, vm, h};
  for (RatingMethod method : {RatingMethod::kLinear, RatingMethod::kStageVelocity}) {
    const Fitted f = Fit(method, data);
    EXPECT_NEAR(f.summary.parameters[0], 0.04, 1e-6) << MethodName(method);
    EXPECT_NEAR(f.summary.parameters[1], 0.92, 1e-6) << MethodName(method);
    for (double r : f.residuals) EXPECT_NEAR(r, 0, 1e-8);
  }
}

TEST(RatingFitTest, MatchesOrdinaryLeastSquares) {
  const RatingData data{td::kVelocityX, td::kMeanVelocity, td::kStage};
  const Fitted linear = Fit(RatingMethod::kLinear, data);
  const Fitted stage = Fit(RatingMethod::kStageVelocity, data);
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(linear.summary.parameters[j], td::kLinearParameters[j], 1e-7);
  }
  for (int j = 0; j < 3; ++j) {
    // The stage parameters are held to 1e-5, looser than the linear ones at 1e-7.
    EXPECT_NEAR(stage.summary.parameters[j], td::kStageParameters[j], 1e-5);
  }
  // The residuals the solver left belong to its answer.
  for (std::size_t i = 0; i < td::kVelocityX.size(); ++i) {
    // Agreement to 1e-15 shows the residual buffer holds the residuals at the parameters the fit
    // returned.
    EXPECT_NEAR(
        stage.residuals[i],
        td::kMeanVelocity[i] - Predict(RatingMethod::kStageVelocity, stage.summary.parameters,
                                       td::kVelocityX[i], td::kStage[i]),
        1e-15);
  }
}

TEST(RatingFitTest, StandardErrorsMatchOrdinaryLeastSquares) {
  const RatingData data{td::kVelocityX, td::kMeanVelocity, td::kStage};
  const auto linear = CoefficientStandardErrors(RatingMethod::kLinear, data, td::kLinearMse);
  const auto stage = CoefficientStandardErrors(RatingMethod::kStageVelocity, data, td::kStageMse);
  ASSERT_EQ(linear.size(), 2u);
  ASSERT_EQ(stage.size(), 3u);
  for (int j = 0; j < 2; ++j) EXPECT_NEAR(linear[j], td::kLinearStdErrors[j], 1e-12);
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(stage[j], td::kStageStdErrors[j], 1e-11);
}

TEST(RatingFitTest, StandardErrorsWithoutDegreesOfFreedomOrRankAreZero) {
  const std::vector<double> vi = {0.2, 0.5, 0.9}, vm = {0.3, 0.5, 1.0}, h = {1, 2, 4};
  // Three rows for three parameters leave no degrees of freedom, so even mse 100 gives zeros.
  EXPECT_EQ(CoefficientStandardErrors(RatingMethod::kStageVelocity, {vi, vm, h}, 100),
            std::vector<double>(3, 0.0));
  // All stages equal: Vi h depends on Vi, so p1 and p2 are undetermined; p0 still has one.
  const std::vector<double> vi5 = {0.2, 0.5, 0.9, 1.1, 1.4}, vm5 = {0.3, 0.5, 1.0, 1.1, 1.5};
  const std::vector<double> flat(5, 2.0);
  const auto se = CoefficientStandardErrors(RatingMethod::kStageVelocity, {vi5, vm5, flat}, 0.01);
  ASSERT_EQ(se.size(), 3u);
  for (double v : se) EXPECT_TRUE(std::isfinite(v));
  // The product is zero when covar has zeroed at least one of p1 and p2.
  EXPECT_EQ(se[1] * se[2], 0);
}

// sqrt(mse [(J^T J)^-1]_jj) from the normal equations in extended precision, for data whose
// Jacobian is well conditioned.
std::vector<double> NormalEquationErrors(RatingMethod method, const RatingData& data, double mse) {
  const std::size_t p = static_cast<std::size_t>(ParameterCount(method));
  long double a[3][6] = {};
  for (std::size_t i = 0; i < data.velocity_x.size(); ++i) {
    // g[2] is read only when p is 3.
    const long double g[3] = {1, data.velocity_x[i], data.velocity_x[i] * data.stage[i]};
    for (std::size_t r = 0; r < p; ++r) {
      for (std::size_t c = 0; c < p; ++c) a[r][c] += g[r] * g[c];
    }
  }
  for (std::size_t r = 0; r < p; ++r) a[r][p + r] = 1;
  for (std::size_t k = 0; k < p; ++k) {  // Gauss-Jordan; J^T J is positive definite
    for (std::size_t r = 0; r < p; ++r) {
      if (r == k) continue;
      const long double f = a[r][k] / a[k][k];
      for (std::size_t c = 0; c < 2 * p; ++c) a[r][c] -= f * a[k][c];
    }
  }
  std::vector<double> se(p);
  for (std::size_t j = 0; j < p; ++j)
    se[j] = static_cast<double>(std::sqrt(mse * a[j][p + j] / a[j][j]));
  return se;
}

TEST(RatingFitTest, StandardErrorsOverManyRowsMatchTheNormalEquations) {
  // Row counts about the blocks in which the Jacobian is factorised.
  for (std::size_t rows : {4, 255, 256, 257, 700, 5000}) {
    std::vector<double> vi, vm, h;
    for (std::size_t i = 0; i < rows; ++i) {
      // The two sines have different frequencies, so Vi (0.1 .. 2.1) and h (0.5 .. 3.0) vary
      // independently and J keeps full rank.
      vi.push_back(0.1 + 2.0 * std::fabs(std::sin(0.37 * i)));
      h.push_back(0.5 + 2.5 * std::fabs(std::sin(1.3 * i + 0.4)));
      vm.push_back(0.05 + vi.back() * (0.8 + 0.03 * h.back()));
    }
    const RatingData data{vi, vm, h};
    for (RatingMethod method : {RatingMethod::kLinear, RatingMethod::kStageVelocity}) {
      const auto se = CoefficientStandardErrors(method, data, 1e-4);
      const auto expected = NormalEquationErrors(method, data, 1e-4);
      for (std::size_t j = 0; j < se.size(); ++j) {
        // The tolerance is relative, 1e-12 of each expected error.
        EXPECT_NEAR(se[j], expected[j], 1e-12 * expected[j])
            << rows << " rows, " << MethodName(method) << ", parameter " << j;
      }
    }
  }
}

TEST(RatingFitTest, InitialSlopeOverZeroSpanIsZero) {
  ColumnStatistics vi, vm, h;
  vi.min = 0.2;
  vi.max = 1.2;
  vm.min = 0.3;
  vm.max = 1.3;
  h.min = h.max = 2.0;
  const auto guess = InitialGuess(RatingMethod::kStageVelocity, vi, vm, h);
  // p1 is 1 / 1 = 1 and p0 is 0.3 - 0.2 = 0.1. The flat stage gives p2 0, and a Vi with no span
  // then gives p1 0.
  EXPECT_DOUBLE_EQ(guess[1], 1.0);
  EXPECT_DOUBLE_EQ(guess[0], 0.1);
  EXPECT_EQ(guess[2], 0);
  vi.max = vi.min;
  EXPECT_EQ(InitialGuess(RatingMethod::kLinear, vi, vm, h)[1], 0);
}

TEST(RatingFitTest, AllStagesEqualStillFits) {
  const std::vector<double> vi = {0.2, 0.5, 0.9, 1.1, 1.4}, vm = {0.3, 0.5, 1.0, 1.1, 1.5};
  const std::vector<double> flat(5, 2.0);
  const Fitted f = Fit(RatingMethod::kStageVelocity, {vi, vm, flat});
  for (double p : f.summary.parameters) EXPECT_TRUE(std::isfinite(p));
  for (double r : f.residuals) EXPECT_TRUE(std::isfinite(r));
}

TEST(RatingFitTest, WorkSpaceGrowsWithTheRows) {
  std::vector<double> vi, vm, h;
  for (int i = 0; i < 50000; ++i) {
    vi.push_back(0.1 + 1e-5 * i);
    h.push_back(1 + 1e-5 * (i % 97));
    // Alternating noise of ±1e-3. With 50000 rows the stage fit needs 50000 * 3 + 15 + 50000 =
    // 200015 work doubles.
    vm.push_back(0.02 + 0.97 * vi.back() + ((i % 2) ? 1e-3 : -1e-3));
  }
  const Fitted f = Fit(RatingMethod::kStageVelocity, {vi, vm, h});
  EXPECT_NEAR(f.summary.parameters[0], 0.02, 1e-3);
  EXPECT_GT(f.summary.nfev, 0);
}

}  // namespace
}  // namespace statvane
