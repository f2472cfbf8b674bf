// The rating file "rating.tqdata": a compound file holding "Settings" (the session settings
// stored by class id), "FlowData" (what FlowData saves) and "DataPages" (one storage per page,
// holding what the page saves). docs/formats.md has the layout.
#include <utility>

#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "common/storage_persistence.h"
#include "fs/file_status.h"
#include "session/local_files.h"
#include "session/session.h"
#include "storage/storage.h"
#include "tessaronlib/type_library.h"
#include "text/ascii.h"

namespace tessaron {

using namespace base_calls;

namespace {

constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE;
constexpr DWORD kOpenMode = STGM_READ | STGM_SHARE_DENY_WRITE;
constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;

// An object kept as a storage lets go of it, so that the file can be closed.
void HandsOff(IUnknown* object) {
  if (auto persist = QueryAs<IPersistStorage>(object)) persist->HandsOffStorage();
}

ComPtr<IStorage> CreateChild(IStorage* parent, const std::string& name) {
  ComPtr<IStorage> child;
  const HRESULT hr = parent->CreateStorage(name, kCreateMode, child.put());
  if (hr != S_OK || !child) throw ComError(FAILED(hr) ? hr : E_POINTER, IStorage::kIid, name);
  return child;
}

// The child storage `name`; null when there is none.
ComPtr<IStorage> OpenChild(IStorage* parent, const std::string& name) {
  ComPtr<IStorage> child;
  if (parent->OpenStorage(name, kReadMode, child.put()) != S_OK) return nullptr;
  return child;
}

bool IsTrue(VARIANT_BOOL b) { return b != VARIANT_FALSE; }

// Every element of the file; true only when each step answered success.
bool WriteRating(IStorage* root, ICollection* settings, IFlowData* flow_data,
                 const std::vector<ComPtr<IAnalysisData>>& pages) {
  if (SaveObjectToStorage(Require<ICollection>(settings).get(), root, "Settings") != S_OK) {
    return false;
  }
  HandsOff(settings);
  VARIANT_BOOL saved = VARIANT_FALSE;
  Check<IFlowData>(
      Require<IFlowData>(flow_data)->Save(CreateChild(root, "FlowData").get(), &saved));
  if (!IsTrue(saved)) return false;
  ComPtr<IStorage> data_pages = CreateChild(root, "DataPages");
  for (const auto& page : pages) {
    saved = VARIANT_FALSE;
    Check<IAnalysisData>(
        page->Save(CreateChild(data_pages.get(), CSession::PageName(page.get())).get(), &saved));
    if (!IsTrue(saved)) return false;
  }
  return true;
}

}  // namespace

bool CSession::Save(const std::string& path_in) {
  const std::string path = path_in.empty() ? path_ : path_in;
  const bool existed = fs::Exists(path);
  ComPtr<IStorage> root;
  // A transacted root reaches the disk only by its Commit, which replaces the old file
  // whole; released uncommitted, it leaves the old file as it was.
  if (StgCreateDocfile(path, kCreateMode | STGM_TRANSACTED, root.put()) != S_OK || !root) {
    DropErrorInfo();
    SetError("UnableToSaveFile", path);
    return false;
  }
  bool written = false;
  try {
    written = WriteRating(root.get(), settings_.get(), flow_data_.get(), pages_) &&
              root->Commit() == S_OK;
  } catch (const std::exception&) {
    written = false;
  }
  DropErrorInfo();
  if (!written) {
    // Creating the root made an empty file where there was none; it goes again.
    if (!existed) fs::RemoveRegularFile(path);
    root = nullptr;
    SetError("UnableToSaveFile", path);
    return false;
  }
  return true;
}

namespace {

// What an open read, held apart until the whole file was read.
struct ReadRating {
  ComPtr<ICollection> settings;
  ComPtr<IFlowData> flow_data;  // null: the file has none, the session keeps its own
  std::vector<ComPtr<IAnalysisData>> pages;
};

ComPtr<ICollection> ReadSettings(IStorage* root) {
  ComPtr<IUnknown> loaded = LoadObjectFromStorage(root, "Settings");
  DropErrorInfo();
  HandsOff(loaded.get());
  if (auto settings = QueryAs<ICollection>(loaded.get())) return settings;
  return Create<ICollection>(base::kClsidCollection);
}

// A new FlowData read from the storage "FlowData", showing lengths in `unit`; null when
// the file has no such storage.
ComPtr<IFlowData> ReadFlowData(IStorage* root, const std::string& unit) {
  ComPtr<IStorage> storage = OpenChild(root, "FlowData");
  if (!storage) return nullptr;
  auto flow_data = Create<IFlowData>(tessaronlib::kClsidFlowData);
  Check<IFlowData>(flow_data->put_DistanceUnit(unit));
  VARIANT_BOOL loaded = VARIANT_FALSE;
  Check<IFlowData>(flow_data->Load(storage.get(), &loaded));
  return flow_data;
}

}  // namespace

bool CSession::Open(const std::string& path, bool load_pages) {
  ComPtr<IStorage> root;
  if (StgOpenStorage(path, kOpenMode, root.put()) != S_OK || !root) {
    DropErrorInfo();
    SetError("UnableToOpenFile", path);
    return false;
  }
  // Everything is read into new objects first; the session takes them only once the whole
  // file was read and the pages were updated, so a refused file leaves it as it was.
  ReadRating read;
  try {
    read.settings = ReadSettings(root.get());
    std::string unit = "m";
    if (flow_data_) Check<IFlowData>(flow_data_->get_DistanceUnit(&unit));
    read.flow_data = ReadFlowData(root.get(), unit);
    read.pages = pages_;
    if (load_pages) {
      ComPtr<IStorage> data_pages = OpenChild(root.get(), "DataPages");
      std::vector<STATSTG> elements;
      if (!data_pages) throw ComError(E_POINTER, IStorage::kIid, "no \"DataPages\"");
      Check<IStorage>(data_pages->EnumElements(&elements));
      for (const STATSTG& e : elements) {
        if (e.type != STGTY_STORAGE) continue;
        ComPtr<IStorage> storage = OpenChild(data_pages.get(), e.name);
        if (!storage) throw ComError(E_POINTER, IStorage::kIid, e.name);
        // The page of that name, else a new one at the end; the stored sources go into a
        // new object that takes the page's place.
        auto page = Create<IAnalysisData>(tessaronlib::kClsidAnalysisData);
        auto slot = read.pages.end();
        std::string name = e.name;
        for (auto it = read.pages.begin(); it != read.pages.end(); ++it) {
          const std::string existing = PageName(it->get());
          if (text::EqualsIgnoreCase(existing, name)) {
            slot = it;
            name = existing;
            break;
          }
        }
        Check<IAnalysisData>(page->put_Name(name));
        VARIANT_BOOL loaded = VARIANT_FALSE;
        Check<IAnalysisData>(page->Load(storage.get(), &loaded));
        Check<IAnalysisData>(page->put_Settings(Require<ICollection>(columns_.get()).get()));
        if (slot == read.pages.end()) {
          read.pages.push_back(page);
        } else {
          *slot = page;
        }
      }
    }
  } catch (const std::exception&) {
    DropErrorInfo();
    SetError("UnableToOpenFile", path);
    return false;
  }
  root = nullptr;

  std::swap(settings_, read.settings);
  if (read.flow_data) std::swap(flow_data_, read.flow_data);
  std::swap(pages_, read.pages);
  if (load_pages) {
    try {
      for (const char* page : {"Stage-Area", "ContinuousQ", "InstantaneousQ"}) UpdatePage(page);
    } catch (const std::exception&) {
      DropErrorInfo();
      std::swap(settings_, read.settings);
      if (read.flow_data) std::swap(flow_data_, read.flow_data);
      std::swap(pages_, read.pages);
      SetError("UnableToOpenFile", path);
      return false;
    }
  }
  path_ = path;
  if (SessionView* view = GetView()) view->SetTitle(path);
  return true;
}

}  // namespace tessaron
