/*
 * Converts between absolute paths and percent-encoded file URLs, and decides which file a page URL
 * may show. ResolveResourceUrl decodes the URL, applies "." and ".." lexically, and follows
 * symbolic links. It then accepts only a result strictly inside the real Resources folder under
 * the current working directory that is not itself a folder. Both sides of that test come from
 * realpath, so comparing prefixes compares canonical paths.
 */
#include "ui/resource_url.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fs/file_status.h"
#include "text/ascii.h"

namespace ui {
namespace {

// Upper-case hex digits. A space (0x20) becomes "%20": 0x20 >> 4 is 2 and 0x20 & 15 is 0.
constexpr char kHex[] = "0123456789ABCDEF";

bool Unreserved(unsigned char c) {
  // '/' stays literal so path separators survive. '%', '#', '?', spaces and every byte from 0x80
  // up are encoded.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~' || c == '/';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// realpath allocates the result itself, and the unique_ptr frees it. Any failure, such as a
// missing part, gives nullopt.
std::optional<std::string> RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (!resolved) return std::nullopt;
  return std::string(resolved.get());
}

// The path's parts with "." and ".." applied as a URL applies them (".." at the top stays
// at the top).
std::vector<std::string> LexicalParts(const std::string& path) {
  std::vector<std::string> parts;
  // The bound is <= so the part after the last slash is also read. Empty parts from "//" or a
  // trailing '/' are dropped. For example, "/a/./b/../c" gives {"a", "c"}, and "/../x" gives
  // {"x"}.
  for (std::size_t start = 0; start <= path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    const std::string part = path.substr(start, slash - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = slash + 1;
  }
  return parts;
}

// The parts joined under "/" with every symbolic link among the parts that exist followed;
// nullopt when a link cannot be followed (it dangles or loops).
std::optional<std::string> FollowLinks(const std::vector<std::string>& parts) {
  // Where every part exists, which is where a page is shown, one resolution of the whole path
  // gives what resolving part by part gives.
  std::string whole;
  for (const std::string& part : parts) whole += "/" + part;
  if (auto resolved = RealPath(whole.empty() ? "/" : whole)) return resolved;
  // Reached when some part is missing. For ".../Views/Missing.htm", the existing folders are
  // resolved one at a time and the missing name is appended as written.
  std::string current;  // "" stands for "/"
  bool missing = false;
  for (const std::string& part : parts) {
    const std::string candidate = current + "/" + part;
    if (missing || !fs::Exists(candidate)) {
      missing = true;  // nothing below a missing part exists to be a link
      current = candidate;
      continue;
    }
    const auto resolved = RealPath(candidate);
    if (!resolved) return std::nullopt;
    // "/" is kept as "" so the next join does not produce "//".
    current = *resolved == "/" ? "" : *resolved;
  }
  return current.empty() ? "/" : current;
}

}  // namespace

std::string FileUrlFromPath(std::string_view absolute_path) {
  std::string url = "file://";
  if (absolute_path.empty() || absolute_path.front() != '/') url += '/';
  for (const unsigned char c : absolute_path) {
    if (Unreserved(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::optional<std::string> PathFromFileUrl(std::string_view url) {
  constexpr std::string_view kScheme = "file://";
  if (url.size() < kScheme.size() ||
      !text::EqualsIgnoreCase(url.substr(0, kScheme.size()), kScheme))
    return std::nullopt;
  url.remove_prefix(kScheme.size());
  const std::size_t slash = url.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = url.substr(0, slash);
  if (!host.empty() && !text::EqualsIgnoreCase(host, "localhost")) return std::nullopt;
  url.remove_prefix(slash);
  // The query and fragment are cut before decoding, so an encoded "%23" stays in the path as '#'.
  url = url.substr(0, url.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < url.size(); ++i) {
    char c = url[i];
    if (c == '%') {
      // Needs two characters after '%'. For "/a%2", i = 2 and i + 2 = 4, which is not below the
      // length 4, so the URL is refused.
      if (i + 2 >= url.size()) return std::nullopt;
      const int hi = HexValue(url[i + 1]);
      const int lo = HexValue(url[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // A NUL, raw or encoded, is refused because the path goes on to C calls. An encoded "%2f" or
    // "%2e" is decoded here and is then treated like a literal '/' or '.'.
    if (c == '\0') return std::nullopt;
    path += c;
  }
  return path;
}

std::optional<std::string> ResourcesFolder() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return std::nullopt;
  // Relative to the working directory at the time of the call.
  const auto folder = RealPath(std::string(cwd.get()) + "/Resources");
  if (!folder || !fs::FolderExists(*folder)) return std::nullopt;
  return folder;
}

std::optional<std::string> ResolveResourceUrl(std::string_view url) {
  const auto path = PathFromFileUrl(url);
  if (!path) return std::nullopt;
  const auto resources = ResourcesFolder();
  if (!resources) return std::nullopt;
  const auto resolved = FollowLinks(LexicalParts(*path));
  // The length test excludes the folder itself and "folder/". The prefix and '/' tests refuse
  // siblings: with resources "/w/Resources", "/w/ResourcesX/a.htm" matches the prefix but has 'X'
  // where the '/' must be.
  if (!resolved || resolved->size() <= resources->size() + 1 ||
      resolved->compare(0, resources->size(), *resources) != 0 ||
      (*resolved)[resources->size()] != '/' || fs::FolderExists(*resolved)) {
    return std::nullopt;
  }
  return resolved;
}

}  // namespace ui
