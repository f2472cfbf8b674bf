// IStringStorage: an indexed list of strings that pages create and pass around (class
// StringStorage, kClsidStringStorage). Positions count from 0.
#pragma once

#include <string>

#include "com/dispatch.h"
#include "com/dispatch_table.h"

struct IStringStorage : IDispatch {
  static constexpr IID kIid = MakeGuid("{A95E7F9D-9CE8-4EB9-B44E-5F45C7E4ACDA}");

  // The most entries Size put makes.
  static constexpr LONG kMaxSize = 16'777'216;

  // dispid 1. The number of entries. Put empties the list and then appends `size` empty
  // entries (none for size <= 0); above kMaxSize it is E_OUTOFMEMORY and the list stays.
  virtual HRESULT get_Size(LONG* out) = 0;
  virtual HRESULT put_Size(LONG size) = 0;
  // dispid 2. Entry `position`: empty when there is none; put changes nothing then.
  virtual HRESULT get_String(LONG position, std::string* out) = 0;
  virtual HRESULT put_String(LONG position, const std::string& value) = 0;
  // dispid 3. Appends `value`.
  virtual HRESULT AddString(const std::string& value) = 0;
};

// The dispatch face of IStringStorage, with the interface's fixed dispatch identifiers.
const DispatchTable<IStringStorage>& GetDispatchTable(IStringStorage*);
