/*
 * Finds the import templates of a folder and builds their paths: ListTemplateFiles keeps each
 * regular "<name>.ini" entry whose name passes IsTemplateName, then sorts them, and
 * TemplateFilePath rebuilds the same path form from a folder and a name.
 */
#include "textimport/template_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "fs/folders.h"
#include "text/ascii.h"

namespace tessaronlib {

bool IsTemplateName(std::string_view name) {
  constexpr std::size_t kMostBytes = 251;
  return fs::IsPlainName(name) && name.size() <= kMostBytes &&
         name.find("..") == std::string_view::npos &&
         std::none_of(name.begin(), name.end(), [](char c) {
           const auto b = static_cast<unsigned char>(c);
           // Bytes of 0x80 and up pass, so UTF-8 names are kept; only ASCII control bytes and DEL
           // are refused.
           return b < 0x20 || b == 0x7F;
         });
}

std::optional<std::vector<TemplateFile>> ListTemplateFiles(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::nullopt;
  std::vector<TemplateFile> files;
  for (const fs::directory_iterator end; it != end; it.increment(ec)) {
    const std::string file_name = it->path().filename().string();
    if (!file_name.ends_with(".ini")) continue;
    std::string name = file_name.substr(0, file_name.size() - 4);
    // A FIFO or device named like a template would block or mislead the load.
    std::error_code kind_error;
    if (!IsTemplateName(name) || !it->is_regular_file(kind_error)) continue;
    files.push_back({std::move(name), it->path().string()});
  }
  // An error while stepping through the folder drops the whole list rather than returning part of
  // it.
  if (ec) return std::nullopt;
  std::sort(files.begin(), files.end(), [](const TemplateFile& a, const TemplateFile& b) {
    const int c = text::CompareIgnoreCase(a.name, b.name);
    // Names equal ignoring case fall back to byte order, so "GAUGE" sorts before "Gauge" and their
    // order is fixed.
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return files;
}

std::string TemplateFilePath(const std::string& folder, const std::string& name) {
  std::string path = folder;
  if (!path.ends_with('/')) path += '/';
  return path + name + ".ini";
}

}  // namespace tessaronlib
