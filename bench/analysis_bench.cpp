// FlowAnalyzer::ComputeRegressions on 40, 500, 5,000 and 50,000 gaugings: both fits, their
// statistics, the fitted copies and the prediction tables, through the COM members as the
// analysis run calls them. The peer bench/analysis_peer.py makes the same fits with
// statsmodels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/type_library.h"
#include "common/base_calls.h"
#include "statvane/flow_analyzer.h"

namespace {

// Gaugings over a 0.1 .. 2.1 m/s range with stage-dependent scatter.
ComPtr<ISampleTable> Measurements(int rows) {
  std::vector<double> vx(rows), vm(rows), h(rows);
  for (int i = 0; i < rows; ++i) {
    vx[i] = 0.1 + 2.0 * i / rows;
    h[i] = 1.0 + 3.0 * std::fabs(std::sin(0.7 * i));
    vm[i] = 0.05 + vx[i] * (0.85 + 0.03 * h[i]) + 0.02 * std::sin(1.3 * i);
  }
  return base_calls::TableFromColumns({{{"SampleNumber", "", "LONG"}},
                                       {{"VelocityX", "m/s"}, vx},
                                       {{"MeanVelocity", "m/s"}, vm},
                                       {{"Stage", "m"}, h},
                                       {{"TotalDischarge", "cms"}}});
}

void BM_ComputeRegressions(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto measurements = Measurements(rows);
  auto time_series = base_calls::Create<ISampleTable>(base::kClsidSampleTable);
  auto measurements_session = base_calls::Create<IDataSession>(base::kClsidDataSession);
  auto results_session = base_calls::Create<IDataSession>(base::kClsidDataSession);
  for (auto _ : state) {
    auto analyzer = CreateComObject<IFlowAnalyzer>(statvane::kClsidFlowAnalyzer);
    analyzer->put_MeasurementsDataSession(measurements_session.get());
    analyzer->put_ResultsDataSession(results_session.get());
    VARIANT_BOOL ok = VARIANT_FALSE;
    analyzer->ComputeRegressions(measurements.get(), time_series.get(), &ok);
    if (ok != VARIANT_TRUE) state.SkipWithError("the run failed");
  }
  state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_ComputeRegressions)
    ->Arg(40)
    ->Arg(500)
    ->Arg(5000)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
