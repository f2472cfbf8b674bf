/*
 * Answers what kind of entry a path names, following links or not as asked, and removes a path
 * only after lstat shows it is a regular file; an empty path answers false everywhere without a
 * system call.
 */
#include "fs/file_status.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "system_calls.h"

namespace fs {
namespace {

bool Status(const std::string& path, Links links, struct stat* st) {
  if (path.empty()) return false;
  return (links == Links::kFollowed ? ::stat(path.c_str(), st) : ::lstat(path.c_str(), st)) == 0;
}

}  // namespace

bool Exists(const std::string& path) {
  struct stat st {};
  return Status(path, Links::kNotFollowed, &st);
}

bool NothingAt(const std::string& path) {
  struct stat st {};
  // True only on ENOENT: a permission error or ENOTDIR means neither "exists" nor "nothing there".
  return !path.empty() && ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

bool IsRegularFile(const std::string& path, Links links) {
  struct stat st {};
  return Status(path, links, &st) && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path, Links links) {
  struct stat st {};
  return Status(path, links, &st) && S_ISDIR(st.st_mode);
}

bool RemoveRegularFile(const std::string& path) {
  // lstat is used, so a link is never removed, not even one to a regular file.
  return IsRegularFile(path, Links::kNotFollowed) &&
         detail::Sys().unlinkat(AT_FDCWD, path.c_str(), 0) == 0;
}

}  // namespace fs
