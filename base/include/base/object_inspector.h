// The object inspector, for diagnostics: a window listing what it was given, by name: a
// collection's tree of values, a data session's information and tables, a table's columns
// and rows, a column's values.
//
// A Base::ObjectInspector object offers IObjectInspector.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct IObjectInspector : IDispatch {
  static constexpr IID kIid = MakeGuid("{4ABDD591-75BA-40C5-8D9C-31E1C83E2B36}");

  // dispid 1. Adds `object` under `name`, after what was added before. E_POINTER for none.
  virtual HRESULT Add(const std::string& name, IDispatch* object) = 0;
  // dispid 2. With `mode` 0, opens a window of its own over the active window that lists
  // everything added, as it is at this moment, and returns; the window stays until the user
  // closes it. Any other mode is E_INVALIDARG.
  virtual HRESULT Show(LONG mode) = 0;
  // dispid 3. The number of objects added.
  virtual HRESULT get_Count(LONG* out) = 0;
};

const DispatchTable<IObjectInspector>& GetDispatchTable(IObjectInspector*);
