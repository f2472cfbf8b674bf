#include "shell/site_explorer/info_file.h"

#include "base/type_library.h"
#include "com/runtime.h"
#include "common/base_calls.h"
#include "common/storage_persistence.h"
#include "fs/file_status.h"
#include "storage/storage.h"

namespace tessaron {

CInfoFile::CInfoFile() : settings_(CreateComObject<ICollection>(base::kClsidCollection)) {}

bool CInfoFile::SaveAs(const std::string& path) {
  const bool existed = fs::Exists(path);
  ComPtr<IStorage> storage;
  // Transacted, so that a storage released uncommitted writes nothing.
  const HRESULT created = StgCreateDocfile(
      path, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_WRITE | STGM_TRANSACTED, storage.put());
  failure_ = created;
  if (created != S_OK) {
    return Report("Error creating '" + path + "', error code :" + std::to_string(created));
  }
  // Nothing is committed before the contents are in: an existing file is replaced once, by
  // the whole new one.
  const auto drop_new_file = [&] {
    storage = nullptr;
    if (!existed) fs::RemoveRegularFile(path);
  };
  try {
    if (settings_) SaveObjectToStorage(settings_.get(), storage.get(), "Settings");
    if (table_) {
      SaveObjectToStorage(table_.get(), storage.get(), "SampleData");
      // Their counts are asked for, not used: a table that cannot answer raises.
      base_calls::ColumnCount(table_.get());
      base_calls::RowCount(table_.get());
    }
  } catch (...) {
    drop_new_file();
    throw;
  }
  failure_ = storage->Commit();
  if (failure_ != S_OK) {
    drop_new_file();
    return Report("Error closing storage");
  }
  storage = nullptr;
  path_ = path;
  return true;
}

bool CInfoFile::Report(const std::string& message) {
  if (!sink_) return false;
  ComPtr<IErrorReporter> reporter;
  if (sink_->get_ErrorReporter(reporter.put()) == S_OK && reporter) {
    reporter->ReportEx("ErrorUnknown", message, "SampleData driver", "SampleData");
  }
  return false;
}

}  // namespace tessaron
