/*
 * Turns storage share modes into flock locks held on a read-only descriptor that FileLock owns.
 * LockForMode chooses the kind, and Acquire takes it without waiting. IsFileHeldForWriting probes
 * a path with a check-only acquire.
 */
#include "file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "storage/storage.h"

namespace storage {

LockKind LockForMode(DWORD mode) {
  // The low two bits hold the access mode, and any write access locks exclusively whatever the
  // sharing.
  const DWORD access = mode & 0x3;
  if (access == STGM_WRITE || access == STGM_READWRITE) return LockKind::kExclusive;
  switch (mode & 0x70) {
    case STGM_SHARE_EXCLUSIVE:
    case STGM_SHARE_DENY_READ:
      return LockKind::kExclusive;
    case STGM_SHARE_DENY_WRITE:
      return LockKind::kShared;
    // Deny-none, or no share flag at all, takes no lasting lock.
    default:
      return LockKind::kCheckOnly;
  }
}

FileLock::FileLock(FileLock&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& o) noexcept {
  if (this != &o) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(o.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() {
  if (fd_ >= 0) ::close(fd_);
}

// A read-only open is enough, since flock needs no write access to the file.
HRESULT FileLock::Acquire(const std::string& path, LockKind kind, FileLock* out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return STG_E_FILENOTFOUND;
    return STG_E_ACCESSDENIED;
  }
  FileLock lock(fd);
  const int op = kind == LockKind::kExclusive ? LOCK_EX : LOCK_SH;
  // LOCK_NB returns a conflict at once instead of waiting for the holder.
  if (::flock(fd, op | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? STG_E_SHAREVIOLATION : STG_E_LOCKVIOLATION;
  }
  // A check-only acquire takes a shared lock just long enough to prove no exclusive holder, then
  // drops it. The descriptor is kept.
  if (kind == LockKind::kCheckOnly) ::flock(fd, LOCK_UN);
  *out = std::move(lock);
  return S_OK;
}

}  // namespace storage

// True only when a shared attempt hits another holder's exclusive lock. A shared holder, a missing
// file or an open failure all give false.
bool IsFileHeldForWriting(const std::string& path) {
  storage::FileLock lock;
  return storage::FileLock::Acquire(path, storage::LockKind::kCheckOnly, &lock) ==
         STG_E_SHAREVIOLATION;
}
