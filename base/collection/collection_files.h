// The collection's files, on top of platform/fs: bounded whole-file reads and the per-user
// settings path. Saves go through fs::WriteFileReplacing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace base {

// The whole content of a regular file; nullopt when it cannot be read, is not a regular file
// (a FIFO or a device is refused at once) or is larger than `max_bytes` (refused from its
// size, before anything is read).
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t max_bytes);

// <settings folder of app>/<file> (fs::SettingsFolder). nullopt when `app` or `file` is not a
// plain name (fs::IsPlainName), so that no caller-supplied name reaches outside the settings
// folder, or when no config folder is known.
std::optional<std::string> SettingsFilePath(const std::string& app, const std::string& file);

}  // namespace base
