/*
 * Wraps the fs layer for the collection: it reads a file whole within a byte bound, and joins a
 * plain file name onto the app's settings folder.
 */
#include "collection/collection_files.h"

#include "fs/file_read.h"
#include "fs/folders.h"

namespace base {

std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t max_bytes) {
  std::string text;
  // Any failed read, the size refusal included, gives nullopt; what may have reached `text` is
  // dropped.
  if (!fs::ReadFile(path, max_bytes, &text).ok()) return std::nullopt;
  return text;
}

std::optional<std::string> SettingsFilePath(const std::string& app, const std::string& file) {
  if (!fs::IsPlainName(file)) return std::nullopt;
  const auto folder = fs::SettingsFolder(app);
  if (!folder) return std::nullopt;
  return *folder + "/" + file;
}

}  // namespace base
