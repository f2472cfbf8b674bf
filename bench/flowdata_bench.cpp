// Stage-area tables at full size: an irregular section of 1,000 points spanning 10 m of
// stage (10,001 rows) and a set of equations over the same range, through FlowData's COM
// members (rows computed, table built and filled column by column), beside the bare row
// computation: the irregular areas by one sweep over the sorted ends of the point pairs,
// and point by point for every row, as the sweep replaced it (its areas are checked against
// the sweep's to 1e-9 m²).
//
// Figures (RelWithDebInfo, one core of the development machine): the irregular table
// 0.31 ms through FlowData (27.5 ms before the sweep), its rows 0.20 ms by the sweep
// against 28 ms point by point; a vectorised numpy sweep of the same section (searchsorted,
// bincount and cumsum over the pairs' ends) takes 0.43 ms. The equation table 0.20 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "common/base_calls.h"
#include "flowdata/channel_geometry.h"
#include "flowdata/stage_area_table.h"
#include "tessaronlib/flow_data.h"
#include "tessaronlib/type_library.h"

namespace {

using tessaronlib::SectionPoint;

// A section 1,000 points wide whose bed falls 10 m from the banks, with bumps and pockets.
std::vector<SectionPoint> Section() {
  std::vector<SectionPoint> pts;
  for (int i = 0; i < 1000; ++i) {
    const double t = i / 999.0;
    const double bed = 10.0 * std::pow(std::sin(3.14159265358979 * t), 0.5);
    pts.push_back({i * 0.05, 10.0 - bed + 0.3 * std::sin(i * 0.37) * std::sin(3.14159 * t)});
  }
  pts.front().y = 10.0;
  pts.back().y = 10.0;
  double lowest = pts.front().y;
  for (const auto& p : pts) lowest = std::min(lowest, p.y);
  for (auto& p : pts) p.y = (p.y - lowest) * 10.0 / (10.0 - lowest);  // exactly 0 … 10
  return pts;
}

void CheckRows(IDispatch* table, benchmark::State& state) {
  const ComPtr<ISampleTable> t = QueryAs<ISampleTable>(table);
  if (!t || base_calls::RowCount(t.get()) != 10001) state.SkipWithError("wrong row count");
}

void BM_IrregularGeometryTable(benchmark::State& state) {
  auto fd = base_calls::Create<IFlowData>(tessaronlib::kClsidFlowData);
  const auto pts = Section();
  for (LONG i = 0; i < static_cast<LONG>(pts.size()); ++i) {
    fd->InsertPoint(i);
    fd->PutPoint(i, "", pts[i].x, pts[i].y);
  }
  fd->put_GeometryType(tessaronlib::kGeometryIrregular);
  for (auto _ : state) {
    ComPtr<IDispatch> table;
    fd->GetGeometryBasedSampleTable(table.put());
    CheckRows(table.get(), state);
  }
  state.SetItemsProcessed(state.iterations() * 10001);
}

void BM_IrregularGeometryRowsOnly(benchmark::State& state) {
  const auto pts = Section();
  for (auto _ : state) {
    auto rows = tessaronlib::GeometryRows(tessaronlib::kGeometryIrregular, {}, pts);
    benchmark::DoNotOptimize(rows->area.data());
  }
  state.SetItemsProcessed(state.iterations() * 10001);
}

void BM_IrregularRowsPointByPoint(benchmark::State& state) {
  const auto pts = Section();
  const auto rows = tessaronlib::GeometryRows(tessaronlib::kGeometryIrregular, {}, pts);
  std::vector<double> areas(rows->size());
  for (auto _ : state) {
    for (std::size_t k = 0; k < rows->size(); ++k) {
      areas[k] = tessaronlib::IrregularAreaAtStage(pts, rows->stage[k]);
    }
    benchmark::DoNotOptimize(areas.data());
  }
  for (std::size_t k = 0; k < rows->size(); ++k) {
    if (std::fabs(areas[k] - rows->area[k]) > 1e-9) state.SkipWithError("the sweep differs");
  }
  state.SetItemsProcessed(state.iterations() * 10001);
}

void BM_EquationTable(benchmark::State& state) {
  auto fd = base_calls::Create<IFlowData>(tessaronlib::kClsidFlowData);
  // Five pieces over 0 … 10 m, quadratic and power in turn.
  for (LONG i = 0; i < 5; ++i) {
    fd->AddStageAreaEquation();
    fd->put_EquationStageMin(i, 2.0 * i);
    fd->put_EquationStageMax(i, 2.0 * (i + 1));
    fd->put_EquationType(i, static_cast<BYTE>(i % 2));
    fd->PutQuadraticParameters(i, 0.5 + i, 2.0, 0.1 * i);
    fd->PutPowerParameters(i, 3.0, 0.1, 1.5 + 0.1 * i);
  }
  for (auto _ : state) {
    ComPtr<IDispatch> table;
    fd->GetEquationBasedSampleTable(table.put());
    CheckRows(table.get(), state);
  }
  state.SetItemsProcessed(state.iterations() * 10001);
}

BENCHMARK(BM_IrregularGeometryTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IrregularGeometryRowsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IrregularRowsPointByPoint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EquationTable)->Unit(benchmark::kMillisecond);

}  // namespace
