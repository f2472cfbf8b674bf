// The exchange-file reader on a year of one-minute data (525,600 rows of "SampleNumber",
// "Time", "Stage" and "VelocityX") and on half a year: the collection's Load of the file,
// the reader's GetSampleTable after an Open (which reads the rows into the table as they
// come), and the peak memory of a whole import. Rows per second should stay flat from half
// a year to a year, and the peak memory at most 3 times the file's size.
//
// Peak memory of the import, measured on one machine (RelWithDebInfo):
//                       before (the whole tree loaded, then walked)   after (rows streamed)
//   half a year, 62 MiB          355 MiB, 5.71 x the file                 75 MiB, 1.21 x
//   a year, 124 MiB              710 MiB, 5.71 x                         153 MiB, 1.23 x
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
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

// Kilobytes of the process's `field` in /proc/self/status ("VmRSS", "VmHWM").
long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
  }
  return -1;
}

// The import of the file as the session takes it (Open, GetInformation, GetSampleTable), its
// peak memory above what the process held before: the resident peak is reset first
// (/proc/self/clear_refs), so each run measures its own.
void BM_ImportPeakMemory(benchmark::State& state) {
  const LONG rows = static_cast<LONG>(state.range(0));
  const std::string& path = ExchangeFile(rows);
  const double file_bytes =
      static_cast<double>(std::ifstream(path, std::ios::binary | std::ios::ate).tellg());
  double peak = 0.0;
  for (auto _ : state) {
    ::malloc_trim(0);  // what earlier runs freed goes back first, so it is not counted
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = StatusKilobytes("VmRSS");
    {
      tessaron::CTqxProcessor reader;
      if (!reader.Open(path, nullptr)) std::abort();
      ComPtr<ICollection> info = reader.GetInformation();
      ComPtr<ISampleTable> table = reader.GetSampleTable(nullptr);
      if (!table) std::abort();
      benchmark::DoNotOptimize(table.get());
    }
    peak = std::max(peak, (StatusKilobytes("VmHWM") - before) * 1024.0);
  }
  state.counters["file_MiB"] = file_bytes / (1 << 20);
  state.counters["peak_MiB"] = peak / (1 << 20);
  state.counters["peak_per_file_byte"] = peak / file_bytes;
}

BENCHMARK(BM_CollectionLoad)->Arg(kYear / 2)->Arg(kYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetSampleTable)->Arg(kYear / 2)->Arg(kYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPeakMemory)
    ->Arg(kYear / 2)
    ->Arg(kYear)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
