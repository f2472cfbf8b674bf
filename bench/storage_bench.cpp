// Saving and loading a table of 1,000,000 rows by 6 doubles (48 MB) as one stream of a
// compound file, beside plain fwrite/fread of the same bytes from and into reused memory
// (plain_file_io.h); and refusing a large damaged file, which must take no longer than
// reading its header.
#include "storage/storage.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "plain_file_io.h"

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

void SaveCompound(const std::string& path) {
  ComPtr<IStorage> root;
  StgCreateDocfile(path, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, root.put());
  ComPtr<IStream> stm;
  root->CreateStream("Samples", STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE, stm.put());
  stm->Write(Table().data(), TableBytes(), nullptr);
  if (root->Commit() != S_OK) std::abort();
}

// A save fsyncs as BM_PlainFileWrite/durable:1 does; durable:1 less durable:0 is what that
// costs.
void BM_CompoundFileSave(benchmark::State& state) {
  const std::string path = bench::BenchPath("save.tqdata");
  for (auto _ : state) SaveCompound(path);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TableBytes()));
  std::remove(path.c_str());
}

void BM_CompoundFileLoad(benchmark::State& state) {
  const std::string path = bench::BenchPath("load.tqdata");
  SaveCompound(path);
  std::vector<double> back(kRows * kColumns);
  for (auto _ : state) {
    ComPtr<IStorage> root;
    StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put());
    ComPtr<IStream> stm;
    root->OpenStream("Samples", STGM_READ | STGM_SHARE_EXCLUSIVE, stm.put());
    std::size_t read = 0;
    if (stm->Read(back.data(), TableBytes(), &read) != S_OK || read != TableBytes()) std::abort();
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TableBytes()));
  std::remove(path.c_str());
}

void BM_PlainFileWrite(benchmark::State& state) {
  const std::string path = bench::BenchPath("plain.bin");
  const bool durable = state.range(0) != 0;
  for (auto _ : state) bench::PlainWrite(path, Table().data(), TableBytes(), durable);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TableBytes()));
  std::remove(path.c_str());
}

void BM_PlainFileRead(benchmark::State& state) {
  const std::string path = bench::BenchPath("plain-read.bin");
  bench::PlainWrite(path, Table().data(), TableBytes(), false);
  std::vector<double> back(kRows * kColumns);
  for (auto _ : state) {
    bench::PlainRead(path, back.data(), TableBytes());
    benchmark::DoNotOptimize(back.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * TableBytes()));
  std::remove(path.c_str());
}

// A 1 GiB file (sparse: it takes no room) whose header names a sector size no compound file
// uses.
void BM_OpenRefusesALargeDamagedFile(benchmark::State& state) {
  const std::string path = bench::BenchPath("damaged.tqdata");
  const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  unsigned char header[512] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  header[0x1C] = 0xFE;
  header[0x1D] = 0xFF;
  header[0x1E] = 10;
  if (fd < 0 || ::write(fd, header, sizeof header) != sizeof header ||
      ::ftruncate(fd, off_t{1} << 30) != 0) {
    std::abort();
  }
  ::close(fd);
  for (auto _ : state) {
    ComPtr<IStorage> root;
    if (StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put()) == S_OK) std::abort();
  }
  std::remove(path.c_str());
}

BENCHMARK(BM_PlainFileWrite)->ArgName("durable")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompoundFileSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFileRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompoundFileLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRefusesALargeDamagedFile)->Unit(benchmark::kMillisecond);

}  // namespace
