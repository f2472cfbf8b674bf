#include "com/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include "com/error_info.h"
#include "com/registry.h"
#include "com/runtime.h"
#include "registry_file.h"
#include "registry_tree.h"

namespace {

// The absolute path of the file holding `anchor`, or empty.
std::string ModulePath(const void* anchor) {
  Dl_info info{};
  if (!anchor || !dladdr(anchor, &info) || !info.dli_fname || !*info.dli_fname) return {};
  char resolved[PATH_MAX];
  if (realpath(info.dli_fname, resolved)) return resolved;
  // The main program can be named as it was started; ask the kernel instead.
  if (realpath("/proc/self/exe", resolved)) return resolved;
  return {};
}

std::string ClsidKey(const ClassEntry& c) { return "CLSID\\" + GuidToString(c.clsid); }

std::string TypeLibKey(const TypeLibEntry& t) {
  return "TypeLib\\" + GuidToString(t.libid) + "\\" + t.version;
}

bool Set(registry::detail::Node& root, const std::string& key, std::string_view name,
         std::string_view value) {
  registry::detail::Node* n = registry::detail::Create(root, key);
  if (!n) return false;
  n->SetValue(name, value);
  return true;
}

// Removes `progid` when it names `clsid` (or names nothing), leaving another class's alone.
void RemoveProgId(registry::detail::Node& root, const std::string& progid, const CLSID& clsid) {
  if (progid.empty() || progid.find('\\') != std::string::npos) return;
  const registry::detail::Node* key = registry::detail::Find(root, progid);
  if (!key) return;
  const registry::detail::Node* c = key->Child("CLSID");
  const std::string* v = c ? c->Value("") : nullptr;
  if (v && ParseGuid(*v) != clsid) return;
  registry::detail::Remove(root, progid);
}

}  // namespace

ComModule::ComModule(std::vector<ClassEntry> classes, std::optional<TypeLibEntry> typelib,
                     const void* anchor)
    : classes_(std::move(classes)), typelib_(std::move(typelib)), anchor_(anchor) {}

HRESULT ComModule::GetClassObject(const CLSID& clsid, const IID& iid, void** out) const {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (const ClassEntry& c : classes_) {
    if (c.clsid != clsid) continue;
    ComPtr<IUnknown> factory = ClassFactory::Create<IUnknown>(c.create);
    if (!factory) return E_OUTOFMEMORY;
    return factory->QueryInterface(iid, out);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ComModule::CanUnloadNow() const { return com_detail::LiveObjects() == 0 ? S_OK : S_FALSE; }

HRESULT ComModule::RegisterServer() const {
  const std::string path = ModulePath(anchor_);
  if (path.empty()) {
    return ReportError(IClassFactory::kIid, "cannot find the module's file for registration",
                       E_UNEXPECTED);
  }
  for (const ClassEntry& c : classes_) {
    for (const std::string* id : {&c.progid, &c.version_independent_progid}) {
      if (id->find('\\') != std::string::npos)
        return ReportError(IClassFactory::kIid, "ProgID '" + *id + "' contains '\\'", E_INVALIDARG);
    }
  }
  // Everything in one replacement of the registry file.
  const HRESULT hr = registry::detail::Edit([&](registry::detail::Node& root) -> HRESULT {
    bool ok = true;
    for (const ClassEntry& c : classes_) {
      const std::string key = ClsidKey(c);
      const std::string clsid = GuidToString(c.clsid);
      ok = ok && Set(root, key, "", c.description);
      ok = ok && Set(root, key + "\\InprocServer32", "", path);
      ok = ok && Set(root, key + "\\InprocServer32", "ThreadingModel", "Apartment");
      if (!c.progid.empty()) {
        ok = ok && Set(root, key + "\\ProgID", "", c.progid);
        ok = ok && Set(root, c.progid, "", c.description);
        ok = ok && Set(root, c.progid + "\\CLSID", "", clsid);
      }
      if (!c.version_independent_progid.empty()) {
        const std::string& vi = c.version_independent_progid;
        ok = ok && Set(root, key + "\\VersionIndependentProgID", "", vi);
        ok = ok && Set(root, vi, "", c.description);
        ok = ok && Set(root, vi + "\\CLSID", "", clsid);
        if (!c.progid.empty()) ok = ok && Set(root, vi + "\\CurVer", "", c.progid);
      }
      if (typelib_) ok = ok && Set(root, key + "\\TypeLib", "", GuidToString(typelib_->libid));
    }
    if (typelib_) {
      const std::string key = TypeLibKey(*typelib_);
      ok = ok && Set(root, key, "", typelib_->name);
      ok = ok && Set(root, key + "\\0\\linux64", "", path);
    }
    return ok ? S_OK : E_INVALIDARG;
  });
  return hr == S_FALSE ? S_OK : hr;
}

HRESULT ComModule::UnregisterServer() const {
  const HRESULT hr = registry::detail::Edit([&](registry::detail::Node& root) -> HRESULT {
    for (const ClassEntry& c : classes_) {
      registry::detail::Remove(root, ClsidKey(c));
      RemoveProgId(root, c.progid, c.clsid);
      RemoveProgId(root, c.version_independent_progid, c.clsid);
    }
    if (typelib_) {
      registry::detail::Remove(root, TypeLibKey(*typelib_));
      const std::string lib = "TypeLib\\" + GuidToString(typelib_->libid);
      if (const auto* n = registry::detail::Find(root, lib); n && n->children.empty())
        registry::detail::Remove(root, lib);
    }
    return S_OK;
  });
  return hr == S_FALSE ? S_OK : hr;
}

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
