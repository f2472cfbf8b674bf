// Kendall's rank correlation of two series with its normal scores and significance.
#pragma once

#include <cstdint>
#include <span>
#include <utility>

#include "scratch_buffer.h"

namespace statvane {

struct KendallResult {
  double tau = 0;          // S / (sqrt(Nx) sqrt(Ny)); NaN when either series is constant
  double z = 0;            // tau over its standard deviation without tie correction
  double z2 = 0;           // continuity-corrected score (S -/+ 1) / sqrt(V) with ties in V
  double probability = 0;  // erfc(|z2| / sqrt 2), the two-sided significance
};

// The pair counts over all pairs j < k of the series x[i], y[i].
struct KendallCounts {
  std::int64_t s = 0;   // concordant minus discordant pairs
  std::int64_t nx = 0;  // pairs whose x values differ
  std::int64_t ny = 0;  // pairs whose y values differ
  std::int64_t a = 0;   // pairs tied in y only
  std::int64_t b = 0;   // pairs tied in x only

  friend bool operator==(const KendallCounts&, const KendallCounts&) = default;
};

// Buffers of the counting, kept by a caller that counts many series of one length.
struct KendallScratch {
  ScratchBuffer<std::pair<double, double>> pairs;
  ScratchBuffer<double> merge;
  ScratchBuffer<std::uint64_t> keys;       // a series' values as sort keys, and their buffer
  ScratchBuffer<std::uint32_t> positions;  // the values' positions in key order, and a buffer
  ScratchBuffer<std::uint32_t> ranks;      // each value's rank, then 2 n ranks of pairs
};

// The counts by sorting: O(n log n) for n = min(x.size(), y.size()) pairs. Pairs are judged
// by comparing values. A series holding a value that is not a finite number is counted pair
// by pair instead (CountKendallPairs), where a pair whose difference product is no number
// counts in Nx and Ny and neither adds to nor subtracts from S.
KendallCounts CountKendall(std::span<const double> x, std::span<const double> y,
                           KendallScratch& scratch);
// The same counts pair by pair, O(n^2), from the products of the pairs' differences.
KendallCounts CountKendallPairs(std::span<const double> x, std::span<const double> y);
// The counts of each value of `series` against the next one, as CountKendall of the series
// without its last value against the series without its first, from one sort of the series:
// each value's rank then stands for it in both roles.
KendallCounts CountSerialKendall(std::span<const double> series, KendallScratch& scratch);

// Kendall's tau of x[i] against y[i] over the first n = min(x.size(), y.size()) pairs.
// The pairs tied in one series only enter the variance V; a term of V whose numerator is
// 0 counts as 0 also where its denominator vanishes (n < 3), so that short series keep a
// defined score. V counts tied pairs where tie-group sizes belong, so on series with many
// repeated values it can reach 0 or below: z2 is then 0 and the probability erfc(0).
KendallResult KendallTau(std::span<const double> x, std::span<const double> y);
KendallResult KendallTau(std::span<const double> x, std::span<const double> y,
                         KendallScratch& scratch);
// Kendall's tau of each value of `series` against the next one (n = size - 1 pairs): equal to
// KendallTau of the series without its last value against the series without its first,
// counted by CountSerialKendall.
KendallResult SerialKendallTau(std::span<const double> series, KendallScratch& scratch);

}  // namespace statvane
