// FlowAnalyzer::ComputeRegressions on 40, 500 and 5,000 gaugings: both fits, their
// statistics (Kendall's tau is quadratic in the rows), the fitted copies and the prediction
// tables, through the COM members as the analysis run calls them.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/data_session.h"
#include "base/double_array.h"
#include "base/sample_structure.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "statvane/flow_analyzer.h"

namespace {

void PutColumn(ISampleTable* table, const char* name, const std::vector<double>& values) {
  ComPtr<ISampleColumn> column;
  QueryAs<ISampleColumns>(table)->get_Item(Variant(name), column.put());
  auto array = CreateComObject<IDoubleArray>(base::kClsidDoubleArray);
  array->Size(static_cast<LONG>(values.size()));
  double* data = nullptr;
  array->DataPtr(&data);
  for (std::size_t i = 0; i < values.size(); ++i) data[i] = values[i];
  column->PutValues("", array.get());
}

// Gaugings over a 0.1 .. 2.1 m/s range with stage-dependent scatter.
ComPtr<ISampleTable> Measurements(int rows) {
  auto structure = CreateComObject<ISampleStructure>(base::kClsidSampleStructure);
  structure->AddKeyColumn("SampleNumber", "");
  structure->AddColumn("VelocityX", "m/s");
  structure->AddColumn("MeanVelocity", "m/s");
  structure->AddColumn("Stage", "m");
  structure->AddColumn("TotalDischarge", "cms");
  auto table = CreateComObject<ISampleTable>(base::kClsidSampleTable);
  table->SetStructure(structure.get(), "Samples");
  LONG row_size = 0;
  structure.As<ISampleLayout>()->get_RowSize(&row_size);
  std::vector<unsigned char> zeros(static_cast<std::size_t>(row_size) * rows, 0);
  table->AddSamples(zeros.data(), static_cast<LONG>(zeros.size()));
  std::vector<double> vx(rows), vm(rows), h(rows);
  for (int i = 0; i < rows; ++i) {
    vx[i] = 0.1 + 2.0 * i / rows;
    h[i] = 1.0 + 3.0 * std::fabs(std::sin(0.7 * i));
    vm[i] = 0.05 + vx[i] * (0.85 + 0.03 * h[i]) + 0.02 * std::sin(1.3 * i);
  }
  PutColumn(table.get(), "VelocityX", vx);
  PutColumn(table.get(), "MeanVelocity", vm);
  PutColumn(table.get(), "Stage", h);
  return table;
}

void BM_ComputeRegressions(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  auto measurements = Measurements(rows);
  auto time_series = CreateComObject<ISampleTable>(base::kClsidSampleTable);
  auto measurements_session = CreateComObject<IDataSession>(base::kClsidDataSession);
  auto results_session = CreateComObject<IDataSession>(base::kClsidDataSession);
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
BENCHMARK(BM_ComputeRegressions)->Arg(40)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
