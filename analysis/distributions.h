// Distribution helpers: the complementary error function, the inverse standard normal,
// quantiles of Student's t and the Kolmogorov-Smirnov significance series.
#pragma once

namespace statvane {

// erfc(x) by the Chebyshev-fitted approximation with fractional error below 1.2e-7.
// At x = 0 it answers 1.00000003, not exactly 1.
double ComplementaryErrorFunction(double x);

// The standard normal deviate of lower-tail probability p (Beasley-Springer, AS 111).
// Answers 0 for p <= 0 and p >= 1.
double InverseNormal(double p);

// The t with P(T <= t) = p for Student's t with `df` degrees of freedom (Hill, Algorithm
// 396). Answers -1.0 for p <= 0, p >= 1 or df < 1.
double StudentTQuantile(double p, double df);

// Q(lambda) = 2 * sum_{j>=1} (-1)^(j-1) exp(-2 j^2 lambda^2), the significance of a
// Kolmogorov-Smirnov statistic. Answers 1.0 when the series does not settle in 10000 terms.
double KolmogorovSmirnovProbability(double lambda);

}  // namespace statvane
