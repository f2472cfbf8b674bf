/*
 * Checks the two-sample test on three cases: a sample against itself, two disjoint samples against
 * the closed formula and for symmetry, and samples holding NaN values against their copies without
 * them.
 */
#include "kolmogorov_smirnov.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "distributions.h"

namespace statvane {
namespace {

TEST(KolmogorovSmirnovTestTest, IdenticalSamplesHaveNoDistance) {
  const std::vector<double> a = {3, 1, 2, 5, 4};
  // D = 0, and the series at 0 answers 1 at the term limit.
  EXPECT_EQ(KolmogorovSmirnovTest(a, a), 1.0);
}

TEST(KolmogorovSmirnovTestTest, DistanceOfDisjointSamples) {
  const std::vector<double> a = {1, 2, 3, 4};
  const std::vector<double> b = {5, 6, 7, 8};
  // D = 1, e = sqrt(16 / 8).
  const double e = std::sqrt(2.0);
  // The walk takes all four values of a before any of b, so fa reaches 1 while fb stays 0, giving
  // D = 1 and the argument e + 0.12 + 0.11/e.
  EXPECT_DOUBLE_EQ(KolmogorovSmirnovTest(a, b), KolmogorovSmirnovProbability(e + 0.12 + 0.11 / e));
  EXPECT_DOUBLE_EQ(KolmogorovSmirnovTest(b, a), KolmogorovSmirnovTest(a, b));
}

TEST(KolmogorovSmirnovTestTest, ValuesThatAreNotNumbersAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> a = {1, nan, 2, 3, 4};
  const std::vector<double> b = {nan, 5, 6, 7, 8};
  const std::vector<double> clean_a = {1, 2, 3, 4};
  const std::vector<double> clean_b = {5, 6, 7, 8};
  EXPECT_DOUBLE_EQ(KolmogorovSmirnovTest(a, b), KolmogorovSmirnovTest(clean_a, clean_b));
  // Once its NaN is dropped, the first sample is empty, so the early return answers 1.0 whatever b
  // holds.
  EXPECT_EQ(KolmogorovSmirnovTest(std::vector<double>{nan}, b), 1.0);
}

}  // namespace
}  // namespace statvane
