// CInfoFile: the folder-information file "folder.tqinfo" of a folder made in the Site
// Explorer: a settings collection and, when set, a sample table, saved as a compound file.
// The program writes the file and never reads it back.
#pragma once

#include <string>

#include "base/collection.h"
#include "base/progress.h"
#include "base/sample_table.h"
#include "com/com_ptr.h"

namespace tessaron {

class CInfoFile {
 public:
  // An empty document with a new Base collection as its settings (none when it cannot be
  // created).
  CInfoFile();

  // The settings collection; null when it was not created.
  ComPtr<ICollection> GetSettings() const { return settings_; }
  // The table written as "SampleData"; none by default.
  void SetSampleTable(ISampleTable* table) { table_ = ComPtr<ISampleTable>(table); }
  // Where a failure to save is reported (its error reporter); none by default.
  void SetProgressSink(::IProgressSink* sink) { sink_ = ComPtr<::IProgressSink>(sink); }

  // Writes the file at `path`: "Settings" and, with a table, "SampleData". The file there
  // is replaced once, when everything is written; a failure leaves it as it was (and leaves
  // no file where there was none), is reported to the sink ("Error creating '<path>', error
  // code :<code>" or "Error closing storage") and answers false. A failing call into the
  // sample table raises its ComError.
  bool SaveAs(const std::string& path);
  // The path of the last successful save; "" until then.
  const std::string& GetPath() const { return path_; }
  // What the storage answered when the last SaveAs failed; S_OK after a success.
  HRESULT GetFailure() const { return failure_; }

 private:
  // Reports `message` to the sink's error reporter, if any; answers false.
  bool Report(const std::string& message);

  ComPtr<ISampleTable> table_;
  ComPtr<::IProgressSink> sink_;
  ComPtr<ICollection> settings_;
  std::string path_;
  HRESULT failure_ = S_OK;
};

}  // namespace tessaron
