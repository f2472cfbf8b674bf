// Matching 200 measurements against a year of one-minute continuous data (525,600 samples)
// and a stage-area table of 4,001 rows, and the full analysis run on the same input.
//
//   BM_MatchSorted   the matcher on plain arrays: the once-per-run sortedness check, then
//                    binary search for each window, pair and table interval: O(C + M log C)
//   BM_MatchScan     the same answers by the scan, O(M C): the record walked for every
//                    measurement, window first and bracketing pairs second
//   BM_RunFullAnalysis  CSession::RunFullAnalysis with the pages' Results prepared outside
//                    the timing: clearing, binding each column once, matching, the
//                    measurements table, both fits with their statistics and prediction
//                    tables, and the summary
// Two peers do the run's matching and both fits on the same data, by hand with
// /usr/bin/python3: bench/matching_tight_peer.py as a numpy programmer would write it for speed
// (window slices found by searchsorted, np.linalg fits), and bench/matching_peer.py with
// pandas (merge_asof for the bracketing samples) and statsmodels OLS, which is loose: 25 to 40
// times the tight peer.
//
// Figures (RelWithDebInfo on a shared 8-core machine under load 39 to 44; medians of three
// interleaved rounds, each the median of its repetitions, wall time per iteration):
//   BM_MatchSorted         0.36 ms               BM_MatchScan 80 ms (220 times as long)
//   BM_RunFullAnalysis     1.2 ms (1.1 to 3.1)   binding copies of the columns: 70 ms (49 to 75)
//   matching_tight_peer.py 8.5 ms (7.8 to 13.5)  matching_peer.py 342 ms (230 to 367)
// Again later (load 9.5 to 13.7, two interleaved rounds): BM_RunFullAnalysis 0.70 and 0.72 ms
// against matching_tight_peer.py 3.4 and 4.0 ms (0.2x).
// The run takes a seventh of the tight peer's time and fits the same coefficients. It binds
// the year's continuous columns as views of their stored rows (their unit is the one the
// matching needs): copying them, as it did, cost 98 % of the run on this machine, where
// memory touched first is dear. The rest: the matcher's one pass over the times (their order
// and extent), the 200 searches, the two fits with their statistics and prediction tables.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "session/measurement_matching.h"
#include "session/session.h"

namespace {

using namespace base_calls;
using tessaron::CSession;

constexpr int kMinutes = 525600;
constexpr int kMeasurements = 200;
constexpr double kDay0 = 45292.0;  // 1 January 2024

// The record and the measurements, as bench/matching_peer.py builds them.
struct Year {
  Year() {
    for (int j = 0; j < kMinutes; ++j) {
      time.push_back(kDay0 + j / 1440.0);
      const double h = 1.5 + 0.8 * std::sin(2 * std::numbers::pi * j / (1440.0 * 30)) +
                       0.1 * std::sin(2 * std::numbers::pi * j / 1440.0);
      stage.push_back(h);
      velocity.push_back(0.2 + 0.3 * (h - 0.6) + 0.05 * std::sin(2 * std::numbers::pi * j / 720.0));
      time_mask.push_back(1);
      stage_mask.push_back(j % 997 == 0 ? 0 : 1);
      velocity_mask.push_back(j % 1009 == 0 ? 0 : 1);
    }
    for (int k = 0; k <= 4000; ++k) {
      const double h = k * 0.001;
      table_stage.push_back(h);
      table_area.push_back(12 * h + h * h);
    }
    for (int i = 0; i < kMeasurements; ++i) {
      // 18 s past a minute; every tenth lasts 30 s and falls between two samples.
      const double t = kDay0 + (i + 0.5) * 365.0 / kMeasurements;
      const double s = std::floor(t * 1440.0) / 1440.0 + 18.0 / 86400.0;
      const double d = i % 10 == 3 ? 30.0 : 600.0 + (i % 5) * 300.0;
      const int j = static_cast<int>(std::lround((s - kDay0) * 1440.0));
      const double h = stage[j];
      start.push_back(s);
      duration.push_back(d);
      discharge.push_back((12 * h + h * h) * (0.05 + 0.9 * velocity[j]) * (1 + 0.01 * std::sin(i)));
    }
  }
  tessaron::ContinuousRecord Record() const {
    return {{time, time_mask}, {stage, stage_mask}, {velocity, velocity_mask}};
  }
  std::vector<double> time, stage, velocity, table_stage, table_area, start, duration, discharge;
  std::vector<std::uint8_t> time_mask, stage_mask, velocity_mask;
};

const Year& TheYear() {
  static const Year year;
  return year;
}

void Match(benchmark::State& state, tessaron::MatchSearch search) {
  const Year& y = TheYear();
  int matched = 0;
  for (auto _ : state) {
    const tessaron::MeasurementMatcher matcher(y.Record(), {y.table_stage, y.table_area}, search);
    matched = 0;
    for (int i = 0; i < kMeasurements; ++i) {
      matched += matcher.Match(y.start[i], y.duration[i], y.discharge[i]).outcome ==
                 tessaron::MatchOutcome::kMatched;
    }
    benchmark::DoNotOptimize(matched);
  }
  if (matched != kMeasurements) state.SkipWithError("a measurement was left out");
  state.SetItemsProcessed(state.iterations() * kMeasurements);
}

void BM_MatchSorted(benchmark::State& state) {
  Match(state, tessaron::MatchSearch::kFastWhenSorted);
}
void BM_MatchScan(benchmark::State& state) { Match(state, tessaron::MatchSearch::kScan); }

void BM_RunFullAnalysis(benchmark::State& state) {
  const Year& y = TheYear();
  auto program = Create<ICollection>(base::kClsidCollection);
  CSession session(nullptr, nullptr);
  session.SetColumnSettings(Child(program.get(), "Columns").get());
  auto flow = session.GetFlowData();
  flow->put_GeometryType(1);
  flow->put_TrapezoidBottom(12);
  flow->put_TrapezoidTop(20);
  flow->put_TrapezoidDepth(4);
  session.UpdatePage("Stage-Area");
  auto record = TableFromColumns({{{"Time", "", "VariantDate"}, y.time},
                                  {{"Stage", "m"}, y.stage},
                                  {{"VelocityX", "m/s"}, y.velocity}});
  WriteColumn(RequireColumn(record.get(), "Stage").get(), y.stage,
              {y.stage_mask.data(), y.stage_mask.size()});
  WriteColumn(RequireColumn(record.get(), "VelocityX").get(), y.velocity,
              {y.velocity_mask.data(), y.velocity_mask.size()});
  auto measurements = TableFromColumns({{{"Time", "", "VariantDate"}, y.start},
                                        {{"Duration", "s"}, y.duration},
                                        {{"TotalDischarge", "m^3/s"}, y.discharge}});
  if (!session.AddSourceData("ContinuousQ", "year.tqx", record.get(), nullptr) ||
      !session.AddSourceData("InstantaneousQ", "gaugings.csv", measurements.get(), nullptr) ||
      session.CheckAllSteps() != 1) {
    state.SkipWithError("the rating is not ready");
    return;
  }
  int rated = 0;
  for (auto _ : state) rated = session.RunFullAnalysis();
  ComPtr<IDispatch> results;
  session.GetPage("Analysis")->get_Results(results.put());
  auto fitted = QueryAs<IDataSession>(results.get());
  if (rated != 1 || RowCount(TableAt(fitted.get(), 0).get()) != kMeasurements) {
    state.SkipWithError("the run did not rate every measurement");
  }
  state.SetItemsProcessed(state.iterations() * kMeasurements);
}

BENCHMARK(BM_MatchSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunFullAnalysis)->Unit(benchmark::kMillisecond);

}  // namespace
