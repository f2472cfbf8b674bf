#include "kendall_tau.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>
#include <vector>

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
// pairs i < j with v[i] > v[j]. The merge picks without a branch: on series in no order a
// branch would be mispredicted at every other step.
template <class T>
std::int64_t SortCountingInversions(std::span<T> v, std::span<T> tmp) {
  const std::size_t n = v.size();
  std::int64_t inversions = 0;
  T* from = v.data();
  T* to = tmp.data();
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      const std::size_t mid = std::min(lo + width, n);
      const std::size_t hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, out = lo;
      while (i < mid && j < hi) {
        const T left = from[i], right = from[j];
        const bool take_right = right < left;
        to[out++] = take_right ? right : left;
        inversions += take_right ? static_cast<std::int64_t>(mid - i) : 0;
        j += take_right;
        i += !take_right;
      }
      while (i < mid) to[out++] = from[i++];
      while (j < hi) to[out++] = from[j++];
    }
    std::swap(from, to);
  }
  if (from != v.data()) std::copy(from, from + n, v.data());
  return inversions;
}

// An unsigned key that orders as the finite value v does; both zeros get the key of 0.
std::uint64_t SortKey(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v);
  constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  return bits & kSign ? ~bits : bits | kSign;
}

// Sorts `keys` ascending and answers in `positions` where each key stood before, through
// the buffers of the same sizes: by comparison for a few keys, else by least significant
// digit first, a pass whose digit every key shares left out.
void SortByKey(std::span<std::uint64_t> keys, std::span<std::uint32_t> positions,
               std::span<std::uint64_t> key_buffer, std::span<std::uint32_t> position_buffer) {
  constexpr int kBits = 11, kPasses = 6;  // 66 bits
  constexpr std::size_t kBuckets = std::size_t{1} << kBits;
  constexpr std::size_t kFewKeys = 512;  // below this the digit counts cost more than a sort
  const std::size_t n = keys.size();
  for (std::size_t i = 0; i < n; ++i) positions[i] = static_cast<std::uint32_t>(i);
  if (n < 2) return;
  if (n < kFewKeys) {
    std::copy(keys.begin(), keys.end(), key_buffer.begin());
    std::sort(positions.begin(), positions.end(),
              [&](std::uint32_t a, std::uint32_t b) { return key_buffer[a] < key_buffer[b]; });
    for (std::size_t k = 0; k < n; ++k) keys[k] = key_buffer[positions[k]];
    return;
  }
  std::vector<std::uint32_t> counts(kPasses * kBuckets, 0);
  for (std::uint64_t key : keys) {
    for (int p = 0; p < kPasses; ++p)
      ++counts[p * kBuckets + ((key >> (p * kBits)) & (kBuckets - 1))];
  }
  std::uint64_t* from_keys = keys.data();
  std::uint32_t* from_positions = positions.data();
  std::uint64_t* to_keys = key_buffer.data();
  std::uint32_t* to_positions = position_buffer.data();
  for (int p = 0; p < kPasses; ++p) {
    std::uint32_t* const start = counts.data() + p * kBuckets;
    const int shift = p * kBits;
    if (start[(from_keys[0] >> shift) & (kBuckets - 1)] == n) continue;
    std::uint32_t offset = 0;
    for (std::size_t b = 0; b < kBuckets; ++b) offset += std::exchange(start[b], offset);
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t at = start[(from_keys[i] >> shift) & (kBuckets - 1)]++;
      to_keys[at] = from_keys[i];
      to_positions[at] = from_positions[i];
    }
    std::swap(from_keys, to_keys);
    std::swap(from_positions, to_positions);
  }
  if (from_keys != keys.data()) {
    std::copy(from_keys, from_keys + n, keys.data());
    std::copy(from_positions, from_positions + n, positions.data());
  }
}

bool AllFinite(std::span<const double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The counts from the pair counts of ties and the discordant pairs among n pairs.
KendallCounts FromTies(std::int64_t n, std::int64_t tied_x, std::int64_t tied_y,
                       std::int64_t tied_both, std::int64_t discordant) {
  const std::int64_t all = Pairs(n);
  KendallCounts c;
  c.nx = all - tied_x;
  c.ny = all - tied_y;
  c.a = tied_y - tied_both;
  c.b = tied_x - tied_both;
  c.s = all - tied_x - tied_y + tied_both - 2 * discordant;
  return c;
}

// Tau, its scores and significance from the counts over n pairs.
KendallResult KendallScores(const KendallCounts& c, std::size_t pairs) {
  const double n = static_cast<double>(pairs);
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
  if (!AllFinite(x.first(n)) || !AllFinite(y.first(n))) return CountKendallPairs(x, y);
  // Sorted by x, then y: pairs tied in x, and in both, sit in runs; the y values in that
  // order are then out of order exactly for the discordant pairs.
  const std::span<std::pair<double, double>> pairs = scratch.pairs.First(n);
  for (std::size_t i = 0; i < n; ++i) pairs[i] = {x[i], y[i]};
  std::sort(pairs.begin(), pairs.end());
  const std::int64_t tied_x = TiedPairs(
      pairs.begin(), pairs.end(), [](const auto& p, const auto& q) { return p.first == q.first; });
  const std::int64_t tied_both = TiedPairs(
      pairs.begin(), pairs.end(),
      [](const auto& p, const auto& q) { return p.first == q.first && p.second == q.second; });
  const std::span<double> merge = scratch.merge.First(2 * n);
  const std::span<double> ys = merge.first(n);
  for (std::size_t i = 0; i < n; ++i) ys[i] = pairs[i].second;
  const std::int64_t discordant = SortCountingInversions(ys, merge.subspan(n));
  const std::int64_t tied_y =
      TiedPairs(ys.begin(), ys.end(), [](double p, double q) { return p == q; });
  return FromTies(static_cast<std::int64_t>(n), tied_x, tied_y, tied_both, discordant);
}

KendallCounts CountSerialKendall(std::span<const double> series, KendallScratch& scratch) {
  const std::size_t count = series.size();
  if (count < 2) return {};
  const std::span<const double> x = series.first(count - 1), y = series.subspan(1);
  if (!AllFinite(series)) return CountKendallPairs(x, y);
  if (count > std::numeric_limits<std::uint32_t>::max()) return CountKendall(x, y, scratch);
  const std::size_t n = count - 1;

  // One sort ranks every value; equal values (the two zeros among them) share a rank.
  const std::span<std::uint64_t> keys = scratch.keys.First(2 * count);
  const std::span<std::uint32_t> positions = scratch.positions.First(2 * count);
  const std::span<std::uint64_t> key = keys.first(count);
  const std::span<std::uint32_t> position = positions.first(count);
  for (std::size_t i = 0; i < count; ++i) key[i] = SortKey(series[i]);
  SortByKey(key, position, keys.subspan(count), positions.subspan(count));
  std::uint32_t* const rank = scratch.ranks.First(count + 2 * n).data();
  std::uint32_t r = 0;
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0 && key[k] != key[k - 1]) ++r;
    rank[position[k]] = r;
  }

  // Pair i is (rank of value i, rank of value i + 1). In the sorted order (the last value has
  // no pair of its own) the pairs come by x; each run tied in x is then ordered by y, so that
  // the y ranks in that order are out of order exactly for the discordant pairs.
  const std::span<std::uint32_t> ys(rank + count, n), tmp(rank + count + n, n);
  std::int64_t tied_x = 0, tied_both = 0;
  std::size_t out = 0, run = 0;
  std::uint32_t run_rank = 0;
  auto close_run = [&] {
    if (out - run < 2) return;
    tied_x += Pairs(static_cast<std::int64_t>(out - run));
    std::sort(ys.begin() + run, ys.begin() + out);
    tied_both += TiedPairs(ys.begin() + run, ys.begin() + out,
                           [](std::uint32_t p, std::uint32_t q) { return p == q; });
  };
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t i = position[k];
    if (i == n) continue;
    if (rank[i] != run_rank || out == 0) {
      close_run();
      run = out;
      run_rank = rank[i];
    }
    ys[out++] = rank[i + 1];
  }
  close_run();
  const std::int64_t discordant = SortCountingInversions(ys, tmp);
  const std::int64_t tied_y =
      TiedPairs(ys.begin(), ys.end(), [](std::uint32_t p, std::uint32_t q) { return p == q; });
  return FromTies(static_cast<std::int64_t>(n), tied_x, tied_y, tied_both, discordant);
}

KendallResult KendallTau(std::span<const double> x, std::span<const double> y) {
  KendallScratch scratch;
  return KendallTau(x, y, scratch);
}

KendallResult KendallTau(std::span<const double> x, std::span<const double> y,
                         KendallScratch& scratch) {
  return KendallScores(CountKendall(x, y, scratch), std::min(x.size(), y.size()));
}

KendallResult SerialKendallTau(std::span<const double> series, KendallScratch& scratch) {
  return KendallScores(CountSerialKendall(series, scratch), series.empty() ? 0 : series.size() - 1);
}

}  // namespace statvane
