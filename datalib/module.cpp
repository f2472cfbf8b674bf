// libtessaronlib.so: the class table of the TessaronLib library and its four exports.
#include "com/module.h"

#include "flowdata/flow_data.h"
#include "tessaronlib/class_ids.h"

namespace {

const int kAnchor = 0;

const ComModule& Module() {
  static const ComModule module(
      {
          ClassEntry{tessaronlib::kClsidFlowData, "TessaronLib.FlowData.1", "TessaronLib.FlowData",
                     "FlowData Class", &tessaronlib::FlowData::CreateInstance},
      },
      TypeLibEntry{tessaronlib::kLibidTessaronLib, tessaronlib::kTypeLibName,
                   tessaronlib::kTypeLibVersion},
      &kAnchor);
  return module;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                 void** out) {
  return Module().GetClassObject(clsid, iid, out);
}
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return Module().CanUnloadNow(); }
__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return Module().RegisterServer();
}
__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return Module().UnregisterServer();
}

}  // extern "C"
