// The plain-number steps of a page merge: the start-time order of the sources, the groups
// of the used sources, and the summary of a group of several sources. No COM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaronlib {

// Seconds per day: durations are in seconds, times in days.
inline constexpr double kSecondsPerDay = 86400.0;

// The positions 0 to n - 1 of `starts` in ascending order of start; equal starts keep their
// order, and a start that is not a finite number counts as 0.0 (as a source without times).
std::vector<std::size_t> StartTimeOrder(std::span<const double> starts);

// One group of sources: its number and the positions of its members, in the order given.
struct GroupPlan {
  std::int32_t number = 0;
  std::vector<std::size_t> members;
};

// The groups of `numbers` (the "Group" of each used source, in sorted source order), in the
// order of each number's first appearance.
std::vector<GroupPlan> GroupByNumber(std::span<const std::int32_t> numbers);

// Row 0 of one member's column: its value and whether it is valid.
struct MemberValue {
  double value = 0.0;
  bool valid = true;
};

// The time span of a group: `times` holds row 0 of each member's "Time" column (days),
// `durations` the row-0 "Duration" (seconds) of the same member's table, a valid 0 for a
// table without one. `start` is the smallest valid time, `end` the largest valid time plus
// its duration when that is valid (else the time alone); values that are not numbers are
// passed over (both are NaN when nothing is left). Without a valid time the span is taken
// over every member and `valid` is false; `duration_valid` tells whether some member with a
// valid time had a valid duration.
struct TimeSpan {
  double start = 0.0;
  double end = 0.0;
  bool valid = false;
  bool duration_valid = false;
  double seconds() const { return (end - start) * kSecondsPerDay; }
};
TimeSpan GroupTimeSpan(std::span<const MemberValue> times, std::span<const MemberValue> durations);

// The mean of a group's row-0 values over its valid members, accumulated as the sum of
// value / count; valid when some member is. Without a valid member it is the mean over all
// members, invalid; 0 for none.
MemberValue GroupMean(std::span<const MemberValue> values);

}  // namespace tessaronlib
