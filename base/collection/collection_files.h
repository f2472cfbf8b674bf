// File access of the collection: bounded whole-file reads, replacing writes and the
// per-user settings path.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The whole content of a regular file; nullopt when it cannot be read or is larger than
// `max_bytes`.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t max_bytes);

// Writes `data` to a temporary file beside `path` and renames it over `path`, so that a
// failed write leaves the previous file as it was. False on any failure.
bool WriteFileReplacing(const std::string& path, std::string_view data);

// ${XDG_CONFIG_HOME:-$HOME/.config}/<app>/<file>. nullopt when `app` or `file` is not a
// plain file name (empty, ".", "..", or holding '/'), so that no caller-supplied name
// reaches outside the settings folder.
std::optional<std::string> SettingsFilePath(const std::string& app, const std::string& file);

// Creates the folder of `path` and its parents as needed. False on failure.
bool MakeParentFolders(const std::string& path);

}  // namespace base
