// What is at a path, as the program asks before it reads, replaces or removes a file: POSIX
// status calls only. A symbolic link is followed where the member says so; otherwise it is
// the link itself that is asked about.
#pragma once

#include <string>

namespace fs {

enum class Links { kFollowed, kNotFollowed };

// Whether anything is at `path`: a file, a folder or a symbolic link (a dangling one too).
bool Exists(const std::string& path);
// Whether nothing is at `path` for certain: a path the system cannot look into is not.
bool NothingAt(const std::string& path);
// Whether `path` names a regular file; with kNotFollowed a symbolic link to one is none.
bool IsRegularFile(const std::string& path, Links links = Links::kFollowed);
// Whether `path` names a folder; with kNotFollowed a symbolic link to one is none.
bool FolderExists(const std::string& path, Links links = Links::kFollowed);
// Removes the regular file `path`; a symbolic link (never followed), a folder or anything else
// stays. False when nothing was removed.
bool RemoveRegularFile(const std::string& path);

}  // namespace fs
