// Saving and loading a table of 1,000,000 rows by 6 doubles (48 MB) as one stream of a
// compound file, beside plain buffered file I/O of the same bytes.
#include "storage/storage.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kRows = 1000000, kColumns = 6;

const std::vector<double>& Table() {
  static const std::vector<double> table = [] {
    std::vector<double> t(kRows * kColumns);
    for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<double>(i) * 0.25;
    return t;
  }();
  return table;
}

std::size_t TableBytes() { return Table().size() * sizeof(double); }

std::string BenchPath(const char* name) {
  return "/tmp/tessaron-storage-bench-" + std::to_string(::getpid()) + "-" + name;
}

void SaveCompound(const std::string& path) {
  ComPtr<IStorage> root;
  StgCreateDocfile(path, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, root.put());
  ComPtr<IStream> stm;
  root->CreateStream("Samples", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, stm.put());
  stm->Write(Table().data(), TableBytes(), nullptr);
  if (root->Commit() != S_OK) std::abort();
}

void BM_CompoundFileSave(benchmark::State& state) {
  const std::string path = BenchPath("save.tqdata");
  for (auto _ : state) SaveCompound(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TableBytes()));
  std::remove(path.c_str());
}

void BM_CompoundFileLoad(benchmark::State& state) {
  const std::string path = BenchPath("load.tqdata");
  SaveCompound(path);
  std::vector<double> back(kRows * kColumns);
  for (auto _ : state) {
    ComPtr<IStorage> root;
    StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put());
    ComPtr<IStream> stm;
    root->OpenStream("Samples", STGM_READ | STGM_SHARE_EXCLUSIVE, stm.put());
    stm->Read(back.data(), TableBytes(), nullptr);
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TableBytes()));
  std::remove(path.c_str());
}

void BM_PlainFileWrite(benchmark::State& state) {
  const std::string path = BenchPath("plain.bin");
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Table().data()),
              static_cast<std::streamsize>(TableBytes()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TableBytes()));
  std::remove(path.c_str());
}

void BM_PlainFileRead(benchmark::State& state) {
  const std::string path = BenchPath("plain-read.bin");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(Table().data()),
              static_cast<std::streamsize>(TableBytes()));
  }
  std::vector<double> back(kRows * kColumns);
  for (auto _ : state) {
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(back.data()), static_cast<std::streamsize>(TableBytes()));
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TableBytes()));
  std::remove(path.c_str());
}

BENCHMARK(BM_PlainFileWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompoundFileSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompoundFileLoad)->Unit(benchmark::kMillisecond);

}  // namespace
