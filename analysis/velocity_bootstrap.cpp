/*
 * Carries out the bootstrap: picking rows for resamples, deciding whether a round's TwoStage fit
 * counts, keeping running sums per coefficient and statistic, and a final full-data pass.
 * BootstrapFit checks the table and has FitRoundsSideBySide or FitRoundsInOrder produce the round
 * sums and the full-data fits. It then copies the variances, means and full-data coefficients into
 * the result. Next it evaluates every model again at those coefficients to get residuals and MSE,
 * and derives adjusted R2 and Mallows Cp against one reference MSE shared by all models. Finally
 * it adds Kendall's tau of each model's residuals and chooses the best model.
 */
#include "velocity_bootstrap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "best_method.h"
#include "bootstrap_rounds.h"
#include "column_statistics.h"

namespace statvane {

namespace {

constexpr std::size_t kTwoStageFirstCoefficient = 5;  // 5-11
constexpr std::size_t kTwoStageFirstStatistic = 11;   // 11-15

// The ranges are half-open: 5 + 7 covers coefficients 5 to 11, and 11 + 5 covers statistics 11 to
// 15.
bool IsTwoStageCoefficient(std::size_t j) {
  return j >= kTwoStageFirstCoefficient && j < kTwoStageFirstCoefficient + 7;
}
bool IsTwoStageStatistic(std::size_t s) {
  return s >= kTwoStageFirstStatistic && s < kTwoStageFirstStatistic + 5;
}

// This is a one-pass variance from running sums. For example, the values 0.1, 0.4 and 0.1 give a
// sum of 0.6, squares of 0.18 and a mean of 0.2, so the variance is (0.18 - 3 x 0.04) / 2 = 0.03.
Moments MomentsOf(double sum, double squares, int count) {
  if (count <= 1) return {kNoSpread, kNoSpread};
  const double c = count;
  Moments m;
  m.mean = sum / c;
  m.variance = (squares - c * m.mean * m.mean) / (c - 1);
  // Cancellation can leave equal values slightly below zero, so the variance is clamped to 0.
  if (m.variance < 0) m.variance = 0;
  return m;
}

// Mean and variance (divisor count - 1) of the values where `take` holds.
template <class Take>
void SideMoments(std::span<const double> values, Take take, std::size_t* count, double* variance) {
  double sum = 0;
  std::size_t c = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (take(i)) {
      sum += values[i];
      ++c;
    }
  }
  *count = c;
  *variance = 0;
  if (c < 2) return;
  const double mean = sum / static_cast<double>(c);
  // The second pass subtracts the mean before squaring, which avoids the cancellation that the
  // sum-of-squares form would bring.
  double centred = 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (take(i)) centred += (values[i] - mean) * (values[i] - mean);
  }
  *variance = centred / static_cast<double>(c - 1);
}

}  // namespace

std::size_t ResampleIndex(int r, std::size_t n) {
  // r / 32768 maps a 15-bit draw into [0, 1), and multiplying by n then truncating gives a row.
  // For example, r = 16384 with n = 10 gives 5. The min keeps rounding from reaching n, and n = 0
  // yields 0.
  const auto j = static_cast<std::size_t>(std::trunc(r * (1.0 / 32768) * static_cast<double>(n)));
  return n == 0 ? 0 : std::min(j, n - 1);
}

bool TwoStageRoundCounts(std::span<const double> stage, std::span<const double> mean_velocity,
                         double breakpoint) {
  const std::size_t n = mean_velocity.size();
  std::size_t all_count = 0, lower_count = 0, upper_count = 0;
  double all = 0, lower = 0, upper = 0;
  // The variance of all rows is the denominator of both side ratios.
  SideMoments(
      mean_velocity, [](std::size_t) { return true; }, &all_count, &all);
  SideMoments(
      mean_velocity, [&](std::size_t i) { return stage[i] < breakpoint; }, &lower_count, &lower);
  SideMoments(
      mean_velocity, [&](std::size_t i) { return stage[i] > breakpoint; }, &upper_count, &upper);
  if (lower_count < 6 || upper_count < 6) return false;
  const double rows = static_cast<double>(n);
  // Each ratio is the side's variance over the overall variance, scaled by n over the side's
  // count. With 12 rows and 6 below, it is 2 s_lower^2 / s^2.
  const double lower_ratio = rows * lower / (static_cast<double>(lower_count) * all);
  const double upper_ratio = rows * upper / (static_cast<double>(upper_count) * all);
  // Because the test is written as !(x < 0.1), a NaN ratio does not fail it.
  return !(lower_ratio < 0.1) && !(upper_ratio < 0.1);
}

void BootstrapSums::AddRound(const ModelFits& fits, bool two_stage_counts) {
  ++rounds_;
  if (two_stage_counts) ++two_stage_rounds_;
  for (std::size_t j = 0; j < kCoefficientCount; ++j) {
    // Slots of a non-counting TwoStage fit are skipped entirely, so their sums hold only the
    // rounds counted in two_stage_rounds_, which Coefficient and Statistic use as the divisor.
    if (!two_stage_counts && IsTwoStageCoefficient(j)) continue;
    coefficient_sum_[j] += fits.coefficients[j];
    coefficient_squares_[j] += fits.coefficients[j] * fits.coefficients[j];
  }
  for (std::size_t s = 0; s < kStatisticCount; ++s) {
    if (!two_stage_counts && IsTwoStageStatistic(s)) continue;
    statistic_sum_[s] += fits.statistics[s];
    statistic_squares_[s] += fits.statistics[s] * fits.statistics[s];
  }
}

Moments BootstrapSums::Coefficient(std::size_t j) const {
  return MomentsOf(coefficient_sum_[j], coefficient_squares_[j],
                   IsTwoStageCoefficient(j) ? two_stage_rounds_ : rounds_);
}

Moments BootstrapSums::Statistic(std::size_t s) const {
  return MomentsOf(statistic_sum_[s], statistic_squares_[s],
                   IsTwoStageStatistic(s) ? two_stage_rounds_ : rounds_);
}

void PutKendallStatistic(VelocityModel model, std::span<const double> block,
                         std::span<double> statistics, KendallScratch& scratch) {
  const KendallResult k = SerialKendallTau(block, scratch);
  statistics[StatisticIndex(model, Statistic::kKendallsTau)] = k.tau;
  statistics[StatisticIndex(model, Statistic::kProbabilityOfTau)] = 0.5 * k.probability;
}

void PutKendallStatistics(std::span<const double> residuals, std::size_t m,
                          std::span<double> statistics, KendallScratch& scratch) {
  for (VelocityModel model : kVelocityModels) {
    // Residuals are stored model-major, so the block of the model with enum value k starts at k m.
    PutKendallStatistic(model, residuals.subspan(static_cast<std::size_t>(model) * m, m),
                        statistics, scratch);
  }
}

BootstrapResult BootstrapFit(const RatingData& table, Random15& random, BootstrapOptions options) {
  const std::size_t n = table.velocity_x.size();
  if (n == 0 || table.mean_velocity.size() != n || table.stage.size() != n) {
    throw std::invalid_argument("bootstrap: no rows or inputs of different lengths");
  }
  // These ranges, together with each breakpoint, set how many parameters a two-segment model
  // counts for Cp.
  const ValueRange vx_range = SentinelRange(table.velocity_x);
  const ValueRange stage_range = SentinelRange(table.stage);
  // The SST of MeanVelocity goes into statistics slot 0 and is the base for adjusted R2.
  const double sst = DescriptiveStatistics(table.mean_velocity).CentredSumOfSquares();

  const unsigned threads = BootstrapThreads(options.threads);
  const BootstrapRounds rounds =
      threads > 1 ? FitRoundsSideBySide(table, random, threads) : FitRoundsInOrder(table, random);
  const BootstrapSums& sums = rounds.sums;
  const ModelFits& fits = rounds.full;

  BootstrapResult result;
  result.two_stage_rounds = sums.two_stage_rounds();
  for (std::size_t j = 0; j < kCoefficientCount; ++j) {
    // Only each coefficient's variance over the rounds is kept; its bootstrap mean is not stored.
    result.coefficients[kCoefficientCount + j] = sums.Coefficient(j).variance;
  }
  for (std::size_t s = 0; s < kStatisticCount; ++s) {
    const Moments m = sums.Statistic(s);
    result.statistics[kStatisticCount + s] = m.mean;
    result.statistics[2 * kStatisticCount + s] = m.variance;
  }
  std::copy(fits.coefficients.begin(), fits.coefficients.end(), result.coefficients.begin());
  for (std::size_t slot = 0; slot < 2; ++slot) {
    result.widths[slot] = fits.accepted[slot] ? fits.widths[slot] : 0.0;
  }

  // Every model evaluated again at its final coefficients over the table.
  const std::span<const double> c(result.coefficients.data(), kCoefficientCount);
  result.residuals.resize(kVelocityModelCount * n);
  std::array<double, kVelocityModelCount> mse{}, cp{};
  std::array<int, kVelocityModelCount> p{};
  double reference = std::numeric_limits<double>::infinity();
  for (VelocityModel model : kVelocityModels) {
    const std::size_t k = static_cast<std::size_t>(model);
    // Only the two-segment models take a transition width: slot 0 belongs to TwoStage and slot 1
    // to TwoVelocity.
    const double width = model == VelocityModel::kTwoStage      ? result.widths[0]
                         : model == VelocityModel::kTwoVelocity ? result.widths[1]
                                                                : 0.0;
    const double sse =
        EvaluateResiduals(model, c.subspan(CoefficientOffset(model), CoefficientCount(model)),
                          width, table, std::span<double>(result.residuals).subspan(k * n, n));
    mse[k] = MeanSquareError(sse, n, CoefficientCount(model));
    // The reference MSE must be folded over all four models before any Cp is computed, which is
    // why a second loop follows.
    reference = LowerReferenceMse(reference, mse[k]);
  }
  // Linear counts 2 parameters and StageVelocity 3, while each two-segment model's count depends
  // on where its breakpoint falls within the column's range.
  p[0] = 2;
  p[1] = 3;
  p[2] = SegmentParameterCount(c[kTwoStageBreakpoint], stage_range);
  p[3] = SegmentParameterCount(c[kTwoVelocityBreakpoint], vx_range);
  result.statistics[0] = sst;
  for (VelocityModel model : kVelocityModels) {
    const std::size_t k = static_cast<std::size_t>(model);
    const FitQuality quality = AdjustedR2AndCp(model, n, p[k], mse[k], sst, reference);
    cp[k] = quality.mallows_cp;
    result.statistics[StatisticIndex(model, Statistic::kMeanSquareError)] = mse[k];
    result.statistics[StatisticIndex(model, Statistic::kAdjustedR2)] = quality.adjusted_r2;
    result.statistics[StatisticIndex(model, Statistic::kMallowsCp)] = cp[k];
  }

  KendallScratch scratch;
  PutKendallStatistics(result.residuals, n, result.statistics, scratch);
  // The MSEs and the reference are passed along with Cp, so the choice can still be made when the
  // reference is 0 and Cp carries no scale.
  result.best = static_cast<int>(ChooseLowestCp(cp, mse, reference));
  return result;
}

double QualityScore(double adjusted_r2, std::size_t valid_rows, double velocity_x_min,
                    double velocity_x_max) {
  // The observations factor saturates at 10 valid rows, and the range factor saturates at a spread
  // of 80 % of the maximum. For example, a = 0.9 with 5 rows, min 0.2 and max 1.0 gives 100 x 0.9
  // x 0.5 x 1 = 45. Raising min to 0.5 makes the range factor 0.625, giving 28.125.
  const double observations = std::min(1.0, static_cast<double>(valid_rows) / 10);
  const double range =
      velocity_x_max > 0 ? std::min(1.0, (velocity_x_max - velocity_x_min) / (0.8 * velocity_x_max))
                         : 0.0;
  return 100 * adjusted_r2 * observations * range;
}

}  // namespace statvane
