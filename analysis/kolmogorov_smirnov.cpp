/*
 * Computes the two-sample Kolmogorov-Smirnov significance: both samples lose their NaN values and
 * are sorted, then walked together to find the largest gap D between their empirical distribution
 * functions, which is scaled by the sample sizes and passed to KolmogorovSmirnovProbability.
 */
#include "kolmogorov_smirnov.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

#include "distributions.h"

namespace statvane {

double KolmogorovSmirnovTest(std::span<const double> a, std::span<const double> b) {
  // A value that is not a number is no observation: it would stall the walk below.
  std::vector<double> sa, sb;
  std::copy_if(a.begin(), a.end(), std::back_inserter(sa), [](double v) { return !std::isnan(v); });
  std::copy_if(b.begin(), b.end(), std::back_inserter(sb), [](double v) { return !std::isnan(v); });
  if (sa.empty() || sb.empty()) return 1.0;
  std::sort(sa.begin(), sa.end());
  std::sort(sb.begin(), sb.end());
  const double na = static_cast<double>(sa.size());
  const double nb = static_cast<double>(sb.size());
  std::size_t i = 0, j = 0;
  double fa = 0, fb = 0, d = 0;
  while (i < sa.size() && j < sb.size()) {
    const double va = sa[i];
    const double vb = sb[j];
    // When va equals vb both counters step in the same pass, so a value shared by both samples
    // moves both functions before the gap is measured; for example, a = {1} against b = {1} gives
    // D = 0.
    if (va <= vb) fa = static_cast<double>(++i) / na;
    if (vb <= va) fb = static_cast<double>(++j) / nb;
    d = std::max(d, std::fabs(fb - fa));
  }
  const double e = std::sqrt(na * nb / (na + nb));
  return KolmogorovSmirnovProbability((e + 0.12 + 0.11 / e) * d);
}

}  // namespace statvane
