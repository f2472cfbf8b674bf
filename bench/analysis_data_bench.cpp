// A page's merge and source processing at full size.
//
//   BM_MergeOneSource            one source of N rows by 6 columns (its own group)
//   BM_CopyColumnsPlain          the floor for that: GetValues + PutValues of the same 6
//                                columns into a table of N rows
//   BM_MergeTwentySources        20 sources of 50,000 rows, each its own group
//   BM_MergeOneRowPairs          N one-row sources in groups of two
//   BM_ProcessSource             ProcessSourceData on N rows: a "Stage" transform and three
//                                screening rules ("VelocityX" below and above, "Time" between)
//
// Figures (RelWithDebInfo on a shared 8-core 2.6 GHz machine under load; medians of five
// repetitions, times per iteration):
//   BM_MergeOneSource/100000         0.9 ms      9 ns/row
//   BM_MergeOneSource/1000000         31 ms     31 ns/row
//   BM_CopyColumnsPlain/100000      0.65 ms    6.5 ns/row   merge / copy: 1.4
//   BM_CopyColumnsPlain/1000000       16 ms     16 ns/row   merge / copy: 1.9
//   BM_MergeTwentySources            130 ms    130 ns/row
//   BM_MergeOneRowPairs/1000         4.8 ms    4.8 us/source
//   BM_MergeOneRowPairs/10000         78 ms    7.8 us/source
//   BM_ProcessSource/100000          1.2 ms     12 ns/row
//   BM_ProcessSource/1000000          32 ms     32 ns/row
// The cost per row grows from 100,000 to 1,000,000 rows for the plain copy as much as for
// the merge: 6 MB of columns stay in the cache, 60 MB do not. A single group's rows reach
// Results as one copy of its table; for further groups Results is sized by one AddSamples of
// a zero-filled row buffer, which takes about half of BM_MergeTwentySources.
#include "tessaronlib/analysis_data.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/data_session.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "tessaronlib/type_library.h"

namespace {

using namespace base_calls;

const std::vector<ColumnSpec>& Columns() {
  static const std::vector<ColumnSpec> columns = {
      {"Time", "", "VariantDate"}, {"Duration", "s"}, {"Stage", "m"},
      {"VelocityX", "m/s"},        {"Area", "m2"},    {"TotalDischarge", "m^3/s"}};
  return columns;
}

// A table of `rows` rows of the six columns, a quarter of an hour apart from `start`.
ComPtr<ISampleTable> SeriesTable(LONG rows, double start) {
  auto table = MakeTable(Columns(), rows);
  std::vector<double> values(static_cast<std::size_t>(rows));
  for (LONG c = 0; c < static_cast<LONG>(Columns().size()); ++c) {
    for (LONG r = 0; r < rows; ++r) {
      values[r] = c == 0 ? start + r / 96.0 : 1.0 + c + 0.001 * (r % 1000);
    }
    WriteColumn(ColumnAt(table.get(), c).get(), values);
  }
  return table;
}

ComPtr<IAnalysisData> Page() {
  auto page = CreateComObject<IAnalysisData>(tessaronlib::kClsidAnalysisData);
  if (!page) std::abort();
  return page;
}

void AddSource(IAnalysisData* page, const std::string& name, ISampleTable* working,
               ISampleTable* raw, LONG group) {
  auto session = Create<IDataSession2>(base::kClsidDataSession);
  if (raw) session->AddRaw(raw);
  if (working) session->Add(working);
  ComPtr<ICollection> info;
  session->get_Info(info.put());
  Put(info.get(), "Group", Variant(group));
  if (page->AddSource(name, session.As<IDispatch>().get()) != S_OK) std::abort();
}

void Merge(benchmark::State& state, IAnalysisData* page, std::int64_t rows) {
  for (auto _ : state) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (page->MergeData(&ok) != S_OK) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_MergeOneSource(benchmark::State& state) {
  const auto rows = static_cast<LONG>(state.range(0));
  auto page = Page();
  AddSource(page.get(), "00000", SeriesTable(rows, 40000.0).get(), nullptr, 1);
  Merge(state, page.get(), rows);
}

void BM_CopyColumnsPlain(benchmark::State& state) {
  const auto rows = static_cast<LONG>(state.range(0));
  auto from = SeriesTable(rows, 40000.0);
  auto to = MakeTable(Columns(), rows);
  for (auto _ : state) {
    for (LONG c = 0; c < static_cast<LONG>(Columns().size()); ++c) {
      ComPtr<IDoubleArray> values;
      ColumnAt(from.get(), c)->GetValues("", values.put());
      if (ColumnAt(to.get(), c)->PutValues("", values.get()) != S_OK) std::abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_MergeTwentySources(benchmark::State& state) {
  constexpr LONG kRows = 50000;
  auto page = Page();
  for (LONG s = 0; s < 20; ++s) {
    AddSource(page.get(), std::to_string(s), SeriesTable(kRows, 40000.0 + 1000 * (19 - s)).get(),
              nullptr, s);
  }
  Merge(state, page.get(), 20 * kRows);
}

void BM_MergeOneRowPairs(benchmark::State& state) {
  const auto sources = static_cast<LONG>(state.range(0));
  auto page = Page();
  for (LONG s = 0; s < sources; ++s) {
    AddSource(page.get(), std::to_string(s), SeriesTable(1, 40000.0 + s).get(), nullptr, s / 2);
  }
  Merge(state, page.get(), sources);
}

void BM_ProcessSource(benchmark::State& state) {
  const auto rows = static_cast<LONG>(state.range(0));
  auto page = Page();
  AddSource(page.get(), "00000", nullptr, SeriesTable(rows, 40000.0).get(), 1);
  ComPtr<IDispatch> session;
  page->GetSourceSessionByIndex(0, session.put());
  ComPtr<ICollection> info;
  QueryAs<IDataSession>(session.get())->get_Info(info.put());
  auto processing = Child(info.get(), "Processing");
  auto transform = Child(Child(processing.get(), "TransformValue").get(), "Stage");
  Put(transform.get(), "Slope", Variant(1.01));
  Put(transform.get(), "Offset", Variant(0.25));
  auto screen = Child(processing.get(), "ScreenValue");
  auto velocity = Child(screen.get(), "VelocityX");
  // VelocityX runs through 4.000 to 4.999 every 1,000 rows: a tenth of it at each end.
  Put(Child(velocity.get(), "LowerThan").get(), "Threshold", Variant(4.0995));
  Put(Child(velocity.get(), "GreaterThan").get(), "Threshold", Variant(4.8995));
  auto between = Child(Child(screen.get(), "Time").get(), "Between");
  for (const auto& [name, day] : {std::pair{"Lower", 10}, std::pair{"Upper", 20}}) {
    auto date = Child(between.get(), name);
    // 40000 is 2009-07-06: screen a stretch of days in the series.
    for (const auto& [part, value] :
         {std::pair{"Year", 2009}, std::pair{"Month", 8}, std::pair{"Day", day}}) {
      Put(date.get(), part, Variant(LONG{value}));
    }
  }
  for (auto _ : state) {
    if (page->ProcessSourceData(0) != S_OK) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_MergeOneSource)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyColumnsPlain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeTwentySources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeOneRowPairs)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessSource)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
