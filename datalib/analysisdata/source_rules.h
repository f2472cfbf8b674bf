// The plain-number side of source processing: the value transform and the screening rules
// of one column, applied to whole columns. No COM.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tessaronlib {

// value = offset + slope·x + quadratic·x².
struct ValueTransform {
  double quadratic = 0.0;
  double slope = 1.0;
  double offset = 0.0;
};

// Replaces every x in place by its transformed value.
void TransformValues(std::span<double> values, const ValueTransform& transform);

// The screening rules of one column; a value matches when it matches any present rule.
struct ScreenRule {
  std::optional<double> lower_than;    // v <= threshold
  std::optional<double> greater_than;  // v >= threshold
  struct Range {
    double lower, upper;
  };
  std::optional<Range> between;  // lower <= v <= upper (nothing when lower > upper)

  // A value that is not a number matches nothing.
  bool Matches(double v) const;
};

// Rows [first, first + count) of consecutive values that the rule matches, in order.
struct RowRun {
  std::int32_t first = 0;
  std::int32_t count = 0;
  friend bool operator==(const RowRun&, const RowRun&) = default;
};
std::vector<RowRun> MatchingRuns(std::span<const double> values, const ScreenRule& rule);

}  // namespace tessaronlib
