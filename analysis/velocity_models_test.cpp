#include "velocity_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "column_statistics.h"
#include "reference_data.h"
#include "velocity_test_tables.h"

namespace statvane {
namespace {

namespace td = testenv::gaugings;

std::span<const double> CoefficientsOf(const ModelFits& fits, VelocityModel model) {
  return std::span<const double>(fits.coefficients)
      .subspan(CoefficientOffset(model), static_cast<std::size_t>(CoefficientCount(model)));
}

double StatisticOf(const ModelFits& fits, VelocityModel model, Statistic s) {
  return fits.statistics[StatisticIndex(model, s)];
}

TEST(VelocityModelsTest, BreakpointWindowsCoverTheSplitRange) {
  struct Case {
    ValueRange range;
    double low[6], high[6];
  };
  const Case cases[] = {
      {{0, 5}, {0, 0.5, 1.5, 2.5, 3.5, 4.5}, {0.5, 1.5, 2.5, 3.5, 4.5, 5}},
      {{-1, 1.5}, {-1, -0.75, -0.25, 0.25, 0.75, 1.25}, {-0.75, -0.25, 0.25, 0.75, 1.25, 1.5}},
      // No span: six windows of no width at the one value.
      {{2, 2}, {2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.range.min);
    const auto windows = BreakpointWindows(c.range);
    for (std::size_t j = 0; j < 6; ++j) {
      EXPECT_NEAR(windows[j].low, c.low[j], 1e-12) << j;
      EXPECT_NEAR(windows[j].high, c.high[j], 1e-12) << j;
    }
  }
  const auto windows = BreakpointWindows({0, 5});
  const double guesses[] = {0.25, 1, 2, 3, 4, 4.75};
  const double widths[] = {0.5, 1, 1, 1, 1, 0.5};
  for (std::size_t j = 0; j < 6; ++j) {
    EXPECT_DOUBLE_EQ(windows[j].Guess(), guesses[j]);
    EXPECT_DOUBLE_EQ(windows[j].Width(), widths[j]);
  }
}

TEST(VelocityModelsTest, WindowSearchAcceptsOnlyStrictImprovements) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double threshold;
    std::vector<double> sse;
    std::vector<bool> accepted;
  };
  const Case cases[] = {
      {1.0, {1.0, 0.5, 0.5, 0.7, 0.2, nan}, {false, true, false, false, true, false}},
      {121.0, {150, 130, 121, 120.9, 121, 0}, {false, false, false, true, false, true}},
      {std::numeric_limits<double>::infinity(), {nan, 1e300, 2e300}, {false, true, false}},
  };
  for (const Case& c : cases) {
    WindowSearch search(c.threshold);
    for (std::size_t j = 0; j < c.sse.size(); ++j) {
      EXPECT_EQ(search.Offer(c.sse[j]), c.accepted[j]) << c.threshold << " window " << j;
    }
  }
}

TEST(VelocityModelsTest, TwoSegmentModelsCountSevenParametersOnlyForAnInnerBreakpoint) {
  struct Case {
    double breakpoint;
    ValueRange range;
    int parameters;
  };
  const Case cases[] = {
      {1.5, {1, 2}, 7}, {1.0, {1, 2}, 3},          {2.0, {1, 2}, 3},
      {0.2, {1, 2}, 3}, {2.5, {1, 2}, 3},          {0.0, {-1, 1}, 7},  // no window: 0 counts
      {1.0, {1, 1}, 3}, {std::nan(""), {1, 2}, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentParameterCount(c.breakpoint, c.range), c.parameters) << c.breakpoint;
  }
}

TEST(VelocityModelsTest, SegmentWeightBlendsAcrossTheBand) {
  struct Case {
    double v, breakpoint, width, weight;
  };
  const Case cases[] = {
      {0.9, 1.5, 1.0, 1},   {1.0, 1.5, 1.0, 1}, {1.25, 1.5, 1.0, 0.75},
      {1.5, 1.5, 1.0, 0.5}, {2.0, 1.5, 1.0, 0}, {2.1, 1.5, 1.0, 0},
      {1.5, 1.5, 0.0, 0.5}, {1.4, 1.5, 0.0, 1}, {1.6, 1.5, 0.0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(SegmentWeight(c.v, c.breakpoint, c.width), c.weight) << c.v << " " << c.width;
  }
  // The model value is the blend of the two segments.
  const double c[] = {0.1, 0.8, 0.02, 0.3, 0.6, -0.05, 1.5};
  const double vi = 0.7, h = 1.25;
  EXPECT_DOUBLE_EQ(PredictVelocity(VelocityModel::kTwoStage, c, vi, h, 1.0),
                   0.75 * (0.1 + vi * (0.8 + 0.02 * h)) + 0.25 * (0.3 + vi * (0.6 - 0.05 * h)));
  // TwoVelocity splits at the index velocity: vi = 0.7 lies below the band [1, 2].
  EXPECT_DOUBLE_EQ(PredictVelocity(VelocityModel::kTwoVelocity, c, vi, h, 1.0),
                   0.1 + vi * (0.8 + 0.02 * h));
}

TEST(VelocityModelsTest, SingleSegmentFitsMatchOrdinaryLeastSquares) {
  // The twelve reference gaugings: the flow analysis's fits and statsmodels' OLS.
  const RatingData rows{td::kVelocityX, td::kMeanVelocity, td::kStage};
  FourModelFitter fitter;
  ModelFits fits;
  fitter.Fit(rows, fits);
  const auto linear = CoefficientsOf(fits, VelocityModel::kLinear);
  const auto stage = CoefficientsOf(fits, VelocityModel::kStageVelocity);
  for (std::size_t j = 0; j < 2; ++j) EXPECT_NEAR(linear[j], td::kLinearParameters[j], 1e-6);
  for (std::size_t j = 0; j < 3; ++j) EXPECT_NEAR(stage[j], td::kStageParameters[j], 1e-6);
  EXPECT_NEAR(StatisticOf(fits, VelocityModel::kLinear, Statistic::kMeanSquareError),
              td::kLinearMse, 1e-10);
  EXPECT_NEAR(StatisticOf(fits, VelocityModel::kStageVelocity, Statistic::kMeanSquareError),
              td::kStageMse, 1e-10);
  EXPECT_NEAR(StatisticOf(fits, VelocityModel::kLinear, Statistic::kAdjustedR2),
              td::kLinearAdjustedR2, 1e-8);
  // The residual blocks hold each model's residuals at its coefficients.
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_NEAR(fits.residuals[i],
                td::kMeanVelocity[i] - (linear[0] + linear[1] * td::kVelocityX[i]), 1e-15);
    EXPECT_NEAR(fits.residuals[12 + i],
                td::kMeanVelocity[i] -
                    Predict(RatingMethod::kStageVelocity, stage, td::kVelocityX[i], td::kStage[i]),
                1e-15);
  }
}

TEST(VelocityModelsTest, ChangeOfSlopeAtAStageIsFoundByTheTwoStageModel) {
  const auto table = td::SlopeChangeAtStage(40);
  FourModelFitter fitter;
  ModelFits fits;
  fitter.Fit(table.Rows(), fits);
  ASSERT_TRUE(fits.accepted[0]);
  const auto two_stage = CoefficientsOf(fits, VelocityModel::kTwoStage);
  EXPECT_NEAR(two_stage[6], 1.8, 0.05);
  const double mse = StatisticOf(fits, VelocityModel::kTwoStage, Statistic::kMeanSquareError);
  EXPECT_LT(mse, StatisticOf(fits, VelocityModel::kLinear, Statistic::kMeanSquareError) / 10);
  EXPECT_LT(mse,
            StatisticOf(fits, VelocityModel::kStageVelocity, Statistic::kMeanSquareError) / 10);
  // The lowest MSE is Cp's reference, so TwoStage counts its 7 parameters exactly.
  EXPECT_EQ(StatisticOf(fits, VelocityModel::kTwoStage, Statistic::kMallowsCp), 7);

  // The last window, a half window at the top of the range, beat the others. Its solution
  // matches scipy.optimize.least_squares ("trf") from the same start and width 0.24486.
  const double expected[] = {0.04974404, 0.80244231,  0.01814454, 0.04764034,
                             1.37375670, -0.29861138, 1.78311238};
  for (std::size_t j = 0; j < 7; ++j) EXPECT_NEAR(two_stage[j], expected[j], 1e-6) << j;
  EXPECT_NEAR(mse * (40 - 7), 0.0004380840476, 1e-12);
  const auto windows = BreakpointWindows(SentinelRange(table.stage));
  EXPECT_DOUBLE_EQ(fits.widths[0], windows[5].Width());
  const std::span<const double> block(fits.residuals.data() + 2 * 40, 40);
  for (std::size_t i = 0; i < 40; ++i) {
    EXPECT_NEAR(block[i],
                table.mean_velocity[i] - PredictVelocity(VelocityModel::kTwoStage, two_stage,
                                                         table.velocity_x[i], table.stage[i],
                                                         fits.widths[0]),
                1e-15);
  }
}

TEST(VelocityModelsTest, ExactLineIsFittedExactly) {
  std::vector<double> vi, vm, h;
  for (int i = 0; i < 10; ++i) {
    vi.push_back(0.2 + 0.1 * i);
    h.push_back(1 + 0.3 * (i % 3));
    vm.push_back(0.05 + 0.9 * vi.back());
  }
  FourModelFitter fitter;
  ModelFits fits;
  fitter.Fit({vi, vm, h}, fits);
  EXPECT_NEAR(fits.coefficients[0], 0.05, 1e-12);
  EXPECT_NEAR(fits.coefficients[1], 0.9, 1e-12);
  EXPECT_NEAR(fits.statistics[StatisticIndex(VelocityModel::kLinear, Statistic::kMeanSquareError)],
              0, 1e-25);
}

TEST(VelocityModelsTest, FewerRowsThanCoefficientsKeepTheStartAndItsResiduals) {
  // Five rows: the two-segment solves cannot run. Each window's start is then its answer,
  // and the SSE, the residual block and the accepted coefficients belong together.
  const std::vector<double> vi = {0.3, 0.5, 0.8, 1.0, 1.2}, vm = {0.32, 0.5, 0.83, 0.99, 1.22};
  const std::vector<double> h = {1.0, 1.4, 1.9, 2.2, 2.6};
  const RatingData rows{vi, vm, h};
  FourModelFitter fitter;
  ModelFits fits;
  fitter.Fit(rows, fits);
  for (VelocityModel model : {VelocityModel::kTwoStage, VelocityModel::kTwoVelocity}) {
    SCOPED_TRACE(ModelName(model));
    const std::size_t slot = model == VelocityModel::kTwoStage ? 0 : 1;
    ASSERT_TRUE(fits.accepted[slot]);
    const auto c = CoefficientsOf(fits, model);
    EXPECT_DOUBLE_EQ(c[1], (1.22 - 0.32) / (1.2 - 0.3));
    EXPECT_EQ(c[2], 0);
    std::vector<double> expected(5);
    const double sse = EvaluateResiduals(model, c, fits.widths[slot], rows, expected);
    const std::span<const double> block(fits.residuals.data() + 5 * static_cast<int>(model), 5);
    for (std::size_t i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(block[i], expected[i]);
    // No degrees of freedom: the MSE is the SSE itself.
    EXPECT_DOUBLE_EQ(StatisticOf(fits, model, Statistic::kMeanSquareError), sse);
  }
}

TEST(VelocityModelsTest, EqualStagesAndTwoRowsStillGiveNumbers) {
  // All stages equal: no stage span for the initial slope and windows without width. Two
  // rows: no degrees of freedom for any model.
  const std::vector<double> vi = {0.2, 0.5, 0.9, 1.1, 1.4, 0.7, 0.3, 1.2};
  const std::vector<double> vm = {0.3, 0.5, 1.0, 1.1, 1.5, 0.72, 0.33, 1.25};
  const std::vector<double> flat(8, 2.0);
  for (std::size_t rows : {8u, 2u}) {
    SCOPED_TRACE(rows);
    FourModelFitter fitter;
    ModelFits fits;
    fitter.Fit({std::span(vi).first(rows), std::span(vm).first(rows), std::span(flat).first(rows)},
               fits);
    for (double c : fits.coefficients) EXPECT_TRUE(std::isfinite(c));
    for (double r : fits.residuals) EXPECT_TRUE(std::isfinite(r));
    for (VelocityModel model : kVelocityModels) {
      EXPECT_TRUE(std::isfinite(StatisticOf(fits, model, Statistic::kMeanSquareError)));
    }
  }
}

TEST(VelocityModelsTest, TablesBeyondFiveThousandRowsAreFitted) {
  // More rows than fixed work arrays for 5000 rows would hold: every model is fitted.
  const auto table = td::SlopeChangeAtStage(6000);
  FourModelFitter fitter;
  ModelFits fits;
  fitter.Fit(table.Rows(), fits);
  EXPECT_NEAR(CoefficientsOf(fits, VelocityModel::kTwoStage)[6], 1.8, 0.05);
  EXPECT_LT(StatisticOf(fits, VelocityModel::kTwoStage, Statistic::kMeanSquareError), 2e-5);
  // The linear fit is the least-squares line.
  const ColumnStatistics vi = DescriptiveStatistics(table.velocity_x);
  const ColumnStatistics vm = DescriptiveStatistics(table.mean_velocity);
  double sxy = 0;
  for (std::size_t i = 0; i < 6000; ++i) {
    sxy += (table.velocity_x[i] - vi.mean) * (table.mean_velocity[i] - vm.mean);
  }
  const double slope = sxy / vi.CentredSumOfSquares();
  EXPECT_NEAR(fits.coefficients[1], slope, 1e-6);
  EXPECT_NEAR(fits.coefficients[0], vm.mean - slope * vi.mean, 1e-6);
}

TEST(VelocityModelsTest, EquationTexts) {
  const double c[] = {0.0504, -1.2345, 0.0004, -0.0004, 2, 1e-4, 1.80049};
  struct Case {
    VelocityModel model;
    std::vector<double> coefficients;
    const char* text;
  };
  const Case cases[] = {
      {VelocityModel::kLinear, {c[0], c[1]}, "Vm = 0.050 + -1.234(Vi)"},
      {VelocityModel::kStageVelocity, {c[0], c[1], c[2]}, "Vm = 0.050 + Vi(-1.234 + 0.000xStage)"},
      {VelocityModel::kTwoStage, std::vector<double>(std::begin(c), std::end(c)),
       "For Stage < 1.800 :\nVm = 0.050 + Vi(-1.234 + 0.000xStage)\notherwise\n"
       "Vm = 0.000 + Vi(2.000 + 0.000xStage)"},
      {VelocityModel::kTwoVelocity, std::vector<double>(std::begin(c), std::end(c)),
       "For Vi < 1.800 :\nVm = 0.050 + Vi(-1.234 + 0.000xStage)\notherwise\n"
       "Vm = 0.000 + Vi(2.000 + 0.000xStage)"},
  };
  for (const Case& k : cases) EXPECT_EQ(EquationText(k.model, k.coefficients), k.text);
}

}  // namespace
}  // namespace statvane
