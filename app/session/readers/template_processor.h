// ITemplateProcessor: the reader of one importable file type, which turns one file into a
// sample table and, for some types, an information collection.
//
// Calling order for one file: Open (which starts from a reset reader); when it answers false
// the caller shows GetError; otherwise GetInformation, GetSampleTable and, when there is no
// information, GetFilePath name the source; after an import GetNotes tells what the table
// holds as invalid values. What Open read stays until the next Open or Reset, and
// GetSampleTable and GetInformation build a new table or copy on each call.
//
// No exception leaves a reader: every failure is an answer (false or null) and, where the
// member says so, the last error. An error is replaced by the next one and never cleared
// by a later success.
#pragma once

#include <string>
#include <vector>

#include "base/collection.h"
#include "base/sample_table.h"
#include "com/com_ptr.h"
#include "common/error_record.h"
#include "session/progress_sink.h"

namespace tessaron {

class ITemplateProcessor {
 public:
  virtual ~ITemplateProcessor() = default;

  // Drops everything read before.
  virtual void Reset() noexcept = 0;
  // Reads the file at `path`, a regular file (a folder, FIFO or device is refused at once,
  // never waited on), reporting to `progress` (may be null). True when the file can be
  // turned into a table; false with the last error saying why.
  virtual bool Open(const std::string& path, IProgressSink* progress) noexcept = 0;
  // A new table from what the last Open read; null, with the last error set, unless that
  // Open answered true and its data make a table. `progress` may be null.
  virtual ComPtr<ISampleTable> GetSampleTable(IProgressSink* progress) noexcept = 0;
  // A new information collection of the file read; null when the file has none, or, with
  // the last error saying why, when it cannot be copied.
  virtual ComPtr<ICollection> GetInformation() noexcept = 0;

  // The path given to the last Open that got as far as the file (each reader says when).
  std::string GetFilePath() const { return file_path_; }
  ErrorRecord GetError() const { return error_; }
  // Replaces the last error.
  void SetError(std::string key, std::string param1 = {}, std::string param2 = {},
                std::string param3 = {});
  // Within a catch block: replaces the last error by `key`, with what the exception said as
  // its cause.
  void SetCaughtError(std::string key, std::string param1 = {});
  // The values of the file that the last table built took as invalid, one record each (a
  // message key and its parameters, as an error's): the import reports them with the data.
  // Empty for a table without any.
  const std::vector<ErrorRecord>& GetNotes() const { return notes_; }

 protected:
  void SetFilePath(std::string path) { file_path_ = std::move(path); }
  // Gives the last error `cause` (what a failure beneath it said).
  void SetErrorCause(std::string cause) { error_.cause = std::move(cause); }
  void SetNotes(std::vector<ErrorRecord> notes) { notes_ = std::move(notes); }

 private:
  std::string file_path_;
  ErrorRecord error_;
  std::vector<ErrorRecord> notes_;
};

}  // namespace tessaron
