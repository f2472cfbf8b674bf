// The data model at full size: a data session of 1,000,000 rows by 6 double columns saved
// to and loaded from a compound file, beside plain buffered file I/O of the same bytes; and
// a whole 1,000,000-row column read in another unit, beside a plain copy of its values.
#include "base/data_session.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "com/runtime.h"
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

std::string BenchPath(const char* name) {
  return "/tmp/tessaron-data-session-bench-" + std::to_string(::getpid()) + "-" + name;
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

void BM_DataSessionSave(benchmark::State& state) {
  auto session = MakeSession();
  const std::string path = BenchPath("save.tqdata");
  for (auto _ : state) SaveSession(session.get(), path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  std::remove(path.c_str());
}

void BM_DataSessionLoad(benchmark::State& state) {
  const std::string path = BenchPath("load.tqdata");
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

const std::vector<char>& PlainBytes() {
  static const std::vector<char> bytes(kBytes, '\x11');
  return bytes;
}

void BM_PlainFileWrite(benchmark::State& state) {
  const std::string path = BenchPath("plain.bin");
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(PlainBytes().data(), static_cast<std::streamsize>(kBytes));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
  std::remove(path.c_str());
}

void BM_PlainFileRead(benchmark::State& state) {
  const std::string path = BenchPath("plain-read.bin");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(PlainBytes().data(), static_cast<std::streamsize>(kBytes));
  }
  for (auto _ : state) {
    std::vector<char> back(kBytes);
    std::ifstream in(path, std::ios::binary);
    in.read(back.data(), static_cast<std::streamsize>(kBytes));
    benchmark::DoNotOptimize(back.data());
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

BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSessionSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSessionLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainCopyOfAColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetValuesInAnotherUnit)->Unit(benchmark::kMillisecond);

}  // namespace
