// The rating file "rating.tqdata": a compound file holding "Settings" (the session settings
// stored by class id), "FlowData" (what FlowData saves) and "DataPages" (one storage per page,
// holding what the page saves). docs/formats.md has the layout.
#include <utility>

#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "common/storage_persistence.h"
#include "fs/file_status.h"
#include "fs/replacing_write.h"
#include "session/local_files.h"
#include "session/rating_owner.h"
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

// Whether `storage` has an element called `name` (ignoring ASCII case).
bool HasElement(IStorage* storage, const std::string& name) {
  std::vector<STATSTG> elements;
  if (FAILED(storage->EnumElements(&elements))) return false;
  for (const STATSTG& e : elements) {
    if (text::EqualsIgnoreCase(e.name, name)) return true;
  }
  return false;
}

}  // namespace

std::string CSession::SaveErrorKey(HRESULT hr) {
  switch (hr) {
    case STG_E_MEDIUMFULL:
      return "UnableToSaveNoSpace";
    case STG_E_DOCFILETOOLARGE:
      return "UnableToSaveTooLarge";
    case STG_E_ACCESSDENIED:
      return "UnableToSaveNotAllowed";
    case STG_E_PATHNOTFOUND:
      return "UnableToSaveNoFolder";
    default:
      return "UnableToSaveFile";
  }
}

namespace {

// The folder of `path` ("." for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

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

void CSession::SetPath(std::string path) {
  lock_.Moved(path);
  path_ = std::move(path);
}

bool CSession::Save(const std::string& path_in, bool replace_changed) {
  const std::string path = path_in.empty() ? path_ : path_in;
  const bool own = path == path_;
  if (own && IsReadOnly()) {
    if (read_only_reason_.key == "RatingOpenElsewhere") {
      SetError("UnableToSaveOpenElsewhere", path, read_only_reason_.param2);
    } else {
      SetError("UnableToSaveNotAllowed", path);
    }
    return false;
  }
  if (!own || !lock_.held()) {
    fs::LockHolder holder;
    if (fs::OwnerLock::Probe(path, &holder) != fs::OwnerState::kFree) {
      SetError("UnableToSaveOpenElsewhere", path, DescribeHolder(holder, path));
      return false;
    }
  }
  if (!fs::FolderExists(FolderOf(path))) {
    SetError("UnableToSaveNoFolder", path);
    return false;
  }
  // No other program saves the rating now: what earlier saves left when killed goes.
  fs::RemoveLeftTemporaries(path);
  // Someone wrote the file after this session read or wrote it: the caller asks first. A file
  // that is gone is written anew, since nothing of anyone's is lost by that.
  if (own && disk_identity_ && !replace_changed) {
    const std::optional<fs::FileIdentity> now = fs::IdentityOf(path);
    if (now && now != disk_identity_) {
      SetError("UnableToSaveChangedOnDisk", path);
      return false;
    }
  }
  const bool existed = fs::Exists(path);
  ComPtr<IStorage> root;
  // A transacted root reaches the disk only by its Commit, which replaces the old file
  // whole; released uncommitted, it leaves the old file as it was.
  const HRESULT created = StgCreateDocfile(path, kCreateMode | STGM_TRANSACTED, root.put());
  if (created != S_OK || !root) {
    DropErrorInfo();
    SetError(SaveErrorKey(created), path);
    return false;
  }
  HRESULT hr = E_FAIL;
  try {
    if (WriteRating(root.get(), settings_.get(), flow_data_.get(), pages_)) {
      kept_.WriteBack(root.get());
      hr = root->Commit();
    }
  } catch (const ComError& e) {
    hr = e.hr();
  } catch (const std::exception&) {
    hr = E_FAIL;
  }
  DropErrorInfo();
  if (hr != S_OK) {
    // Creating the root made an empty file where there was none; it goes again.
    root = nullptr;
    if (!existed) fs::RemoveRegularFile(path);
    SetError(SaveErrorKey(hr), path);
    return false;
  }
  root = nullptr;
  if (own) disk_identity_ = fs::IdentityOf(path);
  return true;
}

namespace {

// What an open read, held apart until the whole file was read.
struct ReadRating {
  ComPtr<ICollection> settings;
  ComPtr<IFlowData> flow_data;  // null: the file has none, the session keeps its own
  std::vector<ComPtr<IAnalysisData>> pages;
  KeptParts kept;
};

// The session settings; empty ones, keeping what is stored, when they cannot be read.
ComPtr<ICollection> ReadSettings(IStorage* root, KeptParts* kept) {
  ComPtr<IUnknown> loaded = LoadObjectFromStorage(root, "Settings");
  DropErrorInfo();
  HandsOff(loaded.get());
  if (auto settings = QueryAs<ICollection>(loaded.get())) return settings;
  if (HasElement(root, "Settings")) kept->Keep(root, {}, "Settings");
  return Create<ICollection>(base::kClsidCollection);
}

// A new FlowData read from the storage "FlowData", showing lengths in `unit`; null when
// the file has no such storage. Settings it cannot read are kept as stored.
ComPtr<IFlowData> ReadFlowData(IStorage* root, const std::string& unit, KeptParts* kept) {
  ComPtr<IStorage> storage = OpenChild(root, "FlowData");
  if (!storage) return nullptr;
  auto flow_data = Create<IFlowData>(tessaronlib::kClsidFlowData);
  Check<IFlowData>(flow_data->put_DistanceUnit(unit));
  VARIANT_BOOL loaded = VARIANT_FALSE;
  Check<IFlowData>(flow_data->Load(storage.get(), &loaded));
  if (!IsTrue(loaded) && HasElement(storage.get(), "Settings")) {
    kept->Keep(storage.get(), {"FlowData"}, "Settings");
  }
  return flow_data;
}

// Keeps every stored source of the page storage `storage` that `page` did not load.
void KeepUnreadSources(IStorage* storage, IAnalysisData* page, const std::string& name,
                       KeptParts* kept) {
  ComPtr<IStorage> source_data = OpenChild(storage, "SourceData");
  std::vector<STATSTG> elements;
  if (!source_data || FAILED(source_data->EnumElements(&elements))) return;
  for (const STATSTG& e : elements) {
    if (e.type != STGTY_STORAGE) continue;
    ComPtr<IDispatch> loaded;
    Check<IAnalysisData>(page->GetSourceSessionByName(e.name, loaded.put()));
    if (!loaded) kept->Keep(source_data.get(), {"DataPages", name, "SourceData"}, e.name);
  }
}

}  // namespace

bool CSession::Open(const std::string& path, bool load_pages) {
  // Taken before the file is read, so that no other owner changes it after the read.
  fs::OwnerLock lock;
  ErrorRecord read_only;
  // A session opening its own file again keeps the lock it holds.
  const bool own_lock = lock_.held() && lock_.lock_file() == fs::OwnerLockFile(path);
  if (load_pages && !own_lock) {
    fs::LockHolder holder;
    switch (fs::OwnerLock::Acquire(path, &lock, &holder)) {
      case fs::OwnerLock::Result::kHeld:
        read_only = {"RatingOpenElsewhere", path, DescribeHolder(holder, path), {}};
        break;
      case fs::OwnerLock::Result::kNotAllowed:
        read_only = {"RatingFolderReadOnly", path, {}, {}};
        break;
      case fs::OwnerLock::Result::kForeign:
        read_only = {"RatingLockFileForeign", path, fs::OwnerLockFile(path), {}};
        break;
      case fs::OwnerLock::Result::kAcquired:
      case fs::OwnerLock::Result::kFailed:  // a file system without such locks: no owner
        break;
    }
  }
  // Holding the lock, no other program saves the rating: what killed saves left goes.
  if (lock.held() || own_lock) fs::RemoveLeftTemporaries(path);
  ComPtr<IStorage> root;
  if (StgOpenStorage(path, kOpenMode, root.put()) != S_OK || !root) {
    DropErrorInfo();
    SetError("UnableToOpenFile", path);
    return false;
  }
  // While the file is open for reading, no save of another holder can replace it.
  const std::optional<fs::FileIdentity> identity = fs::IdentityOf(path);
  // Everything is read into new objects first; the session takes them only once the whole
  // file was read and the pages were updated, so a refused file leaves it as it was.
  ReadRating read;
  try {
    read.settings = ReadSettings(root.get(), &read.kept);
    std::string unit = "m";
    if (flow_data_) Check<IFlowData>(flow_data_->get_DistanceUnit(&unit));
    read.flow_data = ReadFlowData(root.get(), unit, &read.kept);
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
        if (!IsTrue(loaded)) KeepUnreadSources(storage.get(), page.get(), name, &read.kept);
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
  if (load_pages && !own_lock) lock_ = std::move(lock);
  if (!own_lock) read_only_reason_ = std::move(read_only);
  disk_identity_ = identity;
  kept_ = std::move(read.kept);
  if (SessionView* view = GetView()) view->SetTitle(path);
  return true;
}

}  // namespace tessaron
