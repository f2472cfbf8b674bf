// File choosers: open one file, open several, or save one, with a list of filters.
//
// Filter text: "description|patterns|description|patterns|...||": the parts alternate, a
// description followed by its patterns; an empty description ends the list. Patterns are
// split on ';' and trimmed; '*' and '?' are wildcards, case is ignored, and "*" and "*.*"
// match every name (also one without a dot).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ui {

struct FileFilter {
  std::string description;
  std::vector<std::string> patterns;
  // True when the file name (no folder) matches one of the patterns.
  bool Matches(std::string_view file_name) const;
};

// The filters of a filter text, in order; a description without patterns is dropped.
std::vector<FileFilter> ParseFileFilters(std::string_view text);

enum class ChooserMode { kOpenOne, kOpenSeveral, kSave };

struct FileChooserRequest {
  ChooserMode mode = ChooserMode::kOpenOne;
  WindowHandle owner = WindowHandle::kNone;
  std::string title;  // empty: the chooser's own
  std::vector<FileFilter> filters;
  int filter_index = 0;           // 1-based filter shown first; 0 or out of range: the first
  std::string initial_folder;     // empty: the chooser's own choice
  std::string initial_name;       // the name proposed
  std::string default_extension;  // saving: added to a name without one (no leading dot)
};

struct FileChoice {
  std::vector<std::string> paths;  // absolute, in the order chosen; one unless kOpenSeveral
  int filter_index = 1;            // the 1-based filter in use when the user chose
};

}  // namespace ui
