// Object creation by CLSID as an installed program does it: nothing is served from this
// process; the modules built beside the benchmark are registered into a registry file of its
// own, and every creation goes to the registry and the module it names. Linked with the
// analysis benchmark, which then runs with every Base and Statvane object from the modules.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/collection.h"
#include "base/type_library.h"
#include "com/runtime.h"

namespace {

// A temporary registry holding the modules of TESSARON_BENCH_MODULES, made before the
// benchmarks run and removed after.
class RegistrySandbox {
 public:
  RegistrySandbox() {
    std::string folder =
        (std::filesystem::temp_directory_path() / "registry-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) Die("cannot create a temporary folder");
    folder_ = folder;
    setenv("KESTRIN_REGISTRY", (folder_ + "/registry").c_str(), 1);
    CoInitialize();
    for (std::string_view rest = TESSARON_BENCH_MODULES; !rest.empty();) {
      const auto cut = rest.find(':');
      const std::string path(rest.substr(0, cut));
      rest = cut == std::string_view::npos ? std::string_view{} : rest.substr(cut + 1);
      void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      auto fn =
          module ? reinterpret_cast<HRESULT (*)()>(dlsym(module, "DllRegisterServer")) : nullptr;
      if (!fn || FAILED(fn())) Die(("cannot register " + path).c_str());
    }
  }
  ~RegistrySandbox() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  [[noreturn]] static void Die(const char* what) {
    std::fprintf(stderr, "registry_bench: %s\n", what);
    std::exit(1);
  }
  std::string folder_;
};

const RegistrySandbox kSandbox;

void BM_CreateThroughRegistry(benchmark::State& state) {
  for (auto _ : state) {
    ComPtr<ICollection> c;
    if (FAILED(CoCreateInstance(base::kClsidCollection, nullptr, CLSCTX_INPROC_SERVER,
                                ICollection::kIid, c.put_void())))
      state.SkipWithError("cannot create");
    benchmark::DoNotOptimize(c.get());
  }
}
BENCHMARK(BM_CreateThroughRegistry);

}  // namespace
