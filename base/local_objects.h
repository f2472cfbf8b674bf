// Creation of this library's own classes straight from its class tables, without the
// registry, so that the data model works wherever the library's code runs (also when it is
// linked into a benchmark or a fuzz target).
#pragma once

#include "com/com_ptr.h"
#include "com/guid.h"

namespace base {

// Creates `clsid` from the library's class tables and answers it as IUnknown in *out;
// CLASS_E_CLASSNOTAVAILABLE for a class the library does not have.
HRESULT CreateLocalInstance(const CLSID& clsid, IUnknown** out);

// Creates `clsid` as I; null when the class is missing or lacks I.
template <class I>
ComPtr<I> CreateLocal(const CLSID& clsid) {
  ComPtr<IUnknown> unk;
  if (FAILED(CreateLocalInstance(clsid, unk.put()))) return nullptr;
  return unk.As<I>();
}

}  // namespace base
