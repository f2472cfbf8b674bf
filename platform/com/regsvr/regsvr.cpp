// regsvr [-u] <module.so>: registers (or with -u unregisters) an in-process COM server by
// calling its DllRegisterServer (DllUnregisterServer) export, into the registry that
// KESTRIN_REGISTRY names (else the user's). Exit code 0 on success, 1 on failure, 2 on misuse.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "com/error_info.h"
#include "com/registry.h"
#include "com/runtime.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: regsvr [-u] <module.so>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  const char* module = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0) {
      unregister = true;
    } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      Usage();
      return 0;
    } else if (argv[i][0] == '-' || module) {
      return Usage();
    } else {
      module = argv[i];
    }
  }
  if (!module) return Usage();

  // dlopen searches the library path for a bare name; a file that exists is taken as is.
  std::string path = module;
  char resolved[PATH_MAX];
  if (realpath(module, resolved)) path = resolved;

  CoInitialize();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* err = dlerror();
    std::fprintf(stderr, "regsvr: cannot load %s: %s\n", module, err ? err : "unknown error");
    return 1;
  }
  const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(handle, name));
  if (!fn) {
    std::fprintf(stderr, "regsvr: %s does not export %s\n", module, name);
    return 1;
  }
  const HRESULT hr = fn();
  if (FAILED(hr)) {
    const auto info = GetErrorInfo();
    const ComError error(hr, GUID_NULL, info ? info->description : std::string());
    std::fprintf(stderr, "regsvr: %s failed for %s in %s: %s\n", name, module,
                 registry::RegistryPath().c_str(), error.what());
    return 1;
  }
  CoUninitialize();
  // Modules stay loaded until exit, as the runtime keeps them.
  return 0;
}
