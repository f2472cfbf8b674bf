/*
 * Builds the test sandbox the first time TheSandbox is called, and a namespace-scope initializer
 * forces that call during static initialization. The sandbox is a fresh temporary folder with
 * subfolders, environment variables that point the registry, settings, data, common files, HOME
 * and mailslot scope into it, and the current directory set to its work folder. The function-local
 * static's destructor runs at exit, leaves the folder and removes it. Registering and
 * unregistering load a module and call its export, turning a missing module or export into COM
 * error codes.
 */
#include "testing/test_env.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "com/types.h"

namespace testenv {
namespace {

namespace fs = std::filesystem;

struct Sandbox {
  std::string root;
  Sandbox() {
    // mkdtemp replaces the six X's in place, so the template must live in a writable string.
    std::string templ = (fs::temp_directory_path() / "tessaron-test-XXXXXX").string();
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a test folder");
    root = templ;
    for (const char* sub : {"config", "data", "home", "common", "work"})
      fs::create_directories(fs::path(root) / sub);
    setenv("KESTRIN_REGISTRY", (fs::path(root) / "registry").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (fs::path(root) / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (fs::path(root) / "data").c_str(), 1);
    setenv("KESTRIN_COMMON_FILES", (fs::path(root) / "common").c_str(), 1);
    setenv("HOME", (fs::path(root) / "home").c_str(), 1);
    setenv("KESTRIN_MAILSLOT_SCOPE", root.c_str(), 1);
    // Changing directory last means every path above already exists when the tests start.
    fs::current_path(fs::path(root) / "work");
  }
  ~Sandbox() {
    std::error_code ec;
    // The current directory lies inside the tree about to be removed, so it moves out first;
    // errors are ignored through ec here and below.
    fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(root, ec);
  }
};

Sandbox& TheSandbox() {
  static Sandbox s;
  return s;
}

// Sets the sandbox up before any test or static initialiser of a test runs.
[[maybe_unused]] const bool kReady = (TheSandbox(), true);

int CallExport(const std::string& path, const char* name) {
  // RTLD_NOW resolves every symbol at load, so a module with an unresolved one fails here and
  // answers CO_E_DLLNOTFOUND; the handle stays open after the call.
  void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!h) return CO_E_DLLNOTFOUND;
  auto fn = reinterpret_cast<HRESULT (*)()>(dlsym(h, name));
  return fn ? fn() : CO_E_ERRORINDLL;
}

}  // namespace

const std::string& Root() { return TheSandbox().root; }
std::string WorkDir() { return (fs::path(Root()) / "work").string(); }

int RegisterModule(const std::string& path) { return CallExport(path, "DllRegisterServer"); }
int UnregisterModule(const std::string& path) { return CallExport(path, "DllUnregisterServer"); }

std::string WriteFile(const std::string& name, const std::string& contents) {
  const fs::path p = fs::path(Root()) / name;
  // Creating the parent folders lets a name carry subfolders below Root().
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << contents;
  return p.string();
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace testenv
