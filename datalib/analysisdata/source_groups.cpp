/*
 * Holds the plain arithmetic of a page merge: the start-time order of the sources, their grouping
 * by number, and each group's time span and row-0 mean. Every function takes spans, keeps no
 * state, and returns new values.
 */
#include "analysisdata/source_groups.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace tessaronlib {

std::vector<std::size_t> StartTimeOrder(std::span<const double> starts) {
  // Copied so that non-finite starts can become 0.0 without touching the caller's data.
  std::vector<double> keys(starts.begin(), starts.end());
  for (double& k : keys) {
    if (!std::isfinite(k)) k = 0.0;
  }
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The stable sort keeps equal keys in input order: starts {1, 1, 0.5, 1} give {2, 0, 1, 3}.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

std::vector<GroupPlan> GroupByNumber(std::span<const std::int32_t> numbers) {
  std::vector<GroupPlan> groups;
  std::unordered_map<std::int32_t, std::size_t> by_number;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    // try_emplace inserts the next group index only when the number first appears; on repeats `it`
    // points at the existing group.
    const auto [it, fresh] = by_number.try_emplace(numbers[i], groups.size());
    if (fresh) groups.push_back(GroupPlan{numbers[i], {}});
    groups[it->second].members.push_back(i);
  }
  return groups;
}

namespace {

bool AnyValid(std::span<const MemberValue> values) {
  return std::any_of(values.begin(), values.end(), [](const MemberValue& v) { return v.valid; });
}

}  // namespace

TimeSpan GroupTimeSpan(std::span<const MemberValue> times, std::span<const MemberValue> durations) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  TimeSpan span{kNaN, kNaN, AnyValid(times), false};
  for (std::size_t j = 0; j < times.size(); ++j) {
    // Once some time is valid, members with invalid times are skipped; if none is valid, every
    // member is used.
    if (span.valid && !times[j].valid) continue;
    const MemberValue d = j < durations.size() ? durations[j] : MemberValue{};
    // A duration is added when it is valid, or when no time is valid; times 100.0 and 100.5 with
    // durations 3600 and 7200 end at 100.5 + 7200 / 86400, giving 50400 seconds.
    const bool timed = d.valid || !span.valid;
    if (times[j].valid && d.valid) span.duration_valid = true;
    // fmin and fmax pass over NaN, so one unreadable member does not spoil the span.
    span.start = std::fmin(span.start, times[j].value);
    span.end = std::fmax(span.end, times[j].value + (timed ? d.value / kSecondsPerDay : 0.0));
  }
  return span;
}

MemberValue GroupMean(std::span<const MemberValue> values) {
  const bool valid = AnyValid(values);
  std::size_t count = 0;
  // Counts the same members that the loop below sums; with no values, count and sum both stay 0.
  for (const MemberValue& v : values) count += (v.valid || !valid) ? 1 : 0;
  const double n = static_cast<double>(count);
  double sum = 0.0;
  for (const MemberValue& v : values) {
    if (v.valid || !valid) sum += v.value / n;
  }
  return {sum, valid};
}

}  // namespace tessaronlib
