// A rating with 20,000 measurement sources (one row each, as a delimited import of 20,000
// rows makes them): its save and its open with the pages, with the memory each takes.
//
//   BM_LargeRatingSave   CSession::Save of the whole rating
//   BM_LargeRatingOpen   a new session opening the file with its pages
//   BM_LargeStorageOpen  the compound file alone read into its storage tree
//
// Counters: "file_MB" the rating file's size; "rss_MB" what the process's resident memory
// grew by across the first iteration (the open: the session it builds; the save: the tree
// and buffers of one save, freed again after it).
//
// Figures (RelWithDebInfo on a shared 8-core machine under load 10 to 17; wall time per
// iteration, two rounds; the file is 49 MB, 40,010 elements, 20,000 of them in one storage):
//   BM_LargeRatingSave   4.0 to 6.5 s   rss_MB 152
//   BM_LargeRatingOpen   3.6 to 4.7 s   rss_MB 96
//   BM_LargeStorageOpen  2.2 to 3.5 s
// With libgsf handed the children in their stored order (as before), the same file took
// 12.5 s to save, 13.9 s to open and 11.6 s to read as a compound file alone.
// Most of it is libgsf's, whose time grows with the square of a storage's children (see
// platform/storage/compound_file.h); the setup, 20,000 rows added as sources one by one,
// takes about a minute of its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/type_library.h"
#include "bench_session.h"
#include "common/base_calls.h"
#include "session/session.h"
#include "storage/storage.h"
#include "year_rating.h"

namespace {

using namespace base_calls;
using tessaron::CSession;

constexpr int kSources = 20000;

const std::string& Folder() {
  static const bench::RunFolder folder("large-rating-bench");
  return folder.path();
}

using bench::NewSession;

// The process's resident memory in bytes.
double ResidentBytes() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// The session with its 20,000 sources, built once.
CSession& LargeSession() {
  static const std::unique_ptr<CSession> session = [] {
    auto s = NewSession();
    std::vector<ComPtr<ISampleTable>> rows;
    rows.reserve(kSources);
    for (int m = 0; m < kSources; ++m) rows.push_back(bench::Measurement(m));
    for (const bool added : s->AddSourceTables("InstantaneousQ", "rows.csv", rows)) {
      if (!added) std::abort();
    }
    return s;
  }();
  return *session;
}

const std::string& RatingFile() {
  static const std::string path = [] {
    const std::string p = Folder() + "/rating.tqdata";
    if (!LargeSession().Save(p)) std::abort();
    return p;
  }();
  return path;
}

double FileMegabytes() {
  return static_cast<double>(std::filesystem::file_size(RatingFile())) / 1e6;
}

void BM_LargeRatingSave(benchmark::State& state) {
  CSession& session = LargeSession();
  const std::string path = Folder() + "/saved.tqdata";
  double grown = -1;
  for (auto _ : state) {
    const double before = ResidentBytes();
    if (!session.Save(path)) std::abort();
    if (grown < 0) grown = ResidentBytes() - before;
  }
  state.counters["file_MB"] = FileMegabytes();
  state.counters["rss_MB"] = grown / 1e6;
  std::remove(path.c_str());
}

void BM_LargeRatingOpen(benchmark::State& state) {
  const std::string& path = RatingFile();
  double grown = -1;
  for (auto _ : state) {
    const double before = ResidentBytes();
    auto session = NewSession();
    if (!session->Open(path, true)) std::abort();
    if (grown < 0) grown = ResidentBytes() - before;
    state.PauseTiming();
    if (session->GetPage("InstantaneousQ") == nullptr) std::abort();
    session.reset();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = FileMegabytes();
  state.counters["rss_MB"] = grown / 1e6;
}

void BM_LargeStorageOpen(benchmark::State& state) {
  const std::string& path = RatingFile();
  for (auto _ : state) {
    ComPtr<IStorage> root;
    if (StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put()) != S_OK) std::abort();
  }
  state.counters["file_MB"] = FileMegabytes();
}

BENCHMARK(BM_LargeRatingSave)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LargeRatingOpen)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LargeStorageOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
