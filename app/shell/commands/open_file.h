// The filter list of the command OpenFile: the file types of the file-type table offered for
// a page, then the two delimited-text entries. The entry chosen decides the import road of
// every file chosen under it.
#pragma once

#include <string>
#include <vector>

#include "session/readers/file_type_table.h"

namespace tessaron {

struct FileFilterEntry {
  std::string name;         // the file type's name, or "~None" for delimited text
  std::string description;  // shown in the chooser
  std::string extension;    // without the dot; "*" for any
  int is_reader = 0;        // 1: the reader of the type `name`; 0: delimited text
};

// The filters for a page of `kind` (2 Stage-Area, 3 ContinuousQ, 4 InstantaneousQ): every
// type of `types` with that page's flag, in table order, then "ASCII Data Files" (*) and
// "CSV (Comma delimited) Files" (csv).
std::vector<FileFilterEntry> OpenFileFilters(const CFileTypeTable& types, int kind);

// The chooser's filter text: "description (*.ext)|*.ext|" for each entry, the extension in
// lower case, then one more "|".
std::string OpenFileFilterText(const std::vector<FileFilterEntry>& filters);

}  // namespace tessaron
