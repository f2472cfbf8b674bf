// Builds a page from arbitrary stored data sessions (the bytes a rating file holds for a
// source under "SourceData"/<name>/"DataSession"), then merges it, processes every source by
// its own "Processing" rules, merges again and saves it: each step may fail, none may crash,
// read out of bounds or hang. The input is one stored session or several, each starting with
// the session's magic bytes "TSDS"; the first is stored twice, so that groups of several
// sources occur.
#include "tessaronlib/analysis_data.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/base_classes.h"
#include "base/type_library.h"
#include "com/error_info.h"
#include "com/runtime.h"
#include "common/object_tracker.h"
#include "storage/storage.h"
#include "tessaronlib/tessaronlib_classes.h"
#include "tessaronlib/type_library.h"

namespace {

constexpr DWORD kCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr std::size_t kMaxSources = 8;

// The classes of Base and TessaronLib, served from this process. No monitoring tool reads the
// object tracker's records here: its channel is closed, so that every page created does not
// try to open it again.
bool Setup() {
  ObjectTracker::CloseChannel();
  CoInitialize();
  std::vector<ClassEntry> classes = base::BaseClasses();
  for (auto&& entry : tessaronlib::TessaronLibClasses()) classes.push_back(entry);
  RegisterClassObjects(classes);
  return true;
}

std::vector<std::string_view> SplitSessions(std::string_view bytes) {
  std::vector<std::string_view> parts;
  while (!bytes.empty() && parts.size() + 1 < kMaxSources) {
    const std::size_t next = bytes.find("TSDS", 1);
    parts.push_back(bytes.substr(0, next));
    if (next == std::string_view::npos) return parts;
    bytes.remove_prefix(next);
  }
  if (!bytes.empty()) parts.push_back(bytes);
  return parts;
}

void StoreSession(IStorage* source_data, const std::string& name, std::string_view bytes) {
  ComPtr<IStorage> element;
  ComPtr<IStream> stream;
  if (source_data->CreateStorage(name, kCreate, element.put()) != S_OK ||
      element->CreateStream("DataSession", kCreate, stream.put()) != S_OK) {
    __builtin_trap();
  }
  WriteClassStm(stream.get(), base::kClsidDataSession);
  stream->Write(bytes.data(), bytes.size(), nullptr);
}

}  // namespace

// ASan's defaults here (ASAN_OPTIONS still overrides them). An input allocates many small
// blocks, and with the default quarantine of 256 MiB nearly each of them is memory the kernel
// must fault in afresh; 16 MiB still holds every block an input frees, so a use after free
// within an input is still found.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = Setup();
  (void)ready;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> sessions = SplitSessions(input);
  if (!sessions.empty()) sessions.push_back(sessions.front());

  ComPtr<IStorage> page_storage, source_data;
  CreateMemoryStorage(page_storage.put());
  page_storage->CreateStorage("SourceData", kCreate, source_data.put());
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    StoreSession(source_data.get(), "source" + std::to_string(i), sessions[i]);
  }
  source_data = nullptr;

  auto page = CreateComObject<IAnalysisData>(tessaronlib::kClsidAnalysisData);
  if (!page) __builtin_trap();
  VARIANT_BOOL ok = VARIANT_FALSE;
  page->Load(page_storage.get(), &ok);
  page->MergeData(&ok);
  LONG count = 0;
  page->get_SourceCount(&count);
  for (LONG i = 0; i < count; ++i) page->ProcessSourceData(i);
  page->MergeData(&ok);
  ComPtr<IStorage> saved;
  CreateMemoryStorage(saved.put());
  page->Save(saved.get(), &ok);
  DropErrorInfo();
  return 0;
}
