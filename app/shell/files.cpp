#include "shell/files.h"

#include "fs/file_lock.h"

namespace tessaron {

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  fs::FileLock check;
  return fs::FileLock::Acquire(path, fs::LockKind::kCheckOnly, &check) == fs::LockError::kNone;
}

std::string CollapseSeparators(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  std::size_t i = 0;
  while (i < path.size() && path[i] == '/') out += path[i++];
  while (i < path.size()) {
    // A '/' followed by another is dropped, so each pair becomes one.
    if (path[i] == '/' && i + 1 < path.size() && path[i + 1] == '/') ++i;
    out += path[i++];
  }
  return out;
}

int CompareFileNames(std::string_view a, std::string_view b) {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

}  // namespace tessaron
