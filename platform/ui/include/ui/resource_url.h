// File URLs, and the one rule of what a page may show: a file inside the program's Resources
// folder (the current directory's "Resources") once ".", ".." and symbolic links are resolved.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ui {

// The file: URL of an absolute path, every byte but letters, digits, "-._~" and "/"
// percent-encoded: "/home/a b/x.htm" gives "file:///home/a%20b/x.htm".
std::string FileUrlFromPath(std::string_view absolute_path);
// The absolute path a file: URL names: scheme case ignored, host empty or "localhost",
// percent escapes decoded, a query or fragment left out. nullopt for another scheme, a
// relative path, a bad escape or an escaped NUL.
std::optional<std::string> PathFromFileUrl(std::string_view url);
// The program's Resources folder with symbolic links resolved; nullopt when it is missing.
std::optional<std::string> ResourcesFolder();
// The path of the file that `url` shows when the URL is a file: URL whose path, with "."
// and ".." resolved as URLs resolve them and then every symbolic link followed, lies inside
// the Resources folder and is no folder; nullopt otherwise. The file itself may be missing.
std::optional<std::string> ResolveResourceUrl(std::string_view url);

}  // namespace ui
