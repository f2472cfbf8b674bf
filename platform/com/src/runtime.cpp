#include "com/runtime.h"

#include <dlfcn.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/class_factory.h"
#include "com/error_info.h"
#include "com/registry.h"
#include "registry_file.h"
#include "registry_tree.h"

namespace {

thread_local int t_init_count = 0;

struct ClassObject {
  DWORD cookie;
  CLSID clsid;
  ComPtr<IUnknown> object;
  DWORD clsctx;
  DWORD flags;
  bool used = false;  // a single-use object is handed out once
};

// A class object that a module served for a CLSID, and the registry tree that named the
// module: valid while the registry answers that same tree (the file unchanged).
struct ServedClass {
  std::shared_ptr<const registry::detail::Node> tree;  // held, so its address is not reused
  ComPtr<IUnknown> class_object;
};

struct Runtime {
  DWORD next_cookie = 1;
  std::vector<ClassObject> class_objects;
  std::unordered_map<std::string, void*> modules;  // dlopen handles by path, never closed
  std::unordered_map<CLSID, ServedClass> served;
};

Runtime& TheRuntime() {
  // Never destroyed: modules may still hold objects while the process exits.
  static Runtime* r = new Runtime;
  return *r;
}

using GetClassObjectFn = HRESULT (*)(const CLSID&, const IID&, void**);

HRESULT LoadModule(const std::string& path, void** handle) {
  Runtime& rt = TheRuntime();
  if (const auto it = rt.modules.find(path); it != rt.modules.end()) {
    *handle = it->second;
    return S_OK;
  }
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) {
    const char* err = dlerror();
    return ReportError(IClassFactory::kIid,
                       "cannot load " + path + (err ? std::string(": ") + err : std::string()),
                       CO_E_DLLNOTFOUND);
  }
  rt.modules.emplace(path, h);
  *handle = h;
  return S_OK;
}

// Asks the module that `tree` names for `clsid` for its class object.
HRESULT ClassObjectFromModule(const registry::detail::Node& tree, const CLSID& clsid,
                              ComPtr<IUnknown>* out) {
  const registry::detail::Node* key =
      registry::detail::Find(tree, "CLSID\\" + GuidToString(clsid) + "\\InprocServer32");
  const std::string* value = key ? key->Value("") : nullptr;
  if (!value || value->empty()) return REGDB_E_CLASSNOTREG;
  const std::string& path = *value;
  // Registration always writes the module's absolute path. Any other would make dlopen pick
  // a file by the working folder or the library search path: code from wherever that is.
  if (path.front() != '/') {
    return ReportError(IClassFactory::kIid, "server path '" + path + "' is not absolute",
                       REGDB_E_INVALIDVALUE);
  }
  void* handle = nullptr;
  HRESULT hr = LoadModule(path, &handle);
  if (FAILED(hr)) return hr;
  auto fn = reinterpret_cast<GetClassObjectFn>(dlsym(handle, "DllGetClassObject"));
  if (!fn) {
    return ReportError(IClassFactory::kIid, path + " does not export DllGetClassObject",
                       CO_E_ERRORINDLL);
  }
  hr = fn(clsid, IUnknown::kIid, out->put_void());
  if (SUCCEEDED(hr) && !*out) return E_UNEXPECTED;
  return hr;
}

// The class object of the in-process server that the registry names for `clsid`. What a
// module served is kept and handed out again while the registry file is unchanged, so that
// creating an object costs one stat of the file rather than a walk of its tree, a symbol
// lookup and a new factory.
HRESULT FromServer(const CLSID& clsid, const IID& iid, void** out) {
  std::shared_ptr<const registry::detail::Node> tree;
  HRESULT hr = registry::detail::Snapshot(&tree);
  if (FAILED(hr)) return hr;
  auto& served = TheRuntime().served;
  if (const auto it = served.find(clsid); it != served.end()) {
    if (it->second.tree == tree) return it->second.class_object->QueryInterface(iid, out);
    served.erase(it);
  }
  ComPtr<IUnknown> class_object;
  hr = ClassObjectFromModule(*tree, clsid, &class_object);
  if (FAILED(hr)) return hr;
  served[clsid] = ServedClass{tree, class_object};
  return class_object->QueryInterface(iid, out);
}

}  // namespace

HRESULT CoInitialize(void* reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(void*, DWORD) { return t_init_count++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_init_count > 0) --t_init_count;
}

HRESULT CoGetClassObject(const CLSID& clsid, DWORD clsctx, const IID& iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (t_init_count == 0) return CO_E_NOTINITIALIZED;
  Runtime& rt = TheRuntime();
  ComPtr<IUnknown> registered;
  for (auto& c : rt.class_objects) {
    if (c.clsid != clsid || !(c.clsctx & clsctx) || c.used) continue;
    registered = c.object;
    if (c.flags == REGCLS_SINGLEUSE) c.used = true;
    break;
  }
  if (registered) return registered->QueryInterface(iid, out);
  if (!(clsctx & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
  return FromServer(clsid, iid, out);
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, DWORD clsctx, const IID& iid,
                         void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, clsctx, IClassFactory::kIid, factory.put_void());
  if (FAILED(hr)) return hr;
  return factory->CreateInstance(outer, iid, out);
}

HRESULT CoRegisterClassObject(const CLSID& clsid, IUnknown* factory, DWORD clsctx, DWORD flags,
                              DWORD* cookie) {
  if (!cookie) return E_POINTER;
  *cookie = 0;
  if (!factory) return E_INVALIDARG;
  if (t_init_count == 0) return CO_E_NOTINITIALIZED;
  Runtime& rt = TheRuntime();
  *cookie = rt.next_cookie++;
  rt.class_objects.push_back(ClassObject{*cookie, clsid, ComPtr<IUnknown>(factory),
                                         clsctx ? clsctx : DWORD{CLSCTX_ALL}, flags});
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  Runtime& rt = TheRuntime();
  // Released once the table is consistent again: the object's release may call back.
  ComPtr<IUnknown> released;
  for (auto it = rt.class_objects.begin(); it != rt.class_objects.end(); ++it) {
    if (it->cookie == cookie) {
      released = std::move(it->object);
      rt.class_objects.erase(it);
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

HRESULT OleRun(IUnknown* object) { return object ? S_OK : E_INVALIDARG; }

HRESULT CLSIDFromString(std::string_view text, CLSID* out) {
  if (!out) return E_POINTER;
  const auto g = ParseGuid(text);
  if (!g) return CO_E_CLASSSTRING;
  *out = *g;
  return S_OK;
}

HRESULT CLSIDFromProgID(std::string_view progid, CLSID* out) {
  if (!out) return E_POINTER;
  if (progid.empty() || progid.find('\\') != std::string_view::npos) return CO_E_CLASSSTRING;
  std::string value;
  const HRESULT hr = registry::GetValue(std::string(progid) + "\\CLSID", "", &value);
  if (hr == E_INVALIDARG || hr == S_FALSE) return CO_E_CLASSSTRING;
  if (FAILED(hr)) return hr;
  const auto g = ParseGuid(value);
  if (!g) return REGDB_E_INVALIDVALUE;
  *out = *g;
  return S_OK;
}
