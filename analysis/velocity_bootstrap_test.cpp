/*
 * Tests the bootstrap's pieces one by one, then BootstrapFit from end to end. The unit tests cover
 * how a draw maps to a row, the rule for counting a TwoStage round, how BootstrapSums drops
 * non-counting rounds and clamps its variance, and QualityScore's factors. The end-to-end tests
 * check the model choice on synthetic tables and that a fixed seed repeats the run. They also
 * check the full-data statistics against the twelve reference gaugings, the degenerate tables of
 * two, three and eight rows, and that no Cp becomes NaN. StatisticOf reads one model's statistic
 * from the full-data block.
 */
#include "velocity_bootstrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "reference_data.h"
#include "velocity_test_tables.h"

namespace statvane {
namespace {

namespace td = testenv::gaugings;

double StatisticOf(const BootstrapResult& r, VelocityModel model, Statistic s) {
  return r.statistics[StatisticIndex(model, s)];
}

TEST(VelocityBootstrapTest, GeneratorDrawsFifteenBitValuesAndRowsInTheTable) {
  // Two generators with the same seed must agree draw for draw, and 100000 draws should reach both
  // ends of the 15-bit range.
  Random15 a(42), b(42);
  int low = Random15::kMax, high = 0;
  for (int i = 0; i < 100000; ++i) {
    const int r = a.Next();
    ASSERT_EQ(r, b.Next());
    low = std::min(low, r);
    high = std::max(high, r);
  }
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, Random15::kMax);

  struct Case {
    int r;
    std::size_t n, row;
  };
  // Each case follows trunc(r / 32768 x n). 16384 of 10 is exactly 5; 32767 of 5 is 4.99985, which
  // truncates to 4; and 32767 of 32768 is the last row.
  const Case cases[] = {{0, 5, 0},     {16384, 10, 5},        {32767, 5, 4},
                        {32767, 1, 0}, {32767, 32768, 32767}, {32767, 40, 39}};
  for (const Case& c : cases) EXPECT_EQ(ResampleIndex(c.r, c.n), c.row) << c.r << " " << c.n;
}

TEST(VelocityBootstrapTest, TwoStageRoundNeedsSixRowsAndSpreadOnEachSide) {
  // Twelve rows, six each side of 2.0 unless a case moves them; MeanVelocity with spread.
  const std::vector<double> stage = {1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 2.5, 2.6, 2.7, 2.8, 2.9, 3.0};
  const std::vector<double> spread = {0.5, 0.9, 0.6, 1.0, 0.55, 0.95,
                                      1.0, 1.4, 1.1, 1.5, 1.05, 1.45};
  // Six equal lower values give a lower variance of 0, so the lower ratio is 0, which falls below
  // 0.1.
  std::vector<double> flat_lower = spread;
  std::fill(flat_lower.begin(), flat_lower.begin() + 6, 0.6);
  std::vector<double> one_at_breakpoint = stage;
  // Moving the first upper row onto 2.0 leaves only five rows above the breakpoint.
  one_at_breakpoint[6] = 2.0;
  struct Case {
    const char* name;
    const std::vector<double>& stage;
    const std::vector<double>& mean_velocity;
    double breakpoint;
    bool counts;
  };
  // At 1.45 only the rows from 1.0 to 1.4 lie below, and at 2.55 only those from 2.6 to 3.0 lie
  // above, five each.
  const Case cases[] = {
      {"six each side", stage, spread, 2.0, true},
      {"five below", stage, spread, 1.45, false},
      {"five above", stage, spread, 2.55, false},
      {"a row at the breakpoint belongs to neither side", one_at_breakpoint, spread, 2.0, false},
      {"no spread below", stage, flat_lower, 2.0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwoStageRoundCounts(c.stage, c.mean_velocity, c.breakpoint), c.counts) << c.name;
  }
}

TEST(VelocityBootstrapTest, RoundsWithoutTwoStageLeaveOutItsValuesOnly) {
  ModelFits fits;
  BootstrapSums sums;
  const double values[] = {0.1, 0.4, 0.1};  // each round's value of every position
  const bool counts[] = {true, false, true};
  for (int round = 0; round < 3; ++round) {
    fits.coefficients.fill(values[round]);
    fits.statistics.fill(values[round]);
    sums.AddRound(fits, counts[round]);
  }
  EXPECT_EQ(sums.rounds(), 3);
  EXPECT_EQ(sums.two_stage_rounds(), 2);
  for (std::size_t j = 0; j < kCoefficientCount; ++j) {
    const bool two_stage = j >= 5 && j <= 11;
    SCOPED_TRACE(j);
    // TwoStage slots see only the counted rounds 0.1 and 0.1, giving mean 0.1 and variance 0. The
    // other slots see 0.1, 0.4 and 0.1, giving mean 0.2 and variance 0.03.
    EXPECT_NEAR(sums.Coefficient(j).mean, two_stage ? 0.1 : 0.2, 1e-15);
    EXPECT_NEAR(sums.Coefficient(j).variance, two_stage ? 0 : 0.03, 1e-15);
  }
  for (std::size_t s = 0; s < kStatisticCount; ++s) {
    const bool two_stage = s >= 11 && s <= 15;
    EXPECT_NEAR(sums.Statistic(s).mean, two_stage ? 0.1 : 0.2, 1e-15) << s;
  }

  // Three equal values: the rounding would make the variance -1.7e-18.
  BootstrapSums same;
  fits.coefficients.fill(0.1);
  for (int round = 0; round < 3; ++round) same.AddRound(fits, true);
  EXPECT_EQ(same.Coefficient(0).variance, 0);

  // One counted round or none: no spread.
  BootstrapSums one;
  // With one counted round and one skipped, the TwoStage slots have c = 1 and report kNoSpread,
  // while the others have c = 2 and mean 0.1.
  one.AddRound(fits, true);
  one.AddRound(fits, false);
  EXPECT_EQ(one.Coefficient(5).mean, kNoSpread);
  EXPECT_EQ(one.Coefficient(5).variance, kNoSpread);
  EXPECT_EQ(one.Statistic(13).variance, kNoSpread);
  EXPECT_NEAR(one.Coefficient(4).mean, 0.1, 1e-15);
  // A fresh object has zero rounds, so every slot reports kNoSpread.
  EXPECT_EQ(BootstrapSums().Statistic(0).mean, kNoSpread);
}

TEST(VelocityBootstrapTest, QualityScore) {
  struct Case {
    double adjusted_r2;
    std::size_t valid;
    double min, max, score;
  };
  // Twelve rows and a range of 1.3 / 0.8 both cap at 1, giving 90. A max of 0 or below gives 0,
  // and the pair 9999 / -9999, left when no row is valid, also gives 0 through its max.
  const Case cases[] = {
      {0.9, 5, 0.2, 1.0, 45}, {0.9, 5, 0.5, 1.0, 28.125}, {0.9, 12, -0.3, 1.0, 90},
      {0.5, 10, 0.0, 0.0, 0}, {0.5, 10, -1.0, -0.2, 0},   {0.9, 0, 9999, -9999, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(QualityScore(c.adjusted_r2, c.valid, c.min, c.max), c.score)
        << c.valid << " " << c.min << " " << c.max;
  }
}

TEST(VelocityBootstrapTest, ChoosesTheTwoSegmentModelOnlyForAChangeOfSlope) {
  Random15 random(1);
  const BootstrapResult change = BootstrapFit(td::SlopeChangeAtStage(40).Rows(), random);
  EXPECT_TRUE(change.best == 2 || change.best == 3) << change.best;
  // Coefficient 11 is TwoStage's breakpoint, which this table is expected to place at 1.8 within
  // 0.05.
  EXPECT_NEAR(change.coefficients[11], 1.8, 0.05);
  // The same generator continues, so this table's rounds use later draws.
  const BootstrapResult line = BootstrapFit(td::NoisyLine(40).Rows(), random);
  EXPECT_TRUE(line.best == 0 || line.best == 1) << line.best;
}

TEST(VelocityBootstrapTest, FixedSeedRepeatsTheRunAndOnlyTheSpreadDependsOnIt) {
  const auto table = td::SlopeChangeAtStage(30);
  Random15 first(2024), again(2024), other(7);
  const BootstrapResult a = BootstrapFit(table.Rows(), first);
  const BootstrapResult b = BootstrapFit(table.Rows(), again);
  const BootstrapResult c = BootstrapFit(table.Rows(), other);
  // Both runs start from seed 2024, so every value must match exactly, not just nearly.
  EXPECT_EQ(a.coefficients, b.coefficients);
  EXPECT_EQ(std::vector<double>(a.statistics.begin(), a.statistics.end()),
            std::vector<double>(b.statistics.begin(), b.statistics.end()));
  EXPECT_EQ(a.residuals, b.residuals);
  EXPECT_EQ(a.best, b.best);
  for (std::size_t j = 0; j < kCoefficientCount; ++j) {
    // The full-data coefficients do not depend on the draws; only the bootstrap slots beyond them
    // change with the seed.
    EXPECT_EQ(a.coefficients[j], c.coefficients[j]) << j;
  }
  EXPECT_NE(a.coefficients[kCoefficientCount], c.coefficients[kCoefficientCount]);
  EXPECT_NE(a.statistics[kStatisticCount + 1], c.statistics[kStatisticCount + 1]);
}

TEST(VelocityBootstrapTest, FullDataStatisticsAtTheFinalCoefficients) {
  // The twelve reference gaugings (statsmodels OLS for the single-segment models).
  const RatingData rows{td::kVelocityX, td::kMeanVelocity, td::kStage};
  Random15 random(5);
  const BootstrapResult r = BootstrapFit(rows, random);
  // Slots 0-1 hold the linear coefficients and 2-4 the StageVelocity ones, and both must match the
  // least-squares values.
  for (std::size_t j = 0; j < 2; ++j)
    EXPECT_NEAR(r.coefficients[j], td::kLinearParameters[j], 1e-6);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_NEAR(r.coefficients[2 + j], td::kStageParameters[j], 1e-6);
  }
  EXPECT_NEAR(StatisticOf(r, VelocityModel::kLinear, Statistic::kMeanSquareError), td::kLinearMse,
              1e-10);
  EXPECT_NEAR(StatisticOf(r, VelocityModel::kStageVelocity, Statistic::kMeanSquareError),
              td::kStageMse, 1e-10);
  EXPECT_NEAR(StatisticOf(r, VelocityModel::kLinear, Statistic::kKendallsTau),
              td::kLinearResidualTau, 1e-6);
  EXPECT_NEAR(StatisticOf(r, VelocityModel::kLinear, Statistic::kProbabilityOfTau),
              td::kLinearProbabilityOfTau, 1e-6);

  // Cp against the lowest MSE, with 7 or 3 parameters for a two-segment model.
  double reference = 1e300;
  for (VelocityModel model : kVelocityModels) {
    reference = std::min(reference, StatisticOf(r, model, Statistic::kMeanSquareError));
  }
  const int p[] = {2, 3, SegmentParameterCount(r.coefficients[11], SentinelRange(td::kStage)),
                   SegmentParameterCount(r.coefficients[18], SentinelRange(td::kVelocityX))};
  std::size_t lowest = 0;
  for (VelocityModel model : kVelocityModels) {
    const std::size_t k = static_cast<std::size_t>(model);
    const double mse = StatisticOf(r, model, Statistic::kMeanSquareError);
    // With n = 12, Cp = (n - p)(MSE - B) / B + p, where B is the lowest MSE.
    EXPECT_NEAR(StatisticOf(r, model, Statistic::kMallowsCp),
                (12 - p[k]) * (mse - reference) / reference + p[k], 1e-9)
        << k;
    // Adjusted R2 = 1 - MSE (n - 1) / SST, using the SST stored in slot 0.
    EXPECT_NEAR(StatisticOf(r, model, Statistic::kAdjustedR2), 1 - mse * 11 / r.statistics[0],
                1e-12);
    // The strict comparison keeps the earlier model on ties, which matches how the best model is
    // chosen.
    if (StatisticOf(r, model, Statistic::kMallowsCp) <
        StatisticOf(r, kVelocityModels[lowest], Statistic::kMallowsCp)) {
      lowest = k;
    }
  }
  EXPECT_EQ(r.best, static_cast<int>(lowest));
  // SST of MeanVelocity, and the bootstrap spread of the statistics beside it.
  EXPECT_NEAR(r.statistics[0], (12 - 1) * td::kLinearMse / (1 - td::kLinearAdjustedR2), 1e-9);
  // Slot 2 x kStatisticCount + 1 holds statistic 1's bootstrap variance, which must be positive.
  EXPECT_GT(r.statistics[2 * kStatisticCount + 1], 0);
}

TEST(VelocityBootstrapTest, ThreeRowsLeaveTheLargerModelsWithoutFreedom) {
  // With n = 3, Linear (p = 2) keeps one degree of freedom, but StageVelocity (p = 3) and the
  // two-segment models (3 or 7) have none.
  const std::vector<double> vi = {0.2, 0.5, 0.9}, vm = {0.3, 0.5, 1.0}, h = {1.0, 1.5, 2.5};
  Random15 random(3);
  const BootstrapResult r = BootstrapFit({vi, vm, h}, random);
  double reference = 1e300;
  for (VelocityModel model : kVelocityModels) {
    reference = std::min(reference, StatisticOf(r, model, Statistic::kMeanSquareError));
  }
  EXPECT_NE(StatisticOf(r, VelocityModel::kLinear, Statistic::kAdjustedR2), 0);
  for (VelocityModel model :
       {VelocityModel::kStageVelocity, VelocityModel::kTwoStage, VelocityModel::kTwoVelocity}) {
    SCOPED_TRACE(ModelName(model));
    const double mse = StatisticOf(r, model, Statistic::kMeanSquareError);
    const int p = model == VelocityModel::kStageVelocity ? 3
                  : model == VelocityModel::kTwoStage
                      ? SegmentParameterCount(r.coefficients[11], SentinelRange(h))
                      : SegmentParameterCount(r.coefficients[18], SentinelRange(vi));
    EXPECT_EQ(StatisticOf(r, model, Statistic::kAdjustedR2), 0);
    // When n <= p, Cp is scaled by n rather than n - p, and the model that sets the reference gets
    // exactly p.
    const double cp = mse == reference ? p : 3 * (mse - reference) / reference + p;
    EXPECT_NEAR(StatisticOf(r, model, Statistic::kMallowsCp), cp, 1e-9 * std::fabs(cp));
  }
  // Resamples of three rows never hold six rows on each side of a breakpoint.
  EXPECT_EQ(r.two_stage_rounds, 0);
}

TEST(VelocityBootstrapTest, TwoStageWithoutCountedRoundsHasNoSpread) {
  // Eight rows: no resample holds six rows on each side of a breakpoint, so no round counts
  // for TwoStage; every other model keeps all twenty rounds.
  const auto table = td::SlopeChangeAtStage(8);
  Random15 random(11);
  const BootstrapResult r = BootstrapFit(table.Rows(), random);
  EXPECT_EQ(r.two_stage_rounds, 0);
  for (std::size_t j = 0; j < kCoefficientCount; ++j) {
    const bool two_stage = j >= 5 && j <= 11;
    // Only TwoStage's slots fall back to kNoSpread; every other model keeps a spread computed from
    // all twenty rounds.
    EXPECT_EQ(r.coefficients[kCoefficientCount + j] == kNoSpread, two_stage) << j;
    EXPECT_NE(r.coefficients[j], kNoSpread) << j;  // the full-data fit accepted a window
  }
  for (std::size_t s = 0; s < kStatisticCount; ++s) {
    const bool two_stage = s >= 11 && s <= 15;
    EXPECT_EQ(r.statistics[kStatisticCount + s] == kNoSpread, two_stage) << s;
    EXPECT_EQ(r.statistics[2 * kStatisticCount + s] == kNoSpread, two_stage) << s;
  }
}

TEST(VelocityBootstrapTest, ZeroMseChoosesTheFirstExactModel) {
  // Two rows: the line through them is exact, and so are the two-segment models, which keep
  // it as their start. The reference MSE is 0, so Cp has no scale: the lowest MSE wins, the
  // first on ties, and no Cp is 0/0.
  const std::vector<double> vi = {0.5, 1.0}, vm = {0.5, 1.0}, h = {1.0, 2.0};
  Random15 random(9);
  const BootstrapResult r = BootstrapFit({vi, vm, h}, random);
  EXPECT_EQ(r.best, 0);
  EXPECT_EQ(StatisticOf(r, VelocityModel::kLinear, Statistic::kMeanSquareError), 0);
  EXPECT_EQ(StatisticOf(r, VelocityModel::kTwoStage, Statistic::kMeanSquareError), 0);
  // Linear sets the zero reference, so its Cp is just its p of 2.
  EXPECT_EQ(StatisticOf(r, VelocityModel::kLinear, Statistic::kMallowsCp), 2);
  for (VelocityModel model : kVelocityModels) {
    EXPECT_FALSE(std::isnan(StatisticOf(r, model, Statistic::kMallowsCp))) << ModelName(model);
  }
}

}  // namespace
}  // namespace statvane
