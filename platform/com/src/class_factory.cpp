#include "com/class_factory.h"

#include "com/object.h"

namespace com_detail {
namespace {
long g_live_objects = 0;
}  // namespace

void ObjectCreated() { ++g_live_objects; }
void ObjectDestroyed() {
  if (g_live_objects > 0) --g_live_objects;
}
long LiveObjects() { return g_live_objects; }

}  // namespace com_detail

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
    com_detail::ObjectCreated();
  } else {
    com_detail::ObjectDestroyed();
  }
  return S_OK;
}
