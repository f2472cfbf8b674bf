// The Statvane module: its class table, type library entry and the four exports of an
// in-process server. The module object lives as long as the library is loaded.
#include "com/module.h"
#include "statvane/type_library.h"
#include "statvane_classes.h"

namespace {

const int kAnchor = 0;

const ComModule kModule(statvane::StatvaneClasses(),
                        TypeLibEntry{LIBID_Statvane, kStatvaneTypeLibName, kStatvaneTypeLibVersion},
                        &kAnchor);

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                 void** out) {
  return kModule.GetClassObject(clsid, iid, out);
}
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return kModule.CanUnloadNow(); }
__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return kModule.RegisterServer();
}
__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return kModule.UnregisterServer();
}

}  // extern "C"
