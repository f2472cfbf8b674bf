// The four exports of an in-process server, each forwarding to the library's ComModule.
//
// Include this exactly once per library, in the file that defines, in an unnamed namespace,
//   const ComModule& ThisModule();
// Internal linkage keeps libraries loaded side by side from ever calling each other's.
#pragma once

#include "com/module.h"

namespace {
const ComModule& ThisModule();
}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID& clsid, const IID& iid,
                                                                 void** out) {
  return ThisModule().GetClassObject(clsid, iid, out);
}
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
  return ThisModule().CanUnloadNow();
}
__attribute__((visibility("default"))) HRESULT DllRegisterServer() {
  return ThisModule().RegisterServer();
}
__attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
  return ThisModule().UnregisterServer();
}

}  // extern "C"
