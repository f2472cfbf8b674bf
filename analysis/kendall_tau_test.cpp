#include "kendall_tau.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "distributions.h"

namespace statvane {
namespace {

TEST(KendallTauTest, PerfectAgreementAndReversal) {
  const std::vector<double> x = {1, 2, 3, 4};
  const std::vector<double> up = {1, 2, 3, 4};
  const std::vector<double> down = {4, 3, 2, 1};
  const KendallResult same = KendallTau(x, up);
  EXPECT_DOUBLE_EQ(same.tau, 1);
  // S = 6, n = 4: V = 4 * 3 * 13 / 18, z2 = (S - 1) / sqrt(V).
  EXPECT_NEAR(same.z, 2.038098661460273, 1e-12);
  EXPECT_NEAR(same.z2, 1.6984155512168937, 1e-12);
  EXPECT_NEAR(same.probability, 0.08942936372748561, 1e-12);
  const KendallResult reversed = KendallTau(x, down);
  EXPECT_DOUBLE_EQ(reversed.tau, -1);
  EXPECT_NEAR(reversed.z2, -1.6984155512168937, 1e-12);
}

// Ties in one series only enter V through A and B (pairs tied in y only, in x only),
// including the two cross terms; here A = B = 3, S = 8, Nx = Ny = 25. Tau matches
// scipy.stats.kendalltau (tau-b); z2 and the probability are the formula's own.
TEST(KendallTauTest, TiesEnterTheVariance) {
  const std::vector<double> x = {1, 1, 1, 2, 3, 4, 5, 6};
  const std::vector<double> y = {1, 2, 3, 4, 4, 4, 5, 0};
  const KendallResult r = KendallTau(x, y);
  EXPECT_NEAR(r.tau, 0.32, 1e-14);
  EXPECT_NEAR(r.z, 1.1085125168440815, 1e-12);
  EXPECT_NEAR(r.z2, 7 / std::sqrt(58.0 + 36.0 / 3024 + 36.0 / 112), 1e-12);
  EXPECT_NEAR(r.z2, 0.916515138991168, 1e-12);
  EXPECT_NEAR(r.probability, 0.35939679101915684, 1e-12);
}

TEST(KendallTauTest, ConstantSeriesHasNoTau) {
  const std::vector<double> x = {2, 2, 2, 2};
  const std::vector<double> y = {1, 2, 3, 4};
  const KendallResult r = KendallTau(x, y);
  EXPECT_TRUE(std::isnan(r.tau));
  EXPECT_EQ(r.z2, 0);  // S = 0
}

TEST(KendallTauTest, PairWithAnUndefinedValueCountsInNxAndNyButNotInS) {
  // Pairs (0,1) and (1,2) involve the NaN: their products are no number, so they count in
  // Nx and Ny only; pair (0,2) is concordant. S = 1, Nx = Ny = 3.
  const std::vector<double> x = {1, 2, 3};
  const std::vector<double> y = {1, std::nan(""), 2};
  const KendallResult r = KendallTau(x, y);
  EXPECT_NEAR(r.tau, 1.0 / 3, 1e-15);
  EXPECT_EQ(r.z2, 0);  // (S - 1) / sqrt(V)
}

TEST(KendallTauTest, TwoPairsKeepADefinedProbability) {
  // n = 2: the cross term of V is 0/0; it counts as 0, so z2 = 0 and the probability is
  // erfc(0).
  const std::vector<double> x = {1, 2};
  const std::vector<double> y = {3, 5};
  const KendallResult r = KendallTau(x, y);
  EXPECT_DOUBLE_EQ(r.tau, 1);
  EXPECT_EQ(r.z2, 0);
  EXPECT_DOUBLE_EQ(r.probability, ComplementaryErrorFunction(0));
  EXPECT_FALSE(std::isnan(r.probability));
}

TEST(KendallTauTest, ManyTiedPairsGiveAZeroScore) {
  // Ten pairs tied in y only outweigh the six rows in V (V < 0); S = 5 would otherwise take
  // the square root of a negative number.
  const std::vector<double> x = {1, 2, 3, 4, 5, 6};
  const std::vector<double> y = {0, 0, 0, 0, 0, 1};
  const KendallResult r = KendallTau(x, y);
  EXPECT_NEAR(r.tau, 5 / std::sqrt(15.0 * 5), 1e-15);
  EXPECT_EQ(r.z2, 0);
  EXPECT_DOUBLE_EQ(r.probability, ComplementaryErrorFunction(0));
}

TEST(KendallTauTest, SortedCountEqualsThePairwiseCount) {
  // Values drawn from few levels, so that ties in x, in y and in both are common; the same
  // scratch serves series of every length.
  std::mt19937 rng(20240611);
  KendallScratch scratch;
  for (int n : {0, 1, 2, 3, 5, 8, 17, 64, 200, 513}) {
    for (int levels : {2, 5, 40}) {
      std::uniform_int_distribution<int> level(0, levels - 1);
      std::vector<double> x(n), y(n);
      for (int i = 0; i < n; ++i) {
        x[i] = 0.25 * level(rng) - 1;
        y[i] = i % 7 == 0 ? x[i] : 0.5 * level(rng);
      }
      SCOPED_TRACE(::testing::Message() << "n " << n << " levels " << levels);
      EXPECT_EQ(CountKendall(x, y, scratch), CountKendallPairs(x, y));
    }
  }
  // Signed zeros are one value. With an infinite value, a pair tied in y has the product
  // inf x 0, no number: it counts in Ny as well, as pair by pair.
  const std::vector<double> x = {0.0, -0.0, 1, 2, std::numeric_limits<double>::infinity()};
  const std::vector<double> y = {3, 3, -0.0, 0.0, 3};
  EXPECT_EQ(CountKendall(std::span(x).first(4), std::span(y).first(4), scratch),
            CountKendallPairs(std::span(x).first(4), std::span(y).first(4)));
  EXPECT_EQ(CountKendall(x, y, scratch), CountKendallPairs(x, y));
}

TEST(KendallTauTest, SerialCountEqualsThePairwiseCountOfNeighbours) {
  // Each value against the next: from few levels (ties in x, in y and in both), from many,
  // and from values that share their sign and exponent (sort passes with one digit); short
  // series are sorted by comparison, long ones by digits.
  std::mt19937 rng(20240612);
  KendallScratch scratch;
  auto neighbours = [](std::span<const double> v) {
    const std::size_t pairs = v.empty() ? 0 : v.size() - 1;
    return CountKendallPairs(v.first(pairs), v.subspan(v.size() - pairs));
  };
  for (int n : {0, 1, 2, 3, 5, 8, 17, 64, 200, 511, 512, 2000}) {
    for (int levels : {1, 2, 5, 40, 1 << 30}) {
      std::uniform_int_distribution<int> level(0, levels - 1);
      std::vector<double> v(n), narrow(n);
      for (int i = 0; i < n; ++i) {
        v[i] = 0.25 * level(rng) - 1;
        narrow[i] = 1 + level(rng) / static_cast<double>(levels);
      }
      SCOPED_TRACE(::testing::Message() << "n " << n << " levels " << levels);
      EXPECT_EQ(CountSerialKendall(v, scratch), neighbours(v));
      EXPECT_EQ(CountSerialKendall(narrow, scratch), neighbours(narrow));
    }
  }
  // Signed zeros are one value; a value that is no finite number is counted pair by pair.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<std::vector<double>> series = {
      {0.0, -0.0, 1, -0.0, 2, 0.0, 0.0}, {3, 3, inf, 1, 3, -inf}, {1, std::nan(""), 2, 1}};
  for (const auto& v : series) EXPECT_EQ(CountSerialKendall(v, scratch), neighbours(v));

  const std::vector<double> r = {0.3, -0.1, 0.2, 0.2, -0.4, 0.5};
  const KendallResult serial = SerialKendallTau(r, scratch);
  const KendallResult pairs = KendallTau(std::span(r).first(5), std::span(r).subspan(1));
  EXPECT_EQ(serial.tau, pairs.tau);
  EXPECT_EQ(serial.z2, pairs.z2);
  EXPECT_EQ(serial.probability, pairs.probability);
}

}  // namespace
}  // namespace statvane
