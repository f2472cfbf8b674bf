#include "kendall_tau.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "distributions.h"

namespace statvane {

namespace {
// numerator / denominator, where a zero numerator is 0 whatever the denominator.
double Term(double numerator, double denominator) {
  return numerator == 0 ? 0.0 : numerator / denominator;
}
}  // namespace

KendallResult KendallTau(std::span<const double> x, std::span<const double> y) {
  const std::size_t count = std::min(x.size(), y.size());
  double s = 0, nx = 0, ny = 0, a = 0, b = 0;
  for (std::size_t j = 0; j + 1 < count; ++j) {
    for (std::size_t k = j + 1; k < count; ++k) {
      const double a1 = x[j] - x[k];
      const double a2 = y[j] - y[k];
      const double product = a1 * a2;
      if (product != 0) {
        ++nx;
        ++ny;
        // A pair whose product is not a number is neither concordant nor discordant.
        if (product > 0) {
          ++s;
        } else if (product < 0) {
          --s;
        }
      } else {
        if (a1 != 0) {
          ++nx;
          ++a;
        }
        if (a2 != 0) {
          ++ny;
          ++b;
        }
      }
    }
  }
  const double n = static_cast<double>(count);
  KendallResult r;
  r.tau = s / (std::sqrt(nx) * std::sqrt(ny));
  r.z = r.tau / std::sqrt((4 * n + 10) / (9 * n * (n - 1)));
  const double v =
      (n * (n - 1) * (2 * n + 5) - a * (a - 1) * (2 * a + 5) - b * (b - 1) * (2 * b + 5)) / 18 +
      Term(a * (a - 1) * (a - 2) * b * (b - 1) * (b - 2), 9 * n * (n - 1) * (n - 2)) +
      Term(a * (a - 1) * b * (b - 1), 2 * n * (n - 1));
  if (s > 0) {
    r.z2 = (s - 1) / std::sqrt(v);
  } else if (s < 0) {
    r.z2 = (s + 1) / std::sqrt(v);
  }
  r.probability = ComplementaryErrorFunction(std::fabs(r.z2) / 1.4142136);
  return r;
}

}  // namespace statvane
