#include "session/measurement_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tessaron {
namespace {

constexpr double kDay0 = 45000.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double Minutes(double minutes) { return kDay0 + minutes / 1440.0; }

struct Sample {
  double minute;
  double stage;
  double velocity;
  bool stage_valid = true;
  bool velocity_valid = true;
  bool time_valid = true;
};

// A record and a stage-area table held in arrays, as the run binds them.
struct Fixture {
  Fixture(const std::vector<Sample>& samples, const std::vector<std::pair<double, double>>& table) {
    for (const Sample& s : samples) {
      time.push_back(Minutes(s.minute));
      time_mask.push_back(s.time_valid ? 1 : 0);
      stage.push_back(s.stage);
      velocity.push_back(s.velocity);
      stage_mask.push_back(s.stage_valid ? 1 : 0);
      velocity_mask.push_back(s.velocity_valid ? 3 : 2);  // only bit 0 counts
    }
    for (const auto& [s, a] : table) {
      table_stage.push_back(s);
      table_area.push_back(a);
    }
  }
  ContinuousRecord Record() const {
    return {{time, time_mask}, {stage, stage_mask}, {velocity, velocity_mask}};
  }
  MatchResult Match(double start, double duration, double discharge, MatchSearch search) const {
    return MeasurementMatcher(Record(), {table_stage, table_area}, search)
        .Match(start, duration, discharge);
  }
  std::vector<double> time, stage, velocity, table_stage, table_area;
  std::vector<std::uint8_t> time_mask, stage_mask, velocity_mask;
};

// Area 0 at stage 0, then 10 per metre up to 1 m, 20 up to 2 m, 30 up to 3 m.
const std::vector<std::pair<double, double>> kTable = {{0, 0}, {1, 10}, {2, 30}, {3, 60}};

bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool SameResult(const MatchResult& a, const MatchResult& b) {
  const MatchedMeasurement &x = a.values, &y = b.values;
  return a.outcome == b.outcome && SameBits(a.message_time, b.message_time) &&
         SameBits(x.total_discharge, y.total_discharge) && SameBits(x.area, y.area) &&
         SameBits(x.stage, y.stage) && SameBits(x.velocity_x, y.velocity_x) &&
         SameBits(x.mean_velocity, y.mean_velocity);
}

struct Case {
  const char* what;
  std::vector<Sample> record;
  double start_minute;
  double duration_s;
  MatchOutcome outcome;
  double stage = 0, velocity = 0, area = 0;  // when matched
  double message_minute = 0;                 // when left out
  std::vector<std::pair<double, double>> table = kTable;
};

Case Matched(const char* what, std::vector<Sample> record, double start, double duration,
             double stage, double velocity, double area,
             std::vector<std::pair<double, double>> table = kTable) {
  return {what,  std::move(record), start, duration, MatchOutcome::kMatched,
          stage, velocity,          area,  0,        std::move(table)};
}

Case LeftOut(const char* what, std::vector<Sample> record, double start, double duration,
             MatchOutcome outcome, double message_minute,
             std::vector<std::pair<double, double>> table = kTable) {
  return {what, std::move(record), start,           duration, outcome, 0, 0,
          0,    message_minute,    std::move(table)};
}

TEST(MeasurementMatchingTest, SmallCases) {
  using enum MatchOutcome;
  // Sample times that are multiples of 45 minutes are exact in days (1/32 day).
  const std::vector<Sample> every45 = {
      {0, 1.0, 0.5}, {45, 1.25, 0.625}, {90, 1.5, 0.75}, {135, 1.75, 0.875}};
  const std::vector<Sample> every15 = {
      {0, 1.0, 0.5}, {15, 1.25, 0.625}, {30, 1.5, 0.75}, {45, 1.75, 0.875}};
  const double f = 5.5 / 15;  // mid-time 20.5 min between the samples at 15 and 30 min
  const Case cases[] = {
      Matched("both window ends are inside", every45, 45, 2700, 1.375, 0.6875, 17.5),
      LeftOut("ends before the record", every45, -60, 1800, kNoMatchingData, -60),
      LeftOut("starts after the record", every45, 200, 600, kNoMatchingData, 200),
      // The record's extent is that of its valid times (a stored closing row has none).
      LeftOut("ends before the first valid time",
              {{-100, 1.0, 0.5, true, true, false}, {0, 1.0, 0.5}, {45, 1.25, 0.625}}, -60, 1800,
              kNoMatchingData, -60),
      Matched("overlaps the record's start", every45, -30, 2700, 1.0, 0.5, 10),
      Matched("60 s between 15-minute samples: at mid-time", every15, 20, 60, 1.25 + f * 0.25,
              0.625 + f * 0.125, 10 + (0.25 + f * 0.25) * 20),
      LeftOut("samples just over 2 h apart never pair", {{0, 1, 0.5}, {121, 2, 1}}, 59.5, 120,
              kNoMatchingData, 60.5),
      Matched("90 min apart, mid-time within 1 h of each", {{0, 1, 0.5}, {90, 2, 1}}, 40, 600, 1.5,
              0.75, 20),
      LeftOut("90 min apart, mid-time over 1 h from one", {{0, 1, 0.5}, {90, 2, 1}}, 20, 600,
              kNoMatchingData, 25),
      // The window's sample has a valid stage but no valid velocity: both come from the pair
      // that brackets mid-time (an unsorted record, so that the pair lies outside the window).
      Matched("invalid velocities send both to interpolation",
              {{31, 9.0, 0.1, true, false}, {20, 1.0, 0.5}, {40, 2.0, 1.0}}, 29.5, 180, 1.55, 0.775,
              21),
      Matched("stage at the table's first row: area 0", {{0, 0.0, 0.5}}, 0, 60, 0.0, 0.5, 0),
      Matched("stage at the table's last row", {{0, 3.0, 0.5}}, 0, 60, 3.0, 0.5, 60),
      LeftOut("stage below the table", {{0, -0.01, 0.5}}, 0, 60, kStageExceedsLimits, 0),
      LeftOut("stage above the table", {{0, 3.01, 0.5}}, 0, 60, kStageExceedsLimits, 0),
      // A negative duration leaves the window empty; both samples sit at mid-time.
      Matched("equal times bracketing mid-time give the left values",
              {{540, 1.0, 0.5}, {540, 1.4, 0.9}}, 720, -21600, 1.0, 0.5, 10),
      Matched("a table interval of equal stages gives its left area", {{0, 1.0, 0.5}}, 0, 60, 1.0,
              0.5, 10, {{1, 10}, {1, 12}, {2, 30}}),
      LeftOut("a table of one row holds no interval", {{0, 1.0, 0.5}}, 0, 60, kStageExceedsLimits,
              0, {{1, 10}}),
  };
  const double discharge = 12.5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Fixture fixture(c.record, c.table);
    const double start = Minutes(c.start_minute);
    const MatchResult r =
        fixture.Match(start, c.duration_s, discharge, MatchSearch::kFastWhenSorted);
    EXPECT_TRUE(SameResult(r, fixture.Match(start, c.duration_s, discharge, MatchSearch::kScan)));
    ASSERT_EQ(r.outcome, c.outcome);
    if (c.outcome == kMatched) {
      // Times near 45,000 days carry about 1e-11 days of rounding.
      EXPECT_NEAR(r.values.stage, c.stage, 1e-8);
      EXPECT_NEAR(r.values.velocity_x, c.velocity, 1e-8);
      EXPECT_NEAR(r.values.area, c.area, 1e-7);
      EXPECT_EQ(r.values.total_discharge, discharge);
      EXPECT_EQ(r.values.mean_velocity, c.area > 0 ? discharge / r.values.area : 0.0);
    } else {
      EXPECT_NEAR(r.message_time, Minutes(c.message_minute), 1e-9);
    }
  }
}

// A record of two sources, the second starting at sample 2: no pair bridges them, and the
// window still takes the samples of both.
TEST(MeasurementMatchingTest, SourcesAreInterpolatedWithinEachOnly) {
  const Fixture f({{0, 1, 0.5}, {30, 1.5, 0.75}, {120, 2, 1}, {150, 2.5, 1.25}}, kTable);
  const std::vector<std::uint8_t> starts = {1, 0, 1, 0};
  for (MatchSearch search : {MatchSearch::kFastWhenSorted, MatchSearch::kScan}) {
    ContinuousRecord record = f.Record();
    const auto match = [&](double start_minute, double duration_s) {
      return MeasurementMatcher(record, {f.table_stage, f.table_area}, search)
          .Match(Minutes(start_minute), duration_s, 10);
    };
    // Mid-time at 70 minutes, between the last sample of the first and the first of the
    // second, each within an hour.
    EXPECT_EQ(match(69.5, 60).outcome, MatchOutcome::kMatched);
    record.source_starts = starts;
    const MatchResult bridged = match(69.5, 60);
    EXPECT_EQ(bridged.outcome, MatchOutcome::kNoMatchingData);
    EXPECT_NEAR(bridged.message_time, Minutes(70), 1e-9);
    // Within the second source, and a window over both.
    const MatchResult within = match(134.5, 60);
    ASSERT_EQ(within.outcome, MatchOutcome::kMatched);
    EXPECT_NEAR(within.values.stage, 2.25, 1e-8);
    const MatchResult window = match(0, 9000);
    ASSERT_EQ(window.outcome, MatchOutcome::kMatched);
    EXPECT_NEAR(window.values.stage, 1.75, 1e-12);
  }
}

TEST(MeasurementMatchingTest, NothingThatIsNotANumberIsMatched) {
  const Fixture f({{0, 1.0, 0.5}, {15, 1.5, 0.7}}, kTable);
  const MeasurementMatcher matcher(f.Record(), {f.table_stage, f.table_area});
  const double start = Minutes(5);
  EXPECT_EQ(matcher.Match(start, 60, 10).outcome, MatchOutcome::kMatched);
  const struct {
    double start, duration, discharge;
  } inputs[] = {{kNaN, 60, 10},    {start, kNaN, 10},  {start, kInf, 10},
                {start, 60, kNaN}, {start, 60, -kInf}, {1e308, 1e308, 10}};
  for (const auto& in : inputs) {
    const MatchResult r = matcher.Match(in.start, in.duration, in.discharge);
    EXPECT_EQ(r.outcome, MatchOutcome::kNoMatchingData) << in.start << " " << in.duration;
    EXPECT_TRUE(SameBits(r.message_time, in.start));
  }

  // Values that are not numbers in the record or the table leave the measurement out too.
  const Fixture huge_stages({{0, 1e308, 0.5}, {1, 1e308, 0.5}}, kTable);  // their sum overflows
  const Fixture nan_area({{0, 1.0, 0.5}}, {{0, 0}, {2, kNaN}});
  for (MatchSearch search : {MatchSearch::kFastWhenSorted, MatchSearch::kScan}) {
    EXPECT_EQ(huge_stages.Match(Minutes(0), 60, 10, search).outcome, MatchOutcome::kNoMatchingData);
    EXPECT_EQ(nan_area.Match(Minutes(0), 60, 10, search).outcome, MatchOutcome::kNoMatchingData);
  }
}

// Records of random sorted runs with repeated times, gaps and invalid values, some of them
// two overlapping series one after the other (as a merge of overlapping sources leaves them),
// and measurements starting and ending on samples, between them and outside the record.
TEST(MeasurementMatchingTest, FastSearchEqualsTheScanToTheBit) {
  std::mt19937 random(20240611);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
  const double steps_min[] = {0, 0, 1, 15, 15, 15, 60, 90, 150};
  const double durations_s[] = {0, 60, 600, 1800, 3600, 7200, -900};
  int fast_records = 0, fast_tables = 0, matched = 0;
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<Sample> samples;
    const int series = trial % 3 == 2 ? 2 : 1;
    for (int k = 0; k < series; ++k) {
      double minute = k * 500.0;
      for (int j = 0; j < 150; ++j) {
        minute += steps_min[random() % std::size(steps_min)];
        samples.push_back(
            {minute, uniform(0.2, 2.8), uniform(0.1, 1.5), !chance(0.15), !chance(0.15)});
      }
    }
    std::vector<std::pair<double, double>> table;
    double s = 0.0, a = 0.0;
    for (int k = 0; k < 300; ++k) {
      table.push_back({s, a});
      if (!chance(0.05)) s += 0.01;  // repeated stages now and then
      a += uniform(0.0, 0.5);
    }
    if (trial % 5 == 4) std::swap(table[10], table[200]);  // an unsorted table
    const Fixture f(samples, table);
    const MeasurementMatcher fast(f.Record(), {f.table_stage, f.table_area});
    const MeasurementMatcher scan(f.Record(), {f.table_stage, f.table_area}, MatchSearch::kScan);
    fast_records += fast.fast_record();
    fast_tables += fast.fast_curve();
    for (int m = 0; m < 200; ++m) {
      const std::size_t j = random() % f.time.size();
      double start = chance(0.5) ? f.time[j] : f.time[j] + uniform(-0.05, 0.05);
      double duration = durations_s[random() % std::size(durations_s)];
      if (chance(0.2)) {
        // Ending on a later sample, to the rounding of the day fraction.
        const std::size_t k = std::min(f.time.size() - 1, j + random() % 4);
        duration = (f.time[k] - start) * 86400.0;
      }
      if (chance(0.05)) start = f.time.front() - uniform(0.0, 0.2);
      const MatchResult x = fast.Match(start, duration, 10.0);
      const MatchResult y = scan.Match(start, duration, 10.0);
      ASSERT_TRUE(SameResult(x, y)) << "trial " << trial << " measurement " << m;
      matched += x.outcome == MatchOutcome::kMatched;
    }
  }
  // Both searches were really exercised.
  EXPECT_EQ(fast_records, 40);
  EXPECT_EQ(fast_tables, 48);
  EXPECT_GT(matched, 3000);
}

}  // namespace
}  // namespace tessaron
