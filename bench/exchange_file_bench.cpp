// The exchange-file reader on a year of one-minute data (525,600 rows of "SampleNumber",
// "Time", "Stage" and "VelocityX") and on half a year: the reader's GetSampleTable (the walk
// of the loaded tree and the table) beside the collection's Load of the same file, which
// Open runs. Rows per second should stay flat from half a year to a year.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "base/type_library.h"
#include "com/runtime.h"
#include "session/readers/tqx_processor.h"
#include "text/number.h"

namespace {

constexpr LONG kYear = 525'600;

// The exchange file of `rows` one-minute rows, written once per size and removed at exit.
const std::string& ExchangeFile(LONG rows) {
  struct Files {
    std::map<LONG, std::string> paths;
    ~Files() {
      for (const auto& [rows, path] : paths) std::remove(path.c_str());
    }
  };
  static Files files;
  std::string& path = files.paths[rows];
  if (!path.empty()) return path;
  path = "/tmp/tessaron-exchange-bench-" + std::to_string(::getpid()) + "-" + std::to_string(rows) +
         ".tqx";
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "<collection><collection name=\"Measurements\"><collection>\n"
         "<value name=\"FlowDataType\">ContinuousQ</value>\n"
         "<collection name=\"Collection\"><value name=\"Instrument\">IV-2</value></collection>\n"
         "<collection name=\"SampleTable\"><collection name=\"SampleStructure\">\n"
         "<collection name=\"SampleNumber\"><value name=\"Type\">LONG</value></collection>\n"
         "<collection name=\"Time\"><value name=\"Type\">VariantDate</value></collection>\n"
         "<collection name=\"Stage\"><value name=\"Unit\">m</value>"
         "<value name=\"Type\">DOUBLE</value></collection>\n"
         "<collection name=\"VelocityX\"><value name=\"Unit\">m/s</value>"
         "<value name=\"Type\">DOUBLE</value></collection>\n"
         "</collection><collection name=\"Samples\">\n";
  for (LONG i = 0; i < rows; ++i) {
    out << "<collection><value name=\"SampleNumber\" type=\"i4\">" << i + 1
        << "</value><value name=\"Time\" type=\"date\">"
        << text::FormatShortest(45000.0 + i / 1440.0)
        << "</value><value name=\"Stage\" type=\"r8\">"
        << text::FormatShortest(1.5 + 0.5 * std::sin(i * 0.001))
        << "</value><value name=\"VelocityX\" type=\"r8\">"
        << text::FormatShortest(0.8 + 0.2 * std::cos(i * 0.002)) << "</value></collection>\n";
  }
  out << "</collection></collection></collection></collection></collection>\n";
  if (!out) std::abort();
  return path;
}

void BM_CollectionLoad(benchmark::State& state) {
  const LONG rows = static_cast<LONG>(state.range(0));
  const std::string& path = ExchangeFile(rows);
  for (auto _ : state) {
    auto root = CreateComObject<ICollection>(base::kClsidCollection);
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (root->Load(path, &ok) != S_OK || !ok) std::abort();
    benchmark::DoNotOptimize(root.get());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_GetSampleTable(benchmark::State& state) {
  const LONG rows = static_cast<LONG>(state.range(0));
  tessaron::CTqxProcessor reader;
  if (!reader.Open(ExchangeFile(rows), nullptr)) std::abort();
  for (auto _ : state) {
    ComPtr<ISampleTable> table = reader.GetSampleTable(nullptr);
    if (!table) std::abort();
    benchmark::DoNotOptimize(table.get());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_CollectionLoad)->Arg(kYear / 2)->Arg(kYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSampleTable)->Arg(kYear / 2)->Arg(kYear)->Unit(benchmark::kMillisecond);

}  // namespace
