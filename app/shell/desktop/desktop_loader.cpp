#include "shell/desktop/desktop_loader.h"

#include <dlfcn.h>

#include "com/local_server.h"
#include "fs/folders.h"

namespace tessaron {
namespace {

// The module's file name, as the build names it.
constexpr char kModuleFile[] = TESSARON_DESKTOP_MODULE;

}  // namespace

const ui::gtk::DesktopModule* LoadDesktopModule(std::string* why) {
  static const ui::gtk::DesktopModule* loaded = nullptr;
  if (loaded) return loaded;
  const std::string executable = ExecutablePath();
  if (executable.empty()) {
    *why = "the program's own folder is unknown";
    return nullptr;
  }
  // An absolute path: dlopen takes the file as it is and searches nothing.
  const std::string path = fs::FolderOf(executable) + "/" + kModuleFile;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    *why = error ? error : path + ": cannot be loaded";
    return nullptr;
  }
  using Entry = const ui::gtk::DesktopModule* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(handle, ui::gtk::kDesktopModuleEntry));
  const ui::gtk::DesktopModule* module = entry ? entry() : nullptr;
  if (!module || module->version != ui::gtk::kDesktopModuleVersion) {
    *why = path + ": not the desktop module of this program";
    return nullptr;  // not closed: what its libraries registered may not go again
  }
  loaded = module;  // kept loaded: the toolkit's libraries stay for the process
  return loaded;
}

}  // namespace tessaron
