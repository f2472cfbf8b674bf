// Saving and opening a rating at full size: a year of one-minute continuous data (525,600
// rows of "Time", "Stage" and "VelocityX", stored as raw and working table) and 200
// measurement sources, beside plain buffered writes and reads of the same bytes.
//
//   BM_RatingSave       CSession::Save of the whole rating
//   BM_PlainWrite       the file's bytes written with an ofstream
//   BM_RatingOpen       a new session opening the file with its pages (decoding every
//                       source, then merging "Stage-Area", "ContinuousQ", "InstantaneousQ")
//   BM_RatingPreview    the same file opened without its pages (settings and FlowData only)
//   BM_StorageOpen      the compound file alone read whole into its storage tree
//   BM_PlainRead        the file's bytes read with an ifstream
//   BM_PagesLoad        the stored pages alone, each decoded into a new AnalysisData
//   BM_PagesMerge       the merges of the decoded pages alone
//
// Figures (RelWithDebInfo on a shared 8-core machine under load 34 to 36; medians of five
// repetitions, wall time per iteration, three interleaved rounds; the file is 33.7 MB),
// beside bench/rating_file_peer.py (np.save and np.load of the same columns, by hand with
// /usr/bin/python3, median of 15):
//   BM_RatingSave  177 to 186 ms (CPU 35 to 37)   np.save 42 to 54 ms, with fsync 81 to 124 ms
//   BM_RatingOpen   55 to 84 ms (CPU 17 to 23)    np.load 217 to 236 ms
// Before the columns went to the compound file where they are and the shared working rows
// were flagged, on the same machine in the same rounds: save 256 to 295 ms (CPU 57 to 78),
// open 93 to 134 ms. The open takes a quarter to two fifths of np.load's time (whose fresh
// arrays fault their pages in); the save, which makes the file durable (fsync of the file
// and its folder) before replacing the old one, 1.5 to 2.2 times np.save with the same fsync.
// Again later (load 9.5 to 13.7, two interleaved rounds, medians of five against the peer's
// median of 15): BM_RatingSave 176 and 63 ms (CPU 38 and 26) against np.save 29 and 25 ms, with
// fsync 51 and 47 ms (3.4x and 1.4x that); BM_RatingOpen 31 and 16 ms (CPU 20 and 15) against
// np.load 67 and 62 ms (0.46x and 0.26x).
// Again later (load 2.9 to 4.7, five interleaved rounds of the build before the changes
// below, the build after them and the peer; medians of five against the peer's median of 15):
//   BM_RatingSave  before 61 to 89 ms (median 62, CPU 26), after 57 to 92 ms (median 65, CPU
//                  23), against np.save 23 to 35 ms (median 28), with fsync 45 to 63 ms
//                  (median 48): round by round 1.16x to 1.40x (median 1.37x) before and 1.26x
//                  to 1.48x (median 1.38x) after
//   BM_RatingOpen  before 26 to 44 ms (median 34), after 27 to 87 ms (median 39), np.load 63
//                  to 187 ms (median 82)
// Where a save's 60 ms go (perf, strace, quiet): the fsync of the file's 34 MB, 30 to 40 ms,
// and the kernel's copy of the bytes into the page cache, about 10 ms, which np.save pays as
// well; closing the replaced file, which frees its cached pages and blocks, 10 to 15 ms (np.save
// truncating its file pays the same); the writes are 1 to 4 MB each, every sector once (the
// header's counts, rewritten at the end, lie in the first page, still in the cache); the
// columns reach the file from where they are. What is the save's own, about 10 ms of CPU: most
// the thousands of small collections (settings of the sources, their tables and columns)
// written as XML, which were read through their interface and now are read directly, and
// libgsf's directory and allocation table; stream buffers grew byte by byte through their
// allocator, now with one copy. That took 3 to 4 ms of CPU off; the wall time, bound by the
// disk, stays within the rounds' spread. Closing the replaced file on a thread of its own did
// not shorten back-to-back saves (the freeing slowed the next save's writes) and was left out.
// Earlier figures (Release, load 11 to 14): BM_PlainWrite 48 to 53 ms, BM_PlainRead 5.6 to
// 8.0 ms, BM_RatingPreview 2.2 to 4.0 ms, BM_StorageOpen 2.0 to 3.8 ms, BM_PagesLoad 15 to
// 18 ms, BM_PagesMerge 1.8 to 3.0 ms.
// A preview costs the compound file's read alone. A full open adds the pages' decoding of
// the stored data sessions (nearly all of it the year's raw table read from the file; the
// working table's rows, flagged as the raw table's own, are passed over unread), the merges
// (the year's columns handed whole to the ContinuousQ Results) and the summaries (one pass
// per column for its range and valid count).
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
#include "com/runtime.h"
#include "common/base_calls.h"
#include "session/session.h"
#include "storage/storage.h"
#include "tessaronlib/analysis_data.h"
#include "tessaronlib/type_library.h"
#include "year_rating.h"

namespace {

using namespace base_calls;
using tessaron::CSession;

const std::string& Folder() {
  static const bench::RunFolder folder("rating-bench");
  return folder.path();
}

using bench::NewSession;

// The rating file, written once.
const std::string& RatingFile() {
  static const std::string path = [] {
    const std::string p = Folder() + "/rating.tqdata";
    bench::WriteYearRating(*NewSession(), p);
    return p;
  }();
  return path;
}

std::int64_t FileBytes() {
  return static_cast<std::int64_t>(std::filesystem::file_size(RatingFile()));
}

void BM_RatingSave(benchmark::State& state) {
  auto session = NewSession();
  if (!session->Open(RatingFile(), true)) std::abort();
  const std::string path = Folder() + "/saved.tqdata";
  for (auto _ : state) {
    if (!session->Save(path)) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * FileBytes());
  std::remove(path.c_str());
}

void BM_PlainWrite(benchmark::State& state) {
  std::string bytes(static_cast<std::size_t>(FileBytes()), '\0');
  std::ifstream(RatingFile(), std::ios::binary).read(bytes.data(), FileBytes());
  const std::string path = Folder() + "/plain.bin";
  for (auto _ : state) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  state.SetBytesProcessed(state.iterations() * FileBytes());
  std::remove(path.c_str());
}

void Open(benchmark::State& state, bool load_pages) {
  const std::string& path = RatingFile();
  for (auto _ : state) {
    auto session = NewSession();
    if (!session->Open(path, load_pages)) std::abort();
    state.PauseTiming();
    session.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(state.iterations() * FileBytes());
}

void BM_RatingOpen(benchmark::State& state) { Open(state, true); }
void BM_RatingPreview(benchmark::State& state) { Open(state, false); }

void BM_StorageOpen(benchmark::State& state) {
  const std::string& path = RatingFile();
  for (auto _ : state) {
    ComPtr<IStorage> root;
    if (StgOpenStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, root.put()) != S_OK) std::abort();
  }
  state.SetBytesProcessed(state.iterations() * FileBytes());
}

void BM_PlainRead(benchmark::State& state) {
  std::string bytes(static_cast<std::size_t>(FileBytes()), '\0');
  for (auto _ : state) {
    std::ifstream in(RatingFile(), std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * FileBytes());
}

// The pages of the file, each decoded into a new AnalysisData as an open decodes them.
std::vector<ComPtr<IAnalysisData>> LoadPages() {
  ComPtr<IStorage> root, pages;
  if (StgOpenStorage(RatingFile(), STGM_READ | STGM_SHARE_DENY_WRITE, root.put()) != S_OK ||
      root->OpenStorage("DataPages", STGM_READ | STGM_SHARE_EXCLUSIVE, pages.put()) != S_OK) {
    std::abort();
  }
  std::vector<STATSTG> elements;
  pages->EnumElements(&elements);
  std::vector<ComPtr<IAnalysisData>> loaded;
  for (const STATSTG& e : elements) {
    ComPtr<IStorage> storage;
    pages->OpenStorage(e.name, STGM_READ | STGM_SHARE_EXCLUSIVE, storage.put());
    auto page = Create<IAnalysisData>(tessaronlib::kClsidAnalysisData);
    VARIANT_BOOL ok = VARIANT_FALSE;
    if (!storage || page->Load(storage.get(), &ok) != S_OK || !ok) std::abort();
    loaded.push_back(page);
  }
  return loaded;
}

void BM_PagesLoad(benchmark::State& state) {
  for (auto _ : state) {
    auto pages = LoadPages();
    state.PauseTiming();
    pages.clear();
    state.ResumeTiming();
  }
}

void BM_PagesMerge(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto pages = LoadPages();
    state.ResumeTiming();
    for (const auto& page : pages) {
      VARIANT_BOOL merged = VARIANT_FALSE;
      if (page->MergeData(&merged) != S_OK) std::abort();
    }
    state.PauseTiming();
    pages.clear();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_RatingSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatingOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RatingPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagesMerge)->Unit(benchmark::kMillisecond);

}  // namespace
