/*
 * Builds a FileIdentity from one stat call, links followed; any stat failure, not only a missing
 * file, gives nullopt.
 */
#include "fs/file_identity.h"

#include <sys/stat.h>

namespace fs {

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{
      st.st_dev, st.st_ino, static_cast<std::int64_t>(st.st_size),
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace fs
