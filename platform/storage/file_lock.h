// Share modes of compound files as advisory locks (flock) on the file: a holder with write
// access or exclusive sharing locks it exclusively, a reader that denies writers locks it
// shared, and a reader that denies nobody only checks that no writer holds it.
#pragma once

#include <string>

#include "com/types.h"

namespace storage {

enum class LockKind { kCheckOnly, kShared, kExclusive };

// The lock that opening with `mode` (STGM_ flags) takes.
LockKind LockForMode(DWORD mode);

// An open descriptor of a file holding its lock; closing it releases the lock.
class FileLock {
 public:
  FileLock() = default;
  explicit FileLock(int fd) : fd_(fd) {}
  FileLock(FileLock&& o) noexcept;
  FileLock& operator=(FileLock&& o) noexcept;
  ~FileLock();

  // Opens `path` and takes `kind`. STG_E_FILENOTFOUND, STG_E_ACCESSDENIED, or
  // STG_E_SHAREVIOLATION when another holder's lock conflicts.
  static HRESULT Acquire(const std::string& path, LockKind kind, FileLock* out);

  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

}  // namespace storage
