/*
 * Compares two sequences value by value against a bound of tolerance plus relative times the
 * magnitude of the expected value. It counts the values that fall outside that bound and remembers
 * where the first one is, then reports that count, the first such value, its expected value and
 * its bound.
 */
#include "testing/all_near.h"

#include <cmath>
#include <cstddef>
#include <sstream>

namespace testenv {

::testing::AssertionResult AllNear(std::span<const double> actual, std::span<const double> expected,
                                   double tolerance, double relative) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure()
           << actual.size() << " values where " << expected.size() << " are expected";
  }
  std::size_t off = 0, first = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // Written so that a value that is no number is never near.
    if (std::fabs(actual[i] - expected[i]) <= tolerance + relative * std::fabs(expected[i])) {
      continue;
    }
    // The post-increment tests the count before this miss, so first holds only the earliest index;
    // with tolerance 0.01, relative 0.1 and expected 2, the bound is 0.21 and an actual 2.3
    // misses.
    if (off++ == 0) first = i;
  }
  if (off == 0) return ::testing::AssertionSuccess();
  std::ostringstream text;
  // Seventeen significant digits print two doubles that differ only in their last bits as
  // different numbers.
  text.precision(17);
  text << off << " of " << actual.size() << " values differ; the first at [" << first << "] is "
       << actual[first] << " where " << expected[first] << " is expected (within "
       << tolerance + relative * std::fabs(expected[first]) << ")";
  return ::testing::AssertionFailure() << text.str();
}

}  // namespace testenv
