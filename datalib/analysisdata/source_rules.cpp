/*
 * Applies a quadratic transform to values in place and finds runs of consecutive rows that match a
 * screening rule.
 */
#include "analysisdata/source_rules.h"

namespace tessaronlib {

void TransformValues(std::span<double> values, const ValueTransform& t) {
  // Each value becomes offset + quadratic·x² + slope·x; offset 1, slope 2 and quadratic 0 turn 3
  // into 7.
  for (double& x : values) x = t.offset + (t.quadratic * x * x + t.slope * x);
}

bool ScreenRule::Matches(double v) const {
  // Every bound is inclusive, and any one condition that is set is enough to match.
  return (greater_than && v >= *greater_than) || (lower_than && v <= *lower_than) ||
         (between && between->lower <= v && v <= between->upper);
}

std::vector<RowRun> MatchingRuns(std::span<const double> values, const ScreenRule& rule) {
  std::vector<RowRun> runs;
  const auto n = static_cast<std::int32_t>(values.size());
  for (std::int32_t i = 0; i < n; ++i) {
    if (!rule.Matches(values[i])) continue;
    // A matching row directly after the last run extends it: matches at rows 2, 3 and 5 give runs
    // {2, 2} and {5, 1}.
    if (!runs.empty() && runs.back().first + runs.back().count == i) {
      ++runs.back().count;
    } else {
      runs.push_back({i, 1});
    }
  }
  return runs;
}

}  // namespace tessaronlib
