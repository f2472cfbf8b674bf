// What tells one state of a file from another: where it lives (device and inode, which a
// replacing write changes), its size and its modification time. Two reads of a file that
// give equal identities saw the same file, unless a writer kept all four as they were.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace fs {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // since the epoch
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file `path` names (links followed); nullopt when it names none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

}  // namespace fs
