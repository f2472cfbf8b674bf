// The named objects a page's script sees ("Application", "Commander", "FlowData", ...).
// Names compare ignoring ASCII case. A view looks its map up at the moment of each script
// call, so objects put into the map after the page was shown are seen.
//
// A Base::ObjectMap object offers IObjectMap.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct IObjectMap : IDispatch {
  static constexpr IID kIid = MakeGuid("{138B4CA0-0A38-4C34-9E94-5F009BDC2EEF}");

  // dispid 0. The object called `name`; null and S_FALSE when there is none.
  virtual HRESULT get_Item(const std::string& name, IDispatch** out) = 0;
  // dispid 0. As Add.
  virtual HRESULT putref_Item(const std::string& name, IDispatch* object) = 0;
  // dispid 1. Puts `object` under `name`, replacing the object of that name; a null object
  // removes the name. E_INVALIDARG for an empty name.
  virtual HRESULT Add(const std::string& name, IDispatch* object) = 0;
  // dispid 2. The number of names.
  virtual HRESULT get_Count(LONG* out) = 0;
  // dispid 3. Name `index` (from 0) of the names sorted ignoring ASCII case; E_INVALIDARG
  // out of range.
  virtual HRESULT get_Name(LONG index, std::string* out) = 0;
};

const DispatchTable<IObjectMap>& GetDispatchTable(IObjectMap*);
