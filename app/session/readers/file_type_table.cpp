/*
 * Keeps importable file types in registration order with one entry per reader. FindProcessor
 * matches names ignoring ASCII case, and each index getter goes through At, which answers null out
 * of range so the getter falls back to 0 or an empty string.
 */
#include "session/readers/file_type_table.h"

#include <algorithm>

#include "text/ascii.h"

namespace tessaron {

bool CFileTypeTable::Add(const FileTypeEntry& entry) {
  // Entries count as duplicates by processor pointer alone, so the same reader under a second name
  // is dropped and the first entry stays.
  const bool known = std::any_of(entries_.begin(), entries_.end(), [&](const FileTypeEntry& e) {
    return e.processor == entry.processor;
  });
  if (!known) entries_.push_back(entry);
  return true;
}

ITemplateProcessor* CFileTypeTable::FindProcessor(const std::string& name) const {
  // The first match wins, so of two names that differ only in case, the earlier entry's reader is
  // found.
  for (const FileTypeEntry& e : entries_) {
    if (text::EqualsIgnoreCase(e.name, name)) return e.processor;
  }
  return nullptr;
}

int CFileTypeTable::GetField(int index, int kind) const {
  const FileTypeEntry* e = At(index);
  if (!e) return 0;
  switch (kind) {
    case 2:
      return e->stage_area;
    case 3:
      return e->continuous_q;
    case 4:
      return e->instantaneous_q;
    default:
      return 0;
  }
}

std::string CFileTypeTable::GetName(int index) const {
  const FileTypeEntry* e = At(index);
  return e ? e->name : std::string();
}

std::string CFileTypeTable::GetDescription(int index) const {
  const FileTypeEntry* e = At(index);
  return e ? e->description : std::string();
}

std::string CFileTypeTable::GetExtension(int index) const {
  const FileTypeEntry* e = At(index);
  return e ? e->extension : std::string();
}

const FileTypeEntry* CFileTypeTable::At(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return &entries_[static_cast<std::size_t>(index)];
}

}  // namespace tessaron
