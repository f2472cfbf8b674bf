// The template folder: one "<name>.ini" file per import template.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaronlib {

// Whether `name` can name a template file inside its folder: one file-name component, not
// empty, without '/', '\', ".." or control characters, at most 251 bytes (255 with ".ini").
bool IsTemplateName(std::string_view name);

struct TemplateFile {
  std::string name;  // the file name without ".ini"
  std::string path;
};

// The regular files of `folder` (following links) named "<name>.ini", ".ini" in exact case,
// whose name is a template name, in file-name order ignoring ASCII case. nullopt when the
// folder cannot be listed.
std::optional<std::vector<TemplateFile>> ListTemplateFiles(const std::string& folder);

// The file of template `name` in `folder`: the folder, a '/' unless it ends with one, the
// name and ".ini".
std::string TemplateFilePath(const std::string& folder, const std::string& name);

}  // namespace tessaronlib
