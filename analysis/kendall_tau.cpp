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

std::int64_t Pairs(std::int64_t t) { return t * (t - 1) / 2; }

// Sum of t (t - 1) / 2 over the runs of equal neighbours in [first, last) under `same`.
template <class It, class Same>
std::int64_t TiedPairs(It first, It last, Same same) {
  std::int64_t tied = 0;
  while (first != last) {
    It run = first + 1;
    while (run != last && same(*first, *run)) ++run;
    tied += Pairs(run - first);
    first = run;
  }
  return tied;
}

// Sorts v ascending by bottom-up merging through `tmp` (same size) and answers the number of
// pairs i < j with v[i] > v[j].
std::int64_t SortCountingInversions(std::span<double> v, std::span<double> tmp) {
  const std::size_t n = v.size();
  std::int64_t inversions = 0;
  double* from = v.data();
  double* to = tmp.data();
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, out = lo;
      while (i < mid && j < hi) {
        if (from[j] < from[i]) {
          inversions += static_cast<std::int64_t>(mid - i);
          to[out++] = from[j++];
        } else {
          to[out++] = from[i++];
        }
      }
      while (i < mid) to[out++] = from[i++];
      while (j < hi) to[out++] = from[j++];
    }
    std::swap(from, to);
  }
  if (from != v.data()) std::copy(from, from + n, v.data());
  return inversions;
}

}  // namespace

KendallCounts CountKendallPairs(std::span<const double> x, std::span<const double> y) {
  const std::size_t count = std::min(x.size(), y.size());
  KendallCounts c;
  for (std::size_t j = 0; j + 1 < count; ++j) {
    for (std::size_t k = j + 1; k < count; ++k) {
      const double a1 = x[j] - x[k];
      const double a2 = y[j] - y[k];
      const double product = a1 * a2;
      if (product != 0) {
        ++c.nx;
        ++c.ny;
        // A pair whose product is not a number is neither concordant nor discordant.
        if (product > 0) {
          ++c.s;
        } else if (product < 0) {
          --c.s;
        }
      } else {
        if (a1 != 0) {
          ++c.nx;
          ++c.a;
        }
        if (a2 != 0) {
          ++c.ny;
          ++c.b;
        }
      }
    }
  }
  return c;
}

KendallCounts CountKendall(std::span<const double> x, std::span<const double> y,
                           KendallScratch& scratch) {
  const std::size_t n = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return CountKendallPairs(x, y);
  }
  // Sorted by x, then y: pairs tied in x, and in both, sit in runs; the y values in that
  // order are then out of order exactly for the discordant pairs.
  auto& pairs = scratch.pairs;
  pairs.resize(n);
  for (std::size_t i = 0; i < n; ++i) pairs[i] = {x[i], y[i]};
  std::sort(pairs.begin(), pairs.end());
  const std::int64_t tied_x = TiedPairs(
      pairs.begin(), pairs.end(), [](const auto& p, const auto& q) { return p.first == q.first; });
  const std::int64_t tied_both = TiedPairs(
      pairs.begin(), pairs.end(),
      [](const auto& p, const auto& q) { return p.first == q.first && p.second == q.second; });
  scratch.merge.resize(2 * n);
  const std::span<double> ys(scratch.merge.data(), n);
  for (std::size_t i = 0; i < n; ++i) ys[i] = pairs[i].second;
  const std::int64_t discordant =
      SortCountingInversions(ys, std::span<double>(scratch.merge.data() + n, n));
  const std::int64_t tied_y =
      TiedPairs(ys.begin(), ys.end(), [](double p, double q) { return p == q; });

  const std::int64_t all = Pairs(static_cast<std::int64_t>(n));
  KendallCounts c;
  c.nx = all - tied_x;
  c.ny = all - tied_y;
  c.a = tied_y - tied_both;
  c.b = tied_x - tied_both;
  c.s = all - tied_x - tied_y + tied_both - 2 * discordant;
  return c;
}

KendallResult KendallTau(std::span<const double> x, std::span<const double> y) {
  KendallScratch scratch;
  return KendallTau(x, y, scratch);
}

KendallResult KendallTau(std::span<const double> x, std::span<const double> y,
                         KendallScratch& scratch) {
  const KendallCounts c = CountKendall(x, y, scratch);
  const double n = static_cast<double>(std::min(x.size(), y.size()));
  const auto s = static_cast<double>(c.s);
  const auto a = static_cast<double>(c.a);
  const auto b = static_cast<double>(c.b);
  KendallResult r;
  r.tau = s / (std::sqrt(static_cast<double>(c.nx)) * std::sqrt(static_cast<double>(c.ny)));
  r.z = r.tau / std::sqrt((4 * n + 10) / (9 * n * (n - 1)));
  const double v =
      (n * (n - 1) * (2 * n + 5) - a * (a - 1) * (2 * a + 5) - b * (b - 1) * (2 * b + 5)) / 18 +
      Term(a * (a - 1) * (a - 2) * b * (b - 1) * (b - 2), 9 * n * (n - 1) * (n - 2)) +
      Term(a * (a - 1) * b * (b - 1), 2 * n * (n - 1));
  if (v > 0 && s > 0) {
    r.z2 = (s - 1) / std::sqrt(v);
  } else if (v > 0 && s < 0) {
    r.z2 = (s + 1) / std::sqrt(v);
  }
  r.probability = ComplementaryErrorFunction(std::fabs(r.z2) / 1.4142136);
  return r;
}

}  // namespace statvane
