/*
 * Lists, creates, renames and deletes folders. Listings skip "." and "..", learn the type of
 * entries of unknown type with fstatat relative to the open folder, and sort names ignoring case,
 * with exact byte order breaking ties. DeleteTree recurses through RemoveContents on descriptors
 * opened with O_NOFOLLOW, so links are removed as links and no full path is ever built.
 * RenameNoReplace uses renameat2 with RENAME_NOREPLACE and, where the file system lacks it, falls
 * back for folders to reserving the target with mkdir and renaming over that empty folder. Calls
 * made through Sys() can be swapped, as the tests do.
 */
#include "fs/folder_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "system_calls.h"
#include "text/ascii.h"

namespace fs {
namespace {

// Closes a directory stream at the end of its scope.
struct DirCloser {
  DIR* dir;
  ~DirCloser() {
    if (dir) ::closedir(dir);
  }
};

// "A" and "a" fold equal, and byte order then puts "A" first; folded, "a" < "b" < "C".
bool LessName(const std::string& a, const std::string& b) {
  const int folded = text::CompareIgnoreCase(a, b);
  return folded != 0 ? folded < 0 : a < b;
}

bool LessByName(const Subfolder& a, const Subfolder& b) { return LessName(a.name, b.name); }

// Removes everything inside the folder open as `fd` (which it closes); false when something
// could not be removed.
bool RemoveContents(int fd) {
  const auto& sys = detail::Sys();
  // fdopendir takes over fd only on success; on failure it is closed here.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  const DirCloser closer{dir};
  bool all = true;
  // Entries are removed while the folder is read: collect the names first.
  std::vector<std::string> names;
  // errno is reset so that an error from readdir can be told apart from the end of the folder.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // A listing error leaves some names unseen; the rest are still removed, but the result is false.
  if (errno != 0) all = false;
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that vanished since the listing counts as removed.
      all = all && errno == ENOENT;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // O_NOFOLLOW means an entry swapped for a link after the fstatat is not entered.
      const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // The recursive call owns child. A subtree that could not be emptied is left, and its folder
      // is not removed.
      if (child < 0 || !RemoveContents(child)) {
        all = false;
        continue;
      }
      if (sys.unlinkat(fd, name.c_str(), AT_REMOVEDIR) != 0) all = false;
    } else if (sys.unlinkat(fd, name.c_str(), 0) != 0) {
      all = false;
    }
  }
  return all;
}

}  // namespace

std::optional<FolderId> FolderIdOf(const std::string& path) {
  struct stat st {};
  // stat follows links, so a link to a folder gives the target's id.
  if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  // Device and inode together identify the folder however it is reached.
  return FolderId{st.st_dev, st.st_ino};
}

bool MakeFolder(const std::string& path) {
  // 0777 is narrowed by the umask. Anything already at the path, a dangling link included, makes
  // mkdir fail.
  return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

std::vector<Subfolder> ListSubfolders(const std::string& folder) {
  std::vector<Subfolder> found;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return found;
  const DirCloser closer{dir};
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Only folders, links and entries of unknown type can be (or lead to) folders.
    if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) {
      continue;
    }
    // link records whether the entry itself is a link, even though the id kept is the target's.
    bool link = entry->d_type == DT_LNK;
    struct stat st {};
    if (entry->d_type == DT_UNKNOWN) {
      // With no type from readdir, lstat tells whether the entry is a link.
      if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      link = S_ISLNK(st.st_mode);
    }
    // This fstatat follows links, so only folders and links to folders are kept; dangling links
    // and links to files are dropped.
    if (::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISDIR(st.st_mode)) continue;
    found.push_back({std::string(name), {st.st_dev, st.st_ino}, link});
  }
  std::sort(found.begin(), found.end(), LessByName);
  return found;
}

FolderEntries ListEntries(const std::string& folder) {
  FolderEntries found;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return found;
  const DirCloser closer{dir};
  const int fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      // Links are not followed here. A link stays DT_LNK and lands in neither list, as do FIFOs,
      // sockets and devices.
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR) found.folders.emplace_back(name);
    if (type == DT_REG) found.files.emplace_back(name);
  }
  std::sort(found.folders.begin(), found.folders.end(), LessName);
  std::sort(found.files.begin(), found.files.end(), LessName);
  return found;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) {
    // Sets ENOENT so that every false return leaves an errno to read.
    errno = ENOENT;
    return false;
  }
  const auto& sys = detail::Sys();
  if (sys.renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  // Only these errors mean the call is unsupported; EEXIST and others are returned as they are.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // The file system cannot refuse to replace: reserve the name with a folder of our own.
  struct stat st {};
  if (::lstat(from.c_str(), &st) != 0) return false;
  // The fallback moves folders only: rename can replace the empty folder made below only with a
  // folder.
  if (!S_ISDIR(st.st_mode)) {
    errno = EINVAL;
    return false;
  }
  // mkdir fails when any entry has the name, so nothing is replaced.
  if (::mkdir(to.c_str(), 0700) != 0) return false;
  if (sys.rename(from.c_str(), to.c_str()) == 0) return true;
  const int error = errno;
  ::rmdir(to.c_str());
  errno = error;
  return false;
}

bool DeleteTree(const std::string& path) {
  struct stat st {};
  // A missing path counts as deleted (true), an empty one does not.
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return errno == ENOENT && !path.empty();
  // Anything but a folder, including a link to one, is unlinked itself.
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A folder swapped for a link since the status call is not followed: open fails.
  if (fd < 0) return false;
  const bool contents = RemoveContents(fd);
  // rmdir is tried even when some contents remained; it then fails, and the result is false either
  // way.
  return ::rmdir(path.c_str()) == 0 && contents;
}

}  // namespace fs
