// Matching a discharge measurement to the continuous record: the stage and index velocity
// the record shows during the measurement, the wetted area at that stage from the
// stage-area table, and the mean velocity Q / A. Plain arrays in SI units, no COM: the
// analysis run binds the columns once and asks for each measurement in turn.
//
// The rule, for a measurement starting at `start` (days) and lasting `duration` (s):
// end = start + duration / 86400, mid = (start + end) / 2.
//  1. The record test: a measurement that starts and ends before the first valid time, or
//     starts and ends after the last, has no matching data.
//  2. The window: the means of the valid stages and of the valid velocities of the samples
//     with start <= t <= end (both ends included; the times' validity is not tested).
//  3. Without a valid stage or velocity there, both are interpolated at mid-time on the
//     first pair of neighbouring samples (j, j + 1) with t[j] <= mid <= t[j + 1], each
//     within one hour of mid, whose two velocities (a) and two stages (b) are valid, pairs
//     visited in order until both are found; none: no matching data (named by mid). A
//     record merged from several sources is interpolated within each: no pair ends on the
//     first sample of a source.
//  4. The area: interpolated in the first table interval S[k] <= stage <= S[k + 1]; none:
//     the stage exceeds the table's limits.
//  5. MeanVelocity = Q / Area when Area > 0, else 0.
// Equal times or equal stages at an interval's ends take the left value. A measurement whose
// start, duration or discharge is not finite (or whose end or mid-time is not) has no
// matching data, and neither has one whose matched values are not all finite: nothing that
// is not a number reaches the measurements table.
//
// Two searches give the same answers to the bit. The scan walks the record and the table for
// each measurement, as the rule reads. The fast search, used when the record's times are
// non-decreasing without NaN (and the table's stages likewise), finds the window and the
// pairs around mid by binary search and sums the window in the same order; an unsorted
// record (a merge of overlapping sources) or table falls back to the scan.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tessaron {

// One bound column: its values and their mask bytes (bit 0 set = valid), of equal length.
struct MaskedValues {
  std::span<const double> values;
  std::span<const std::uint8_t> mask;
  bool Valid(std::size_t i) const { return (mask[i] & 1) != 0; }
};

// The continuous record: times (days), stages (m) and index velocities (m/s) of each sample.
// The times' validity marks only the record's extent, the smallest and largest valid time;
// the matching itself takes every time as it stands.
struct ContinuousRecord {
  MaskedValues time;
  MaskedValues stage;
  MaskedValues velocity;
  // Bit 0 set on the first sample of each source (the mask bytes of the Results'
  // "GroupNumber"); empty, or shorter than the record, where no source starts.
  std::span<const std::uint8_t> source_starts = {};
};

// The stage-area table: stages (m) and areas (m2) in table order.
struct StageAreaCurve {
  std::span<const double> stage;
  std::span<const double> area;
};

// The values of a matched measurement, in SI units.
struct MatchedMeasurement {
  double total_discharge = 0.0;  // m^3/s
  double area = 0.0;             // m2
  double stage = 0.0;            // m
  double velocity_x = 0.0;       // m/s
  double mean_velocity = 0.0;    // m/s
  friend bool operator==(const MatchedMeasurement&, const MatchedMeasurement&) = default;
};

enum class MatchOutcome {
  kMatched,
  kNoMatchingData,      // "NoMatchingDataForMeasurement"
  kStageExceedsLimits,  // "StageDataExceedsLimits"
};

struct MatchResult {
  MatchOutcome outcome = MatchOutcome::kMatched;
  // The time the message names: the start, or mid-time when no pair brackets it.
  double message_time = 0.0;
  MatchedMeasurement values;  // filled when matched
};

enum class MatchSearch {
  kFastWhenSorted,  // binary search on sorted arrays, the scan otherwise
  kScan,            // always the scan
};

class MeasurementMatcher {
 public:
  // Checks once whether the record's times and the table's stages are sorted, and finds
  // the record's extent. The spans must outlive the matcher; the shortest column of the
  // record (of the table) sets its length.
  MeasurementMatcher(const ContinuousRecord& record, const StageAreaCurve& curve,
                     MatchSearch search = MatchSearch::kFastWhenSorted);

  // Matches the measurement of `start` (days), `duration` (s) and `discharge` (m^3/s).
  MatchResult Match(double start, double duration, double discharge) const;

  // Whether the fast search serves the record and the table.
  bool fast_record() const { return fast_record_; }
  bool fast_curve() const { return fast_curve_; }
  // The smallest and largest valid time (NaN aside); both 0 without one.
  double time_min() const { return time_min_; }
  double time_max() const { return time_max_; }

 private:
  struct Means {
    bool found = false;
    double stage = 0.0;
    double velocity = 0.0;
  };
  Means WindowMeans(double start, double end) const;
  Means Interpolated(double mid) const;
  // Visits pair j of the bracketing rule; true once both pairs were found.
  bool VisitPair(std::size_t j, double mid, double reach_lo, double reach_hi, std::ptrdiff_t* a,
                 std::ptrdiff_t* b) const;
  // The area at `stage`; false when no interval holds it.
  bool AreaAt(double stage, double* area) const;

  std::span<const double> time_;
  std::span<const std::uint8_t> source_starts_;
  MaskedValues stage_;
  MaskedValues velocity_;
  double time_min_ = 0.0;
  double time_max_ = 0.0;
  StageAreaCurve curve_;
  std::size_t samples_ = 0;
  std::size_t rows_ = 0;
  bool fast_record_ = false;
  bool fast_curve_ = false;
};

}  // namespace tessaron
