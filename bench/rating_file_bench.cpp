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
// Figures (Release on a shared 8-core machine under load 11 to 14; medians of five
// repetitions, wall time per iteration, three rounds; the file is 33.7 MB):
//   BM_RatingSave     63 to 83 ms      BM_PlainWrite   48 to 53 ms    save / write: 1.2 to 1.6
//   BM_RatingOpen     24 to 40 ms      BM_PlainRead   5.6 to 8.0 ms   open / read:  4.2 to 5.0
//   BM_RatingPreview 2.2 to 4.0 ms     BM_StorageOpen 2.0 to 3.8 ms   preview / read: below 1
//   BM_PagesLoad      15 to 18 ms      BM_PagesMerge  1.8 to 3.0 ms
// A preview costs the compound file's read alone. A full open adds the pages' decoding of
// the stored data sessions (nearly all of it the year's raw table read from the file and
// its working table compared with it, which then shares its rows), the merges (the year's
// columns handed whole to the ContinuousQ Results) and the summaries, whose minima and
// maxima and valid counts run over the year's columns several times.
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
