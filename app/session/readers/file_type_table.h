// The importable file types that are not delimited text, each with the reader that imports
// it and the pages it is offered for.
#pragma once

#include <string>
#include <vector>

#include "session/readers/template_processor.h"

namespace tessaron {

struct FileTypeEntry {
  std::string name;                         // the reader is looked up by it
  std::string description;                  // caption of the type in the open-file dialog's filter
  std::string extension;                    // of the filter, without the dot ("*" for any)
  int stage_area = 0;                       // 1: offered when importing into "Stage-Area"
  int continuous_q = 0;                     // 1: offered for "ContinuousQ"
  int instantaneous_q = 0;                  // 1: offered for "InstantaneousQ"
  ITemplateProcessor* processor = nullptr;  // not owned
};

// An ordered list of entries, copied in. Indexes run from 0; out of range, the getters
// answer the empty text or 0.
class CFileTypeTable {
 public:
  // Appends a copy of `entry` unless an entry with the same reader is there already (under
  // whatever name). True in both cases.
  bool Add(const FileTypeEntry& entry);
  // The reader of the first entry whose name equals `name` ignoring ASCII case; null when
  // there is none.
  ITemplateProcessor* FindProcessor(const std::string& name) const;
  // A page flag of entry `index`: kind 2 Stage-Area, 3 ContinuousQ, 4 InstantaneousQ; any
  // other kind answers 0.
  int GetField(int index, int kind) const;
  std::string GetName(int index) const;
  std::string GetDescription(int index) const;
  std::string GetExtension(int index) const;
  int GetCount() const { return static_cast<int>(entries_.size()); }

 private:
  const FileTypeEntry* At(int index) const;

  std::vector<FileTypeEntry> entries_;
};

}  // namespace tessaron
