#include "com/class_factory.h"

HRESULT ClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!create_) return E_UNEXPECTED;
  return create_(iid, out);
}

HRESULT ClassFactory::LockServer(bool lock) {
  // A lock keeps the module loaded as a live object would.
  if (lock) {
    ++com_detail::g_live_objects;
  } else if (com_detail::g_live_objects > 0) {
    --com_detail::g_live_objects;
  }
  return S_OK;
}
