/*
 * Provides approximations of probability functions: the complementary error function, the inverse
 * standard normal, Student's t quantiles built on the inverse normal, and the Kolmogorov-Smirnov
 * tail probability. Each is a stateless closed-form or series evaluation, and invalid arguments
 * give fixed values instead of raising.
 */
#include "distributions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace statvane {

double ComplementaryErrorFunction(double x) {
  const double z = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double r =
      t *
      std::exp(
          -z * z - 1.26551223 +
          t * (1.00002368 +
               t * (0.37409196 +
                    t * (0.09678418 +
                         t * (-0.18628806 +
                              t * (0.27886807 + t * (-1.13520398 +
                                                     t * (1.48851587 + t * (-0.82215223 +
                                                                            t * 0.17087277)))))))));
  // The polynomial is evaluated at |x| only; a negative x uses erfc(x) = 2 - erfc(-x).
  return x >= 0 ? r : 2.0 - r;
}

double InverseNormal(double p) {
  const double q = p - 0.5;
  // Near the median, a rational function of q² is used; farther out, the tail branch works on
  // sqrt(-log) of the smaller tail area.
  if (std::fabs(q) <= 0.42) {
    const double r = q * q;
    return q * (((-25.44106049637 * r + 41.39119773534) * r - 18.61500062529) * r + 2.50662823884) /
           ((((3.13082909833 * r - 21.06224101826) * r + 23.08336743743) * r - 8.4735109309) * r +
            1.0);
  }
  double r = q < 0 ? p : 1.0 - p;
  // A p of 0, 1 or NaN leaves no positive tail area, and 0 is returned.
  if (!(r > 0)) return 0.0;
  r = std::sqrt(-std::log(r));
  const double v = (((2.32121276858 * r + 4.85014127135) * r - 2.29796479134) * r - 2.78718931138) /
                   ((1.63706781897 * r + 3.54388924762) * r + 1.0);
  return q < 0 ? -v : v;
}

double StudentTQuantile(double p, double df) {
  // -1 marks a probability outside (0, 1) or df below 1.
  if (!(p > 0 && p < 1 && df >= 1)) return -1.0;
  const bool lower = p <= 0.5;
  // For example, p = 0.025 and df = 2 give two_tailed 0.05, then t = sqrt(2 / (0.05 × 1.95) - 2) ≈
  // 4.303, returned as -4.303 because p is in the lower half.
  const double two_tailed = 2.0 * std::min(p, 1.0 - p);
  constexpr double kHalfPi = std::numbers::pi / 2;
  double t;
  if (std::fabs(df - 2.0) < 1e-12) {
    t = std::sqrt(2.0 / (two_tailed * (2.0 - two_tailed)) - 2.0);
  } else if (df < 1.000000000001) {
    // At df 1, the quantile is the cotangent of two_tailed × π/2; for example, p = 0.25 gives
    // cot(π/4) = 1, returned as -1.
    t = std::cos(two_tailed * kHalfPi) / std::sin(two_tailed * kHalfPi);
  } else {
    const double a = 1.0 / (df - 0.5);
    const double b = 48.0 / (a * a);
    double c = ((20700.0 * a / b - 98.0) * a - 16.0) * a + 96.36;
    const double d = ((94.5 / (b + c) - 3.0) / b + 1.0) * std::sqrt(a * kHalfPi) * df;
    double y = std::pow(d * two_tailed, 2.0 / df);
    if (y > 0.05 + a) {
      const double x = InverseNormal(0.5 * two_tailed);
      y = x * x;
      if (df < 5) c += 0.3 * (df - 4.5) * (x + 0.6);
      c = (((0.05 * d * x - 5.0) * x - 7.0) * x - 2.0) * x + b + c;
      y = (((((0.4 * y + 6.3) * y + 36.0) * y + 94.5) / c - y - 3.0) / b + 1.0) * x;
      y = a * y * y;
      y = y > 0.002 ? std::exp(y) - 1.0 : 0.5 * y * y + y;
    } else {
      y = ((1.0 / (((df + 6.0) / (df * y) - 0.089 * d - 0.822) * (df + 2.0) * 3.0) +
            0.5 / (df + 4.0)) *
               y -
           1.0) *
              (df + 1.0) / (df + 2.0) +
          1.0 / y;
    }
    t = std::sqrt(df * y);
  }
  return lower ? -t : t;
}

double KolmogorovSmirnovProbability(double lambda) {
  constexpr int kMaxTerms = 10000;
  const double a2 = -2.0 * lambda * lambda;
  double sign = 2.0;
  double sum = 0.0;
  double previous = 0.0;  // |previous term|; the first term has none
  for (int j = 1; j <= kMaxTerms; ++j) {
    // Each term is ±2·exp(-2 j² λ²), with signs alternating from +2.
    const double term = sign * std::exp(a2 * j * j);
    sum += term;
    // The series stops when a term is tiny beside the previous term or beside the running sum.
    if ((j > 1 && std::fabs(term) <= 1e-4 * previous) || std::fabs(term) <= 1e-8 * sum) {
      return sum;
    }
    sign = -sign;
    previous = std::fabs(term);
  }
  // If the series never settles, 1 is returned; at lambda 0 every term is ±2 and the sum keeps
  // swinging between 2 and 0.
  return 1.0;
}

}  // namespace statvane
