// The statistics of one fitted rating model: error, determination, leverage, Cook's
// distance and the serial correlation of the residuals.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "kendall_tau.h"
#include "rating_fit.h"

namespace statvane {

// The Cook's distance above which a row counts as influential, by row count and method
// (0 for more than 9,999,999 rows).
double CooksDistanceThreshold(RatingMethod method, std::size_t rows);

struct FitStatistics {
  int observations = 0;    // m, every row of the table
  int dof = 0;             // m - p, or 0 when that is negative
  double sse = 0;          // sum of squared residuals
  double mse = 0;          // sse / (m - p), or 100 without degrees of freedom
  double sst = 0;          // centred sum of squares of MeanVelocity
  double r2 = 0;           // 1 - sse / sst
  double adjusted_r2 = 0;  // 1 - (sse / sst)(m - 1)/(m - p), or 0 without degrees of freedom
  double observations_factor = 0;              // 1 - 0.9 exp(-(m - p) / (5p))
  double kolmogorov_smirnov_factor = 1.0;      // no result of the run feeds it
  double leverage_factor = 0;                  // 0.85^(rows with D > c) x 0.7^(rows with D > 2c)
  int influential_rows = 0;                    // rows with D > c
  int very_influential_rows = 0;               // rows with D > 2c
  std::vector<double> leverage;                // h_i = 1/m + (Vi_i - mean)^2 / Sxx
  std::vector<double> cooks_distance;          // r_i^2 h_i / (p mse (1 - h_i)^2)
  std::vector<double> coefficient_std_errors;  // see CoefficientStandardErrors
  KendallResult kendall;                       // each residual against the next one (n = m - 1)
};

// The statistics of a fit of `method` to every row of `data` with these residuals
// (Vm - model, one per row). Every sum runs over the same rows the fit used, so the mean and
// Sxx of VelocityX and the SST of MeanVelocity include rows marked invalid. The leverage is
// that of the index velocity alone, for both methods.
FitStatistics ComputeFitStatistics(RatingMethod method, const RatingData& data,
                                   std::span<const double> residuals);

}  // namespace statvane
