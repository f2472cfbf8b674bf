#include "analysisdata/source_groups.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <unordered_map>

namespace tessaronlib {

std::vector<std::size_t> StartTimeOrder(std::span<const double> starts) {
  std::vector<double> keys(starts.begin(), starts.end());
  for (double& k : keys) {
    if (!std::isfinite(k)) k = 0.0;
  }
  std::vector<std::size_t> order(keys.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
  return order;
}

std::vector<GroupPlan> GroupByNumber(std::span<const std::int32_t> numbers) {
  std::vector<GroupPlan> groups;
  std::unordered_map<std::int32_t, std::size_t> by_number;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    const auto [it, fresh] = by_number.try_emplace(numbers[i], groups.size());
    if (fresh) groups.push_back(GroupPlan{numbers[i], {}});
    groups[it->second].members.push_back(i);
  }
  return groups;
}

TimeSpan GroupTimeSpan(std::span<const double> times, std::span<const double> durations) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  TimeSpan span{kNaN, kNaN};
  for (std::size_t j = 0; j < times.size(); ++j) {
    const double d = j < durations.size() ? durations[j] : 0.0;
    // fmin and fmax pass over NaN, so one unreadable member does not spoil the span.
    span.start = std::fmin(span.start, times[j]);
    span.end = std::fmax(span.end, times[j] + d / kSecondsPerDay);
  }
  return span;
}

double GroupMean(std::span<const double> values) {
  const double n = static_cast<double>(values.size());
  double sum = 0.0;
  for (double v : values) sum += v / n;
  return sum;
}

}  // namespace tessaronlib
