// The bootstrap of the velocity-index rating: the four models fitted to 20 resamples of the
// table and then to the table itself, the spread of every coefficient and statistic over the
// rounds, the full-data statistics, the best model and its quality score.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "kendall_tau.h"
#include "random15.h"
#include "rating_fit.h"
#include "velocity_models.h"

namespace statvane {

inline constexpr int kBootstrapRounds = 20;
// The mean and variance of a value that fewer than two rounds counted.
inline constexpr double kNoSpread = 99999;

// The row that draw r (0 to Random15::kMax) picks of n: trunc(r / 32768 n), at most n - 1.
std::size_t ResampleIndex(int r, std::size_t n);

// Whether a round's TwoStage fit counts in the spread: the rows with Stage below and above
// the breakpoint (a row at it belongs to neither) must each number at least 6, and each
// side's ratio n s_side^2 / (count_side s^2) must not lie below 0.1 (s^2 the MeanVelocity
// variance of all n rows, each variance with divisor count - 1).
bool TwoStageRoundCounts(std::span<const double> stage, std::span<const double> mean_velocity,
                         double breakpoint);

struct Moments {
  double mean = 0;
  double variance = 0;
};

// The sums of every coefficient and statistic over the rounds, and their squares. A round
// whose TwoStage fit does not count adds everything but TwoStage's coefficients (5-11) and
// statistics (11-15).
class BootstrapSums {
 public:
  void AddRound(const ModelFits& fits, bool two_stage_counts);
  // Over the rounds that counted it: mean = sum / c, variance = (sum of squares - c mean^2) /
  // (c - 1), raised to 0 where rounding leaves it below; both kNoSpread when c <= 1.
  Moments Coefficient(std::size_t j) const;
  Moments Statistic(std::size_t s) const;
  int rounds() const { return rounds_; }
  int two_stage_rounds() const { return two_stage_rounds_; }

 private:
  int rounds_ = 0;
  int two_stage_rounds_ = 0;
  std::array<double, kCoefficientCount> coefficient_sum_{}, coefficient_squares_{};
  std::array<double, kStatisticCount> statistic_sum_{}, statistic_squares_{};
};

// Kendall's tau of each model's block of m residuals (model-major), each residual against the
// next, into its KendallsTau in `statistics` (the layout of StatisticIndex), and half its
// probability into its ProbabilityofTau.
void PutKendallStatistics(std::span<const double> residuals, std::size_t m,
                          std::span<double> statistics, KendallScratch& scratch);
// The same for one model's block of residuals.
void PutKendallStatistic(VelocityModel model, std::span<const double> block,
                         std::span<double> statistics, KendallScratch& scratch);

struct BootstrapResult {
  // 0-18: the full-data coefficients; 19 + j: the bootstrap variance of coefficient j.
  std::array<double, 2 * kCoefficientCount> coefficients{};
  // 0-20: the full-data statistics; 21 + s: the bootstrap mean and 42 + s the variance of
  // statistic s.
  std::array<double, 3 * kStatisticCount> statistics{};
  // Row i of model k at k n + i, at the full-data coefficients.
  std::vector<double> residuals;
  // The transition width each two-segment model was evaluated with (0 when the full-data fit
  // accepted no window: the breakpoint is then a sharp split).
  std::array<double, 2> widths{};
  int two_stage_rounds = 0;  // rounds whose TwoStage fit counted
  int best = 0;              // the model with the lowest Mallows Cp
};

// How the bootstrap's fits are spread over threads.
struct BootstrapOptions {
  // 0: as many as the processors this process may run on; 1: every fit in order on the
  // calling thread. Never more than the 21 fits. The results do not depend on it.
  unsigned threads = 0;
};

// The whole bootstrap over the n rows of `table` (n >= 1), drawing from `random`. A
// two-segment model whose full-data fit accepts no window keeps its bootstrap means as its
// coefficients. The MSE divides by n - p, or is the SSE itself when n <= p; the reference of
// Cp is the lowest finite non-negative MSE; models 1 to 3 with n <= p (7 or 3 for a
// two-segment model by its breakpoint) have AdjustedR2 0 and Cp n (MSE - B)/B + p.
// With several threads every resample is drawn first, in round order, and the rounds and
// the full-data fit run side by side; what a round whose window search accepts nothing
// carries over from the round before is applied afterwards, in round order, so that the
// result is that of the rounds run one after another, bit for bit.
BootstrapResult BootstrapFit(const RatingData& table, Random15& random,
                             BootstrapOptions options = {});

// 100 a min(1, valid / 10) min(1, (max - min) / (0.8 max)) for an adjusted R2 a and the
// VelocityX range of the valid rows; the range factor is 0 when max is not above 0.
double QualityScore(double adjusted_r2, std::size_t valid_rows, double velocity_x_min,
                    double velocity_x_max);

}  // namespace statvane
