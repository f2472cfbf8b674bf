// A delimited import at full size: a logger export of 1,000,000 CR LF lines (a header, then
// "YearMonthDay,HourMinute,Stage,VelocityX,Temperature,Battery" one minute apart, 38 MiB)
// read, parsed and made into a sample table by the Parser with a template's formats, in file
// order and sorted by Stage; and each step alone.
//
// Measured side by side on one machine with a warm cache (8 cores shared with other work,
// load 10 to 18; Release), six rounds, each of wc -l and pandas.read_csv (Debian
// python3-pandas 1.5, median of 7 runs) then this benchmark (median of 5):
//   wc -l                                          10 to 19 ms, median 12 ms
//   pandas.read_csv                               364 to 529 ms, median 450 ms
//   Read + Parse + GetSampleTable, file order     131 to 209 ms, median 170 ms
//   Read + Parse + GetSampleTable, sorted         219 to 362 ms, median 234 ms
//   of which Read 33 to 47 ms, Parse 36 to 54 ms, GetSampleTable 97 to 148 ms
// Round by round the import in file order was 1.9 to 3.8 times as fast as pandas.read_csv
// (median 2.7; twice as fast or more in five rounds of six), sorted 1.5 to 2.3 times
// (median 1.6); it takes 11 to 17 times as long as wc -l (the aim was 4). Of GetSampleTable,
// the cells' conversion takes most (a division per decimal, for its correct rounding), then
// the kernel faulting in fresh memory for the columns; a sort adds the ordering of a million
// keys (about 50 ms).
//
// Memory of the import (BM_ImportMemory, median of three default runs; the table 54.0 MB,
// 9 bytes a value). Before, the peak was 129.6 to 129.9 MB, 2.40 times the table: at the
// last row's conversion the table, the file's text (39.8 MB, 0.74 times) and its indexes
// (36 MB: line starts, row lines and row cell counts 4 MB each, cell ends 24 MB) were all
// held. Now the rows are converted from a cell index handed over to the conversion, which
// gives each 65,536 rows' cells back to the kernel once passed (the Parser cuts its lines
// again if its columns are looked at later), and the peak is 93.4 MB, 1.73 times: the
// table, the text and its line starts, which the Parser keeps until the next Read. Sorted by
// Stage the peak was 155.8 MB (2.88 times, measured alone), then 121.3 MB (2.25 times): the
// sort's keys and rows (16 bytes a row) and its merge buffer were held beside the table. Now
// the sort orders the taken rows' 32-bit indexes (a merge buffer of 2 bytes a row) and every
// column is reordered in place along the permutation's cycles, listed 65,536 indexes at a
// time: later, on a shared 8-core machine under load 10 to 12, three default runs interleaved
// with the build before it gave sorted 121.3 to 121.7 MB (median 121.7, 2.25 times) before
// and 99.5 to 99.7 MB (median 99.5, 1.84 times) after, in file order 93.3 to 93.7 MB (1.73
// times) both; the import's time stayed within the runs' spread. After Free the table alone
// is held in file order (1.00 times), and sorted 1.11 times (1.52 before): the heap keeps
// some of the sort's freed memory.
#include "tessaronlib/parser.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "base/collection.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "tessaronlib/type_library.h"

namespace {

constexpr long kLines = 1'000'000;

// The export, written once and removed at exit.
const std::string& ExportFile() {
  struct File {
    std::string path = "/tmp/tessaron-parser-bench-" + std::to_string(::getpid()) + ".csv";
    File() {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << "Date,Time,Stage (m),Velocity (m/s),Temperature (C),Battery (V)\r\n";
      char line[96];
      int day = 1, month = 3, year = 2007, minute = 0;
      constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      for (long i = 1; i < kLines; ++i) {
        const double stage = 1.5 + 0.5 * std::sin(i * 0.0007);
        const double velocity = 0.87 + 0.2 * std::cos(i * 0.0011);
        const double temperature = 12.25 + 3.0 * std::sin(i * 0.00004);
        const double battery = 13.02 - (i % 1440) * 0.0002;
        const int n = std::snprintf(line, sizeof line, "%04d%02d%02d,%04d,%.3f,%.4f,%.2f,%.2f\r\n",
                                    year, month, day, (minute / 60) * 100 + minute % 60, stage,
                                    velocity, temperature, battery);
        out.write(line, n);
        if (++minute == 1440) {
          minute = 0;
          if (++day > kDays[month - 1]) {
            day = 1;
            if (++month > 12) month = 1, ++year;
          }
        }
      }
      if (!out) std::abort();
    }
    ~File() { std::remove(path.c_str()); }
  };
  static const File file;
  return file.path;
}

// The settings of a template for the export: commas, one header line, six formats.
ComPtr<ICollection> Template() {
  auto t = CreateComObject<ICollection>(base::kClsidCollection);
  t->put_Item(Variant("DelimitComma"), Variant(true));
  t->put_Item(Variant("StartLineIndex"), Variant(LONG{1}));
  const char* formats[][2] = {{"YearMonthDay", ""}, {"HourMinute", ""},   {"Stage", "m"},
                              {"VelocityX", "m/s"}, {"Temperature", "C"}, {"Battery", "V"}};
  for (int k = 0; k < 6; ++k) {
    ComPtr<ICollection> format;
    t->GetOrAddChild(std::to_string(k + 1), format.put());
    format->put_Item(Variant("FieldName"), Variant(formats[k][0]));
    format->put_Item(Variant("UnitName"), Variant(formats[k][1]));
  }
  return t;
}

ComPtr<IParser> NewParser(const char* sort_by) {
  ExportFile();  // written before anything is timed
  auto parser = CreateComObject<IParser>(tessaronlib::kClsidParser);
  if (!parser) std::abort();
  parser->put_Settings(Template().get());
  parser->put_SortByParameter(sort_by);
  return parser;
}

void Read(IParser* parser, benchmark::State& state) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  parser->Read(ExportFile(), &ok);
  if (!ok) state.SkipWithError("Read failed");
}

void Parse(IParser* parser) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  parser->Parse(&ok);
}

void Table(IParser* parser, benchmark::State& state) {
  ComPtr<IDispatch> table;
  parser->GetSampleTable(VARIANT_TRUE, table.put());
  LONG rows = 0;
  if (auto t = QueryAs<ISampleTable>(table.get())) t->get_Count(&rows);
  if (rows != kLines - 1) state.SkipWithError("wrong row count");
}

void BM_Import(benchmark::State& state, const char* sort_by) {
  auto parser = NewParser(sort_by);
  for (auto _ : state) {
    Read(parser.get(), state);
    Parse(parser.get());
    Table(parser.get(), state);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK_CAPTURE(BM_Import, file_order, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Import, sorted_by_stage, "Stage")->Unit(benchmark::kMillisecond);

// A figure of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) * 1024.0;
  }
  return 0.0;
}

// The import as the program makes it (Read, Parse, GetSampleTable, then Free), once in a
// fresh process's heap, with the resident memory it takes beside what there was before:
// "peak_MB" at the most (the kernel's high-water mark, reset first), "kept_MB" with the
// table made and the Parser still holding the text (as it does until Free), "held_MB"
// after Free; each also over the table's own bytes (9 a value).
void BM_ImportMemory(benchmark::State& state, const char* sort_by) {
  auto parser = NewParser(sort_by);
  double peak = 0, kept = 0, held = 0, table_bytes = 0;
  for (auto _ : state) {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
    const double before = StatusBytes("VmRSS");
    Read(parser.get(), state);
    Parse(parser.get());
    ComPtr<IDispatch> table;
    parser->GetSampleTable(VARIANT_TRUE, table.put());
    kept = StatusBytes("VmRSS") - before;
    parser->Free();
    held = StatusBytes("VmRSS") - before;
    peak = StatusBytes("VmHWM") - before;
    LONG rows = 0, columns = 0;
    if (auto t = QueryAs<ISampleTable>(table.get())) t->get_Count(&rows);
    if (auto c = QueryAs<ISampleColumns>(table.get())) c->get_Count(&columns);
    table_bytes = 9.0 * rows * columns;
  }
  state.counters["table_MB"] = table_bytes / 1e6;
  state.counters["peak_MB"] = peak / 1e6;
  state.counters["kept_MB"] = kept / 1e6;
  state.counters["held_MB"] = held / 1e6;
  state.counters["peak_per_table"] = peak / table_bytes;
  state.counters["kept_per_table"] = kept / table_bytes;
  state.counters["held_per_table"] = held / table_bytes;
}
BENCHMARK_CAPTURE(BM_ImportMemory, file_order, "")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportMemory, sorted_by_stage, "Stage")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Read(benchmark::State& state) {
  auto parser = NewParser("");
  for (auto _ : state) Read(parser.get(), state);
  state.SetBytesProcessed(
      state.iterations() *
      static_cast<long>(std::ifstream(ExportFile(), std::ios::binary | std::ios::ate).tellg()));
}
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State& state) {
  auto parser = NewParser("");
  Read(parser.get(), state);
  for (auto _ : state) Parse(parser.get());
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

void BM_SampleTable(benchmark::State& state) {
  auto parser = NewParser("");
  Read(parser.get(), state);
  for (auto _ : state) {
    // A table reads cells that it then gives back; each is made of a parse of its own.
    state.PauseTiming();
    Parse(parser.get());
    state.ResumeTiming();
    Table(parser.get(), state);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SampleTable)->Unit(benchmark::kMillisecond);

}  // namespace
