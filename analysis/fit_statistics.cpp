/*
 * Computes the statistics of one rating fit from its residuals. It forms the sums of squares,
 * error and determination, then per-row leverage and Cook's distance. Each distance is compared
 * against a threshold looked up by row count, and the counts of rows above it set the leverage
 * factor. Last come the coefficient standard errors and the Kendall tau of successive residuals.
 */
#include "fit_statistics.h"

#include <cmath>

#include "column_statistics.h"

namespace statvane {

double CooksDistanceThreshold(RatingMethod method, std::size_t rows) {
  // Range i holds m when kBounds[i] <= m <= kBounds[i + 1]; the first such range wins.
  static constexpr std::size_t kBounds[] = {0, 5, 6, 7, 8, 9, 10, 15, 20, 30, 9999999};
  static constexpr double kLinear[] = {5.4, 4.5, 3.6, 3.3, 3.1, 2.9, 2.6, 2.4, 2.3, 2.3};
  // The zeros below 7 rows make c = 0 for the stage method, so every row with D > 0 counts in both
  // influential counts.
  static constexpr double kStage[] = {0.0, 0.0, 4.1, 3.6, 3.3, 3.0, 2.5, 2.3, 2.1, 2.1};
  for (std::size_t i = 0; i + 1 < std::size(kBounds); ++i) {
    if (kBounds[i] <= rows && rows <= kBounds[i + 1]) {
      return method == RatingMethod::kLinear ? kLinear[i] : kStage[i];
    }
  }
  return 0.0;
}

FitStatistics ComputeFitStatistics(RatingMethod method, const RatingData& data,
                                   std::span<const double> residuals) {
  const std::size_t rows = residuals.size();
  const double m = static_cast<double>(rows);
  const int p = ParameterCount(method);
  FitStatistics s;
  s.observations = static_cast<int>(rows);
  s.dof = rows > static_cast<std::size_t>(p) ? static_cast<int>(rows) - p : 0;

  for (double r : residuals) s.sse += r * r;
  const bool has_dof = s.dof > 0;
  // Without degrees of freedom the MSE falls back to 100, which also keeps Cook's distance below
  // from dividing by zero mse.
  s.mse = has_dof ? s.sse / (m - p) : 100.0;
  // Uses m - p even when that is zero or negative. For 3 rows and p = 3 it gives 1 - 0.9 exp(0) =
  // 0.1.
  s.observations_factor = 1.0 - 0.9 * std::exp(-(m - p) / (5.0 * p));

  const ColumnStatistics vm = DescriptiveStatistics(data.mean_velocity);
  const ColumnStatistics vi = DescriptiveStatistics(data.velocity_x);
  s.sst = vm.CentredSumOfSquares();
  s.r2 = 1.0 - s.sse / s.sst;
  s.adjusted_r2 = has_dof ? 1.0 - (s.sse / s.sst) * (m - 1) / (m - p) : 0.0;

  const double c = CooksDistanceThreshold(method, rows);
  const double sxx = vi.CentredSumOfSquares();
  s.leverage.reserve(rows);
  s.cooks_distance.reserve(rows);
  for (std::size_t i = 0; i < rows; ++i) {
    const double dx = data.velocity_x[i] - vi.mean;
    const double h = 1.0 / m + dx * dx / sxx;
    const double q = 1.0 - h;
    // For a zero residual with mse = 0 this is 0/0 = NaN. Comparisons with NaN are false, so such
    // rows never count as influential.
    const double d = residuals[i] * residuals[i] * h / (p * s.mse * q * q);
    s.leverage.push_back(h);
    s.cooks_distance.push_back(d);
    if (d > c) ++s.influential_rows;
    if (d > 2 * c) ++s.very_influential_rows;
  }
  // One row above c only gives 0.85. One row above 2c counts in both counts and gives 0.85 x 0.7.
  s.leverage_factor = std::pow(0.85, s.influential_rows) * std::pow(0.7, s.very_influential_rows);

  s.coefficient_std_errors = CoefficientStandardErrors(method, data, s.mse);
  if (rows >= 1) {
    KendallScratch scratch;
    s.kendall = SerialKendallTau(residuals, scratch);
  }
  return s;
}

}  // namespace statvane
