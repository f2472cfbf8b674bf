// IUnknown: reference counting and interface discovery.
#pragma once

#include "com/guid.h"
#include "com/types.h"

struct IUnknown {
  static constexpr IID kIid = MakeGuid("{00000000-0000-0000-C000-000000000046}");

  // Answers an AddRef'ed pointer for `iid` in *out, or E_NOINTERFACE and null.
  virtual HRESULT QueryInterface(const IID& iid, void** out) = 0;
  // Adds a reference; answers the new count (for diagnostics only).
  virtual ULONG AddRef() = 0;
  // Drops a reference; the object deletes itself at zero.
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

// Typed QueryInterface: `QueryInterface(obj, &raw)` for a T**.
template <class T>
HRESULT QueryInterfaceTo(IUnknown* obj, T** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!obj) return E_POINTER;
  return obj->QueryInterface(IidOf<T>(), reinterpret_cast<void**>(out));
}
