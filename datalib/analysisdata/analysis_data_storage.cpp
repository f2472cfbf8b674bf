// AnalysisData::Save and Load: the page's sources as "SourceData"/<source name>/"DataSession"
// in the page's storage. Name, Results and Settings are not stored: the session re-creates
// pages by name, hands them the column settings and merges them after loading.
#include "analysisdata/analysis_data_object.h"

#include <set>

#include "common/storage_persistence.h"
#include "text/ascii.h"

namespace tessaronlib {
namespace {

constexpr const char kSourceData[] = "SourceData";
constexpr const char kDataSession[] = "DataSession";
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;  // 0x1011
constexpr DWORD kReadMode = STGM_SHARE_EXCLUSIVE | STGM_READ;                   // 0x10

// An object kept as a storage lets go of it, so that the caller may close the file.
void HandsOff(IUnknown* object) {
  if (auto persist = QueryAs<IPersistStorage>(object)) persist->HandsOffStorage();
}

}  // namespace

HRESULT AnalysisData::Save(IStorage* storage, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  ComPtr<IStorage> source_data;
  if (!storage || storage->CreateStorage(kSourceData, kCreateMode, source_data.put()) != S_OK ||
      !source_data) {
    DropErrorInfo();
    if (sources_.empty()) return S_OK;  // nothing to write, and nothing written
    return ReportError(IAnalysisData::kIid, "\"SourceData\" cannot be created", E_POINTER,
                       kAnalysisDataSource);
  }
  // Every source that can be written is; the page is saved whole only when all were and
  // no name hides another (the storage keeps the last of names equal ignoring case).
  bool all = true;
  std::set<std::string> names;
  for (const SourceEntry& source : sources_) {
    if (!names.insert(text::ToLowerAscii(source.name)).second) all = false;
    ComPtr<IStorage> element;
    if (source_data->CreateStorage(source.name, kCreateMode, element.put()) != S_OK || !element) {
      DropErrorInfo();
      all = false;
      continue;
    }
    if (SaveObjectToStorage(source.session.get(), element.get(), kDataSession) != S_OK) {
      DropErrorInfo();
      all = false;
    }
    HandsOff(source.session.get());
  }
  *result = ToVariantBool(all);
  return S_OK;
}

HRESULT AnalysisData::Load(IStorage* storage, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  Free();
  if (!storage) return S_OK;
  ComPtr<IStorage> source_data;
  std::vector<STATSTG> elements;
  if (storage->OpenStorage(kSourceData, kReadMode, source_data.put()) != S_OK || !source_data ||
      FAILED(source_data->EnumElements(&elements))) {
    DropErrorInfo();
    return S_OK;
  }
  return Boundary([&] {
    // A stored source that cannot be created back is passed over, so that the rating still
    // opens with the others; the answer says that one was lost.
    bool all = true;
    for (const STATSTG& e : elements) {
      if (e.type != STGTY_STORAGE) continue;
      ComPtr<IStorage> element;
      ComPtr<IDataSession> session;
      if (source_data->OpenStorage(e.name, kReadMode, element.put()) == S_OK && element) {
        ComPtr<IUnknown> loaded = LoadObjectFromStorage(element.get(), kDataSession);
        session = QueryAs<IDataSession>(loaded.get());
        HandsOff(loaded.get());
      }
      if (!session) {
        DropErrorInfo();
        all = false;
        continue;
      }
      AddSourceSession(e.name, std::move(session));
    }
    *result = ToVariantBool(all);
    return S_OK;
  });
}

}  // namespace tessaronlib
