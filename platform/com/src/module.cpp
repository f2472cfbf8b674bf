/*
 * Serves a shared module's classes and registers them. GetClassObject builds a fresh class factory
 * for a matching CLSID, and CanUnloadNow answers from the count of live objects. RegisterServer
 * finds the module's own file from the anchor address, checks the ProgIDs and writes all class and
 * type library keys in one registry replacement; UnregisterServer removes them in one edit.
 * RegisterClassObjects registers a factory per class with the runtime and returns the cookies.
 */
#include "com/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "class_registration.h"
#include "com/error_info.h"
#include "com/local_server.h"
#include "com/registry.h"
#include "com/runtime.h"
#include "registry_file.h"

namespace {

// The absolute path of the file holding `anchor`, or empty.
std::string ModulePath(const void* anchor) {
  Dl_info info{};
  // dladdr names the file that maps the anchor address; a null anchor or any lookup failure gives
  // the empty path.
  if (!anchor || !dladdr(anchor, &info) || !info.dli_fname || !*info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  // The main program can be named as it was started; ask the kernel instead.
  return ExecutablePath();
}

}  // namespace

ComModule::ComModule(std::vector<ClassEntry> classes, std::optional<TypeLibEntry> typelib,
                     const void* anchor)
    : classes_(std::move(classes)), typelib_(std::move(typelib)), anchor_(anchor) {}

HRESULT ComModule::GetClassObject(const CLSID& clsid, const IID& iid, void** out) const {
  // The out pointer is cleared first, so it stays null on every failure.
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const ClassEntry& c : classes_) {
    if (c.clsid != clsid) continue;
    // A new factory is made for each request, wrapping the class's create function.
    ComPtr<IUnknown> factory = ClassFactory::Create<IUnknown>(c.create);
    if (!factory) return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

// A factory still held counts as live, so the answer stays S_FALSE until it is released.
HRESULT ComModule::CanUnloadNow() const { return com_detail::LiveObjects() == 0 ? S_OK : S_FALSE; }

HRESULT ComModule::RegisterServer() const {
  const std::string path = ModulePath(anchor_);
  if (path.empty()) {
    return ReportError(IClassFactory::kIid, "cannot find the module's file for registration",
                       E_UNEXPECTED);
  }
  for (const ClassEntry& c : classes_) {
    // Every ProgID is checked before anything is written, so one bad name leaves the registry
    // unchanged; a backslash would split the name into nested keys.
    for (const std::string* id : {&c.progid, &c.version_independent_progid}) {
      if (id->find('\\') != std::string::npos)
        return ReportError(IClassFactory::kIid, "ProgID '" + *id + "' contains '\\'", E_INVALIDARG);
    }
  }
  // Everything in one replacement of the registry file.
  registry::detail::KeyWrites writes;
  const TypeLibEntry* typelib = typelib_ ? &*typelib_ : nullptr;
  for (const ClassEntry& c : classes_)
    registry::detail::WriteClass(&writes, c, "InprocServer32", path, typelib);
  if (typelib) registry::detail::WriteTypeLib(&writes, *typelib, path);
  const HRESULT hr = registry::detail::Write(writes);
  return hr == S_FALSE ? S_OK : hr;
}

HRESULT ComModule::UnregisterServer() const {
  const HRESULT hr = registry::detail::Edit([&](registry::detail::Node& root) -> HRESULT {
    for (const ClassEntry& c : classes_) registry::detail::RemoveClass(root, c);
    if (typelib_) registry::detail::RemoveTypeLib(root, *typelib_);
    return S_OK;
  });
  return hr == S_FALSE ? S_OK : hr;
}

// Classes whose factory cannot be made or registered are skipped. The cookies may therefore be
// fewer than the classes and do not line up with them by index.
std::vector<DWORD> RegisterClassObjects(const std::vector<ClassEntry>& classes) {
  std::vector<DWORD> cookies;
  for (const ClassEntry& c : classes) {
    ComPtr<IUnknown> factory = ClassFactory::Create<IUnknown>(c.create);
    DWORD cookie = 0;
    if (factory && SUCCEEDED(CoRegisterClassObject(c.clsid, factory.get(), CLSCTX_ALL,
                                                   REGCLS_MULTIPLEUSE, &cookie)))
      cookies.push_back(cookie);
  }
  return cookies;
}
