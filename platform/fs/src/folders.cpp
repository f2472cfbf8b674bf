/*
 * Finds the user's home, XDG config and data folders, a common-files folder and a per-application
 * settings folder. Each is optional, empty when nothing provides it. It also splits off a path's
 * folder and makes chains of folders.
 */
#include "fs/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace fs {
namespace {

// An XDG folder variable: used only when it holds an absolute path.
std::optional<std::string> XdgFolder(const char* variable, const char* below_home) {
  // Relative and empty values are ignored, giving home plus below_home; with no home there is no
  // answer.
  if (const char* v = std::getenv(variable); v && v[0] == '/') return std::string(v);
  const auto home = HomeFolder();
  if (!home) return std::nullopt;
  return *home + below_home;
}

}  // namespace

std::optional<std::string> HomeFolder() {
  // An empty HOME is ignored in favor of the password entry's home folder.
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h);
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir)
    return std::string(pw->pw_dir);
  return std::nullopt;
}

std::optional<std::string> ConfigHome() { return XdgFolder("XDG_CONFIG_HOME", "/.config"); }

std::optional<std::string> DataHome() { return XdgFolder("XDG_DATA_HOME", "/.local/share"); }

std::optional<std::string> CommonFilesFolder() {
  // Any non-empty value is taken, even a relative one; unset or empty falls back to DataHome.
  if (const char* c = std::getenv("KESTRIN_COMMON_FILES"); c && *c) return std::string(c);
  return DataHome();
}

std::optional<std::string> SettingsFolder(std::string_view app) {
  // Rejects names that could leave the config folder, such as "..", or that contain a separator.
  if (!IsPlainName(app)) return std::nullopt;
  const auto config = ConfigHome();
  if (!config) return std::nullopt;
  return *config + "/" + std::string(app);
}

bool IsPlainName(std::string_view name) {
  // The view is built with length 3 so that NUL is among the refused characters.
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  // With no slash the path's folder is "."; "/name" gives "/".
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool MakeFolders(const std::string& folder) {
  struct stat st {};
  // stat follows links, so a link to a folder counts as a folder; an existing non-folder answers
  // false.
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  if (errno != ENOENT) return false;
  const std::string parent = FolderOf(folder);
  // The recursion stops at "." and "/", which are never created. Comparing with folder stops paths
  // whose parent is themselves.
  if (parent != folder && parent != "." && parent != "/" && !MakeFolders(parent)) return false;
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  // EEXIST is accepted when another process made the folder meanwhile, but only if it is a folder.
  return errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace fs
