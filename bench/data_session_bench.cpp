// The data model at full size: a data session of 1,000,000 rows by 6 double columns saved
// to and loaded from a compound file, beside plain fwrite/fread of the same bytes from and
// into reused memory (plain_file_io.h); and a whole 1,000,000-row column read in another
// unit, beside a plain copy of its values. The goal: save and load each within 2 times of the
// plain write and read, the fsync that a save adds counted apart.
//
// A load makes new columns, whose first touch costs what the allocator's state decides (new
// pages are cleared by the kernel, reused ones are not): run the loads alone
// (--benchmark_filter) for figures that do not depend on what ran before in the process.
#include "base/data_session.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "com/runtime.h"
#include "plain_file_io.h"
#include "storage/storage.h"

namespace {

constexpr LONG kRows = 1000000;
constexpr int kColumns = 6;
// Values and one mask byte per value.
constexpr std::size_t kBytes = std::size_t{kRows} * kColumns * (sizeof(double) + 1);

ComPtr<ISampleTable> MakeTable() {
  auto structure = CreateComObject<ISampleStructure>(base::kClsidSampleStructure);
  structure->AddColumnEx("Value", "m", 1.0, "DOUBLE", kColumns);
  auto table = CreateComObject<ISampleTable>(base::kClsidSampleTable);
  table->SetStructure(structure.get(), "Samples");
  std::vector<double> rows(std::size_t{kRows} * kColumns);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<double>(i) * 0.25;
  table->AddSamples(rows.data(), static_cast<LONG>(rows.size() * sizeof(double)));
  return table;
}

ComPtr<IDataSession2> MakeSession() {
  auto session = CreateComObject<IDataSession2>(base::kClsidDataSession);
  session->Add(MakeTable().get());
  return session;
}

void SaveSession(IDataSession* session, const std::string& path) {
  ComPtr<IStorage> root;
  StgCreateDocfile(path, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, root.put());
  ComPtr<IStream> stm;
  root->CreateStream("DataSession", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, stm.put());
  WriteClassStm(stm.get(), base::kClsidDataSession);
  if (QueryAs<IPersistStream>(session)->Save(stm.get(), true) != S_OK) std::abort();
  if (root->Commit() != S_OK) std::abort();
}

// A save writes a temporary file, fsyncs it, renames it over the old one and fsyncs the
// folder, as BM_PlainFileWrite/durable:1 does; durable:1 less durable:0 is what that costs.
void BM_DataSessionSave(benchmark::State& state) {
  auto session = MakeSession();
  const std::string path = bench::BenchPath("save.tqdata");
  for (auto _ : state) SaveSession(session.get(), path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  std::remove(path.c_str());
}

void BM_DataSessionLoad(benchmark::State& state) {
  const std::string path = bench::BenchPath("load.tqdata");
  SaveSession(MakeSession().get(), path);
  for (auto _ : state) {
    ComPtr<IStorage> root;
    StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put());
    ComPtr<IStream> stm;
    root->OpenStream("DataSession", STGM_READ | STGM_SHARE_EXCLUSIVE, stm.put());
    CLSID clsid;
    ReadClassStm(stm.get(), &clsid);
    auto session = CreateComObject<IPersistStream>(clsid);
    if (session->Load(stm.get()) != S_OK) std::abort();
    benchmark::DoNotOptimize(session.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  std::remove(path.c_str());
}

// The bytes of the session's columns, laid out as a save lays them out, in memory that every
// iteration reuses.
const std::vector<unsigned char>& PlainBytes() {
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> b(kBytes);
    constexpr std::size_t kColumnBytes = std::size_t{kRows} * (sizeof(double) + 1);
    for (std::size_t c = 0; c < std::size_t{kColumns}; ++c) {
      unsigned char* at = b.data() + c * kColumnBytes;
      for (std::size_t r = 0; r < std::size_t{kRows}; ++r) {
        const double v = static_cast<double>(r * kColumns + c) * 0.25;
        std::memcpy(at + r * sizeof(double), &v, sizeof v);
      }
      std::memset(at + std::size_t{kRows} * sizeof(double), 1, std::size_t{kRows});
    }
    return b;
  }();
  return bytes;
}

void BM_PlainFileWrite(benchmark::State& state) {
  const std::string path = bench::BenchPath("plain.bin");
  const bool durable = state.range(0) != 0;
  for (auto _ : state) bench::PlainWrite(path, PlainBytes().data(), kBytes, durable);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  std::remove(path.c_str());
}

void BM_PlainFileRead(benchmark::State& state) {
  const std::string path = bench::BenchPath("plain-read.bin");
  bench::PlainWrite(path, PlainBytes().data(), kBytes, false);
  std::vector<unsigned char> back(kBytes);
  for (auto _ : state) {
    bench::PlainRead(path, back.data(), kBytes);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  std::remove(path.c_str());
}

// What a load cannot avoid: reading the same bytes into new memory for each column's values
// and mask, as any loader that makes new columns must (the kernel clears every new page).
void BM_PlainFileReadIntoNewColumns(benchmark::State& state) {
  const std::string path = bench::BenchPath("plain-read-new.bin");
  bench::PlainWrite(path, PlainBytes().data(), kBytes, false);
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::vector<std::unique_ptr<double[]>> values;
    std::vector<std::unique_ptr<unsigned char[]>> masks;
    for (int c = 0; c < kColumns; ++c) {
      values.emplace_back(new double[kRows]);
      masks.emplace_back(new unsigned char[kRows]);
      if (std::fread(values.back().get(), sizeof(double), kRows, f) != std::size_t{kRows} ||
          std::fread(masks.back().get(), 1, kRows, f) != std::size_t{kRows}) {
        std::abort();
      }
    }
    std::fclose(f);
    benchmark::DoNotOptimize(values.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  std::remove(path.c_str());
}

ComPtr<ISampleColumn> FirstColumn(ISampleTable* table) {
  ComPtr<ISampleColumn> column;
  QueryAs<ISampleColumns>(table)->get_Item(Variant(0), column.put());
  return column;
}

void BM_GetValuesInAnotherUnit(benchmark::State& state) {
  auto table = MakeTable();
  auto column = FirstColumn(table.get());
  for (auto _ : state) {
    ComPtr<IDoubleArray> values;
    if (column->GetValues("ft", values.put()) != S_OK) std::abort();
    benchmark::DoNotOptimize(values.get());
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::size_t{kRows} * (sizeof(double) + 1)));
}

// The floor: copying the same values and mask bytes into new vectors.
void BM_PlainCopyOfAColumn(benchmark::State& state) {
  const std::vector<double> values(kRows, 1.5);
  const std::vector<unsigned char> mask(kRows, 1);
  for (auto _ : state) {
    std::vector<double> v(values);
    std::vector<unsigned char> m(mask);
    benchmark::DoNotOptimize(v.data());
    benchmark::DoNotOptimize(m.data());
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::size_t{kRows} * (sizeof(double) + 1)));
}

BENCHMARK(BM_PlainFileWrite)->ArgName("durable")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSessionSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSessionLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileReadIntoNewColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyOfAColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetValuesInAnotherUnit)->Unit(benchmark::kMillisecond);

}  // namespace
