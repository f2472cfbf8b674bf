// Open and save file dialogs over the active window, with filter texts
// "description|patterns|...||" (ui/file_chooser.h). A cancelled dialog answers the empty
// path.
//
// A Base::FileSelector object offers IFileSelector.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct IFileSelector : IDispatch {
  static constexpr IID kIid = MakeGuid("{34ACE453-12C2-4E37-AA41-779470FB1239}");

  // dispid 1. One existing file to open. `initial_path` is a folder to start in, or a file
  // whose folder the dialog starts in with its name proposed; empty: the dialog's choice.
  virtual HRESULT SelectOpenFile(const std::string& title, const std::string& filter,
                                 const std::string& initial_path, std::string* path) = 0;
  // dispid 2. A file to save to: a name without extension gets `default_extension` (with or
  // without its dot), and an existing file is answered only when the user agrees to replace
  // it.
  virtual HRESULT SelectSaveFile(const std::string& title, const std::string& filter,
                                 const std::string& initial_path,
                                 const std::string& default_extension, std::string* path) = 0;
};

const DispatchTable<IFileSelector>& GetDispatchTable(IFileSelector*);
