/*
 * The constructor binds the record and table spans, trims each to its shortest column, decides
 * separately whether binary search may serve the times and the table stages, and records the
 * valid-time extent. Match then runs the extent test, the window means, the mid-time interpolation
 * fallback, the area lookup and the finite checks in that order, each stage reading the Means or
 * bool of the one before. The fast and scan paths add and visit the same indices in the same
 * order, so their sums and results agree bit for bit.
 */
#include "session/measurement_matching.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaron {
namespace {

constexpr double kSecondsPerDay = 86400.0;
// The interpolation reach: one hour, in days.
constexpr double kReach = 1.0 / 24.0;

// Whether `values` never decrease and hold no NaN: then every comparison with a number
// splits them into a prefix and a suffix, which binary search finds. (A NaN fails every
// comparison, so the one test per neighbour pair catches it; no branch in the loop.)
bool NonDecreasing(std::span<const double> values) {
  if (values.empty()) return true;
  bool ordered = values[0] == values[0];
  for (std::size_t i = 1; i < values.size(); ++i) ordered &= values[i] >= values[i - 1];
  return ordered;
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
    : source_starts_(record.source_starts),
      stage_(record.stage),
      velocity_(record.velocity),
      curve_(curve) {
  // The shortest of the six columns bounds every index that Valid and values[j] see; five times
  // and four stages give four samples.
  samples_ = std::min({record.time.values.size(), record.time.mask.size(),
                       record.stage.values.size(), record.stage.mask.size(),
                       record.velocity.values.size(), record.velocity.mask.size()});
  // curve_.area keeps its full length, but AreaAt reads area only at k + 1 < rows_.
  rows_ = std::min(curve.stage.size(), curve.area.size());
  time_ = record.time.values.first(samples_);
  curve_.stage = curve.stage.first(rows_);
  const bool fast = search == MatchSearch::kFastWhenSorted;
  const bool sorted = NonDecreasing(time_);
  fast_record_ = fast && sorted;
  // The table is tested on its own: an unsorted record with a sorted table still searches the
  // table by bisection.
  fast_curve_ = fast && NonDecreasing(curve_.stage);

  // The extent: in sorted times the first and the last valid one, else a pass over all.
  const MaskedValues& t = record.time;
  std::size_t first = 0, last = samples_;
  while (first < samples_ && !t.Valid(first)) ++first;
  while (last > first && !t.Valid(last - 1)) --last;
  // Without any valid time, time_min_ and time_max_ stay 0.
  if (first == last) return;
  // Sorted here means without NaN, so the first and last valid times are the extremes.
  if (sorted) {
    time_min_ = time_[first];
    time_max_ = time_[last - 1];
    return;
  }
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  bool any = false;
  for (std::size_t i = first; i < last; ++i) {
    // The unsorted pass must skip NaN itself, since the sort test did not exclude it.
    if (!t.Valid(i) || std::isnan(time_[i])) continue;
    any = true;
    lo = std::min(lo, time_[i]);
    hi = std::max(hi, time_[i]);
  }
  if (any) {
    time_min_ = lo;
    time_max_ = hi;
  }
}

MeasurementMatcher::Means MeasurementMatcher::WindowMeans(double start, double end) const {
  const auto time = time_;
  const MaskedValues& stage = stage_;
  const MaskedValues& velocity = velocity_;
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
  // Both counts must be positive: a window with valid stages but no valid velocity sends both
  // values to interpolation.
  if (stages > 0 && velocities > 0) {
    means.found = true;
    means.velocity = velocity_sum / static_cast<double>(velocities);
    means.stage = stage_sum / static_cast<double>(stages);
  }
  return means;
}

bool MeasurementMatcher::VisitPair(std::size_t j, double mid, double reach_lo, double reach_hi,
                                   std::ptrdiff_t* a, std::ptrdiff_t* b) const {
  const double t0 = time_[j], t1 = time_[j + 1];
  if (!(t0 <= mid && mid <= t1 && t0 >= reach_lo && t1 <= reach_hi)) return false;
  // Bit 0 on sample j + 1 marks it as a source's first sample, so pair j would bridge two sources;
  // an index past a short source_starts_ counts as no start.
  if (j + 1 < source_starts_.size() && (source_starts_[j + 1] & 1) != 0) return false;
  // Each visit overwrites a or b with j when that pair is valid, so the kept indices are those of
  // the pair where the search stops, or an earlier one for the side it lacks.
  if (velocity_.Valid(j) && velocity_.Valid(j + 1)) *a = static_cast<std::ptrdiff_t>(j);
  if (stage_.Valid(j) && stage_.Valid(j + 1)) *b = static_cast<std::ptrdiff_t>(j);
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
    // Bracketing pairs need j >= LowerBound(mid) - 1 and j < UpperBound(mid); with times 0, 15,
    // 30, 45 min and mid 20.5 min, the bounds are 2 and 2, so only pair 1 is visited.
    first = std::max<std::size_t>(LowerBound(time_, mid), 1) - 1;
    last = std::min(UpperBound(time_, mid), samples_ - 1);
  }
  for (std::size_t j = first; j < last; ++j) {
    if (VisitPair(j, mid, reach_lo, reach_hi, &a, &b)) break;
  }
  if (a < 0 || b < 0) return means;
  const auto t = time_;
  const auto v = velocity_.values;
  const auto s = stage_.values;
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
    // k passes rows_ - 2 when the stage exceeds every row; the range test rejects stages below
    // S[0].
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
  // duration is in seconds and start in days.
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
  // Only a measurement wholly before or wholly after the extent is refused; one spanning the whole
  // record passes.
  if ((start < time_min_ && end < time_min_) || (start > time_max_ && end > time_max_)) {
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
  // Window sums can overflow, for instance two stages of 1e308.
  if (!std::isfinite(means.stage) || !std::isfinite(means.velocity)) {
    return left_out(MatchOutcome::kNoMatchingData);
  }
  double area = 0.0;
  if (!AreaAt(means.stage, &area)) return left_out(MatchOutcome::kStageExceedsLimits);
  // A NaN area fails area > 0 and gives 0, so the next test must still check area itself.
  const double mean_velocity = area > 0.0 ? discharge / area : 0.0;
  if (!std::isfinite(area) || !std::isfinite(mean_velocity)) {
    return left_out(MatchOutcome::kNoMatchingData);
  }
  result.values = {discharge, area, means.stage, means.velocity, mean_velocity};
  return result;
}

}  // namespace tessaron
