// The Base library's module: its class table and the four exports of an in-process server.
#include "com/module.h"

#include "class_lists.h"

namespace {

const int kAnchor = 0;

const ComModule& Module() {
  static const ComModule module = [] {
    std::vector<ClassEntry> classes = CollectionClasses();
    for (auto&& list : {UnitClasses(), DataModelClasses()}) {
      classes.insert(classes.end(), list.begin(), list.end());
    }
    return ComModule(std::move(classes), std::nullopt, &kAnchor);
  }();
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
