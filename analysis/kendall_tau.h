// Kendall's rank correlation of two series with its normal scores and significance.
#pragma once

#include <span>

namespace statvane {

struct KendallResult {
  double tau = 0;          // S / (sqrt(Nx) sqrt(Ny)); NaN when either series is constant
  double z = 0;            // tau over its standard deviation without tie correction
  double z2 = 0;           // continuity-corrected score (S -/+ 1) / sqrt(V) with ties in V
  double probability = 0;  // erfc(|z2| / sqrt 2), the two-sided significance
};

// Kendall's tau of x[i] against y[i] over the first n = min(x.size(), y.size()) pairs.
// The pairs tied in one series only enter the variance V; a term of V whose numerator is
// 0 counts as 0 also where its denominator vanishes (n < 3), so that short series keep a
// defined score.
KendallResult KendallTau(std::span<const double> x, std::span<const double> y);

}  // namespace statvane
