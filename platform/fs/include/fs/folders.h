// The folders of a user's files by the XDG base-directory rules, the folders the program's
// files live in, and the check that a name stays inside its folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fs {

// $HOME when set and not empty, else the home folder of the user's passwd entry; nullopt when
// neither is known.
std::optional<std::string> HomeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else <home>/.config. A relative or empty value
// is ignored, as the XDG rules say. nullopt when that needs a home folder and none is known.
std::optional<std::string> ConfigHome();
// $XDG_DATA_HOME when it is an absolute path, else <home>/.local/share; as ConfigHome.
std::optional<std::string> DataHome();

// The common program-files folder: $KESTRIN_COMMON_FILES when set and not empty, else
// DataHome().
std::optional<std::string> CommonFilesFolder();

// The settings folder of an application: ConfigHome()/<app>. nullopt when `app` is not a
// plain name or no config folder is known.
std::optional<std::string> SettingsFolder(std::string_view app);

// Whether `name` is one plain path component, naming an entry inside the folder it is joined
// to: not empty, not "." or "..", and holding no '/', no NUL and no '\' (the separator of
// Windows-style stored paths, which the program also splits file names on).
bool IsPlainName(std::string_view name);

// The folder part of `path`: "." for a bare name, "/" for an entry of the root.
std::string FolderOf(const std::string& path);

// Creates `folder` and its missing parents (mode 0777 & ~umask). True when it is a folder
// afterwards, false when a part exists as something else or cannot be created.
bool MakeFolders(const std::string& folder);

}  // namespace fs
