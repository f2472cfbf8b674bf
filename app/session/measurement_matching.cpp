#include "session/measurement_matching.h"

#include <algorithm>
#include <cmath>

namespace tessaron {
namespace {

constexpr double kSecondsPerDay = 86400.0;
// The interpolation reach: one hour, in days.
constexpr double kReach = 1.0 / 24.0;

// Whether `values` never decrease and hold no NaN: then every comparison with a number
// splits them into a prefix and a suffix, which binary search finds.
bool NonDecreasing(std::span<const double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(values[i]) || (i > 0 && values[i] < values[i - 1])) return false;
  }
  return true;
}

std::size_t LowerBound(std::span<const double> values, double x) {
  return static_cast<std::size_t>(std::lower_bound(values.begin(), values.end(), x) -
                                  values.begin());
}

std::size_t UpperBound(std::span<const double> values, double x) {
  return static_cast<std::size_t>(std::upper_bound(values.begin(), values.end(), x) -
                                  values.begin());
}

// The value at x on the line through (x0, y0) and (x1, y1); y0 when x0 equals x1.
double Interpolate(double x, double x0, double x1, double y0, double y1) {
  const double run = x1 - x0;
  if (run == 0.0) return y0;
  return y0 + (x - x0) / run * (y1 - y0);
}

}  // namespace

MeasurementMatcher::MeasurementMatcher(const ContinuousRecord& record, const StageAreaCurve& curve,
                                       MatchSearch search)
    : record_(record), curve_(curve) {
  samples_ = std::min({record.time.size(), record.stage.values.size(), record.stage.mask.size(),
                       record.velocity.values.size(), record.velocity.mask.size()});
  rows_ = std::min(curve.stage.size(), curve.area.size());
  record_.time = record.time.first(samples_);
  curve_.stage = curve.stage.first(rows_);
  const bool fast = search == MatchSearch::kFastWhenSorted;
  fast_record_ = fast && NonDecreasing(record_.time);
  fast_curve_ = fast && NonDecreasing(curve_.stage);
}

MeasurementMatcher::Means MeasurementMatcher::WindowMeans(double start, double end) const {
  const auto time = record_.time;
  const MaskedValues& stage = record_.stage;
  const MaskedValues& velocity = record_.velocity;
  double stage_sum = 0.0, velocity_sum = 0.0;
  std::size_t stages = 0, velocities = 0;
  auto add = [&](std::size_t j) {
    if (velocity.Valid(j)) {
      velocity_sum += velocity.values[j];
      ++velocities;
    }
    if (stage.Valid(j)) {
      stage_sum += stage.values[j];
      ++stages;
    }
  };
  if (fast_record_) {
    // The samples with start <= t <= end, in the scan's order.
    const std::size_t first = LowerBound(time, start);
    const std::size_t last = UpperBound(time, end);
    for (std::size_t j = first; j < last; ++j) add(j);
  } else {
    for (std::size_t j = 0; j < samples_; ++j) {
      if (start <= time[j] && time[j] <= end) add(j);
    }
  }
  Means means;
  if (stages > 0 && velocities > 0) {
    means.found = true;
    means.velocity = velocity_sum / static_cast<double>(velocities);
    means.stage = stage_sum / static_cast<double>(stages);
  }
  return means;
}

bool MeasurementMatcher::VisitPair(std::size_t j, double mid, double reach_lo, double reach_hi,
                                   std::ptrdiff_t* a, std::ptrdiff_t* b) const {
  const double t0 = record_.time[j], t1 = record_.time[j + 1];
  if (!(t0 <= mid && mid <= t1 && t0 >= reach_lo && t1 <= reach_hi)) return false;
  if (record_.velocity.Valid(j) && record_.velocity.Valid(j + 1)) {
    *a = static_cast<std::ptrdiff_t>(j);
  }
  if (record_.stage.Valid(j) && record_.stage.Valid(j + 1)) *b = static_cast<std::ptrdiff_t>(j);
  return *a >= 0 && *b >= 0;
}

MeasurementMatcher::Means MeasurementMatcher::Interpolated(double mid) const {
  Means means;
  if (samples_ < 2) return means;
  const double reach_lo = mid - kReach, reach_hi = mid + kReach;
  std::ptrdiff_t a = -1, b = -1;
  // The pairs with t[j] <= mid <= t[j + 1] lie between the two bounds of mid; the scan
  // visits the same pairs among all the others.
  std::size_t first = 0, last = samples_ - 1;
  if (fast_record_) {
    first = std::max<std::size_t>(LowerBound(record_.time, mid), 1) - 1;
    last = std::min(UpperBound(record_.time, mid), samples_ - 1);
  }
  for (std::size_t j = first; j < last; ++j) {
    if (VisitPair(j, mid, reach_lo, reach_hi, &a, &b)) break;
  }
  if (a < 0 || b < 0) return means;
  const auto t = record_.time;
  const auto v = record_.velocity.values;
  const auto s = record_.stage.values;
  const auto ia = static_cast<std::size_t>(a), ib = static_cast<std::size_t>(b);
  means.found = true;
  means.velocity = Interpolate(mid, t[ia], t[ia + 1], v[ia], v[ia + 1]);
  means.stage = Interpolate(mid, t[ib], t[ib + 1], s[ib], s[ib + 1]);
  return means;
}

bool MeasurementMatcher::AreaAt(double stage, double* area) const {
  if (rows_ < 2) return false;
  const auto s = curve_.stage;
  std::size_t k = 0;
  if (fast_curve_) {
    // The first interval holding the stage ends at the first row not below it.
    k = std::max<std::size_t>(LowerBound(s, stage), 1) - 1;
    if (k > rows_ - 2 || !(s[k] <= stage && stage <= s[k + 1])) return false;
  } else {
    while (k + 1 < rows_ && !(s[k] <= stage && stage <= s[k + 1])) ++k;
    if (k + 1 >= rows_) return false;
  }
  *area = Interpolate(stage, s[k], s[k + 1], curve_.area[k], curve_.area[k + 1]);
  return true;
}

MatchResult MeasurementMatcher::Match(double start, double duration, double discharge) const {
  MatchResult result;
  result.message_time = start;
  const double end = start + duration / kSecondsPerDay;
  const double mid = (start + end) * 0.5;
  auto left_out = [&](MatchOutcome outcome) {
    result.outcome = outcome;
    return result;
  };
  if (!std::isfinite(start) || !std::isfinite(duration) || !std::isfinite(discharge) ||
      !std::isfinite(end) || !std::isfinite(mid)) {
    return left_out(MatchOutcome::kNoMatchingData);
  }
  const double time_min = record_.time_min, time_max = record_.time_max;
  if ((start < time_min && end < time_min) || (start > time_max && end > time_max)) {
    return left_out(MatchOutcome::kNoMatchingData);
  }
  Means means = WindowMeans(start, end);
  if (!means.found) {
    means = Interpolated(mid);
    if (!means.found) {
      result.message_time = mid;
      return left_out(MatchOutcome::kNoMatchingData);
    }
  }
  if (!std::isfinite(means.stage) || !std::isfinite(means.velocity)) {
    return left_out(MatchOutcome::kNoMatchingData);
  }
  double area = 0.0;
  if (!AreaAt(means.stage, &area)) return left_out(MatchOutcome::kStageExceedsLimits);
  const double mean_velocity = area > 0.0 ? discharge / area : 0.0;
  if (!std::isfinite(area) || !std::isfinite(mean_velocity)) {
    return left_out(MatchOutcome::kNoMatchingData);
  }
  result.values = {discharge, area, means.stage, means.velocity, mean_velocity};
  return result;
}

}  // namespace tessaron
