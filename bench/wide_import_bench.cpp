// Delimited imports of files whose lines are wide: one line of 10,000 to 1,000,000 cells read,
// parsed and made into a sample table by the Parser (its first column formatted), whose time
// should grow with the cells and no faster; and the refusal of a file of 2 GiB without a line
// break, which should come at once, not after reading the file.
//
// Measured on one machine (8 cores shared with other work, load about 20; RelWithDebInfo):
//                          before (a lookup of each format by name)   after (one pass)
//   10,000 cells                 406 ms                                  23 ms
//   100,000 cells             36,553 ms                                 212 ms
//   1,000,000 cells            (about an hour by the square)          2,084 ms
//   2 GiB without breaks       8,894 ms (read whole first)               58 ms (64 MiB read)
// After, ten times the cells take 9.2 to 9.8 times as long.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "base/collection.h"
#include "base/sample_table.h"
#include "base/type_library.h"
#include "com/runtime.h"
#include "tessaronlib/parser.h"
#include "tessaronlib/type_library.h"

namespace {

// Files written once and removed at exit.
struct Files {
  std::map<std::string, std::string> paths;
  ~Files() {
    for (const auto& [name, path] : paths) std::remove(path.c_str());
  }
  // The path of the file `name`.
  const std::string& Path(const std::string& name) {
    std::string& path = paths[name];
    if (path.empty()) path = "/tmp/tessaron-wide-bench-" + std::to_string(::getpid()) + "-" + name;
    return path;
  }
};
Files& TheFiles() {
  static Files files;
  return files;
}

// A header line, then one line of `cells` comma-separated numbers.
const std::string& WideLine(long cells) {
  static std::map<long, std::string> paths;
  std::string& path = paths[cells];
  if (!path.empty()) return path;
  path = TheFiles().Path("line-" + std::to_string(cells) + ".csv");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << "Stage and more\r\n";
  std::string line;
  line.reserve(static_cast<std::size_t>(cells) * 5);
  for (long i = 0; i < cells; ++i) line += i == 0 ? "1.25" : ",0.5";
  out << line << "\r\n";
  if (!out) std::abort();
  return path;
}

// 2 GiB of digits and commas without a line break.
const std::string& UnbrokenFile() {
  static std::string path;
  if (!path.empty()) return path;
  path = TheFiles().Path("unbroken.csv");
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string block = [] {
    std::string b;
    while (b.size() < (std::size_t{1} << 20)) b += "12.5,";
    b.resize(std::size_t{1} << 20);
    return b;
  }();
  for (int i = 0; i < 2048; ++i)
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  if (!out) std::abort();
  return path;
}

ComPtr<IParser> NewParser() {
  auto parser = CreateComObject<IParser>(tessaronlib::kClsidParser);
  if (!parser) std::abort();
  auto t = CreateComObject<ICollection>(base::kClsidCollection);
  t->put_Item(Variant("DelimitComma"), Variant(true));
  t->put_Item(Variant("StartLineIndex"), Variant(LONG{1}));
  ComPtr<ICollection> format;
  t->GetOrAddChild("1", format.put());
  format->put_Item(Variant("FieldName"), Variant("Stage"));
  format->put_Item(Variant("UnitName"), Variant("m"));
  parser->put_Settings(t.get());
  return parser;
}

void BM_OneWideLine(benchmark::State& state) {
  const long cells = state.range(0);
  const std::string& path = WideLine(cells);
  for (auto _ : state) {
    state.PauseTiming();
    auto parser = NewParser();  // settings without the formats the last import added
    state.ResumeTiming();
    VARIANT_BOOL ok = VARIANT_FALSE;
    parser->Read(path, &ok);
    if (!ok) state.SkipWithError("Read failed");
    parser->Parse(&ok);
    ComPtr<IDispatch> table;
    parser->GetSampleTable(VARIANT_TRUE, table.put());
    LONG rows = 0;
    if (auto t = QueryAs<ISampleTable>(table.get())) t->get_Count(&rows);
    if (rows != 1) state.SkipWithError("no row");
  }
  state.SetItemsProcessed(state.iterations() * cells);
}
BENCHMARK(BM_OneWideLine)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Until the import refuses the file, at whichever step.
void BM_RefuseUnbrokenFile(benchmark::State& state) {
  const std::string& path = UnbrokenFile();
  auto parser = NewParser();
  for (auto _ : state) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    parser->Read(path, &ok);
    if (!ok) continue;
    parser->Parse(&ok);
    ComPtr<IDispatch> table;
    parser->GetSampleTable(VARIANT_TRUE, table.put());
    if (table) state.SkipWithError("the file was taken");
  }
}
BENCHMARK(BM_RefuseUnbrokenFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
