/*
 * Implements FileLock over flock. Each acquire opens a descriptor through OpenRegular, or
 * duplicates one, and wraps it in a FileLock at once, so any early return closes it. It then takes
 * the lock and moves it into *out only on success. Nonblocking opens keep a FIFO from waiting for
 * a writer. kCheckOnly drops its shared lock right after taking it.
 */
#include "fs/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "system_calls.h"

namespace fs {
namespace {

using detail::Sys;

LockError OpenError(int err) {
  // ENOTDIR arises when a part of the path is not a folder, which counts as not found.
  return err == ENOENT || err == ENOTDIR ? LockError::kNotFound : LockError::kCannotOpen;
}

// Opens without blocking (a FIFO would wait for a writer) and keeps only regular files.
LockError OpenRegular(const std::string& path, int flags, int* fd) {
  *fd = Sys().open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (*fd < 0) return OpenError(errno);
  struct stat st {};
  // fstat checks the descriptor actually opened, not the path again, so a file swapped in between
  // cannot pass.
  if (::fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Sys().close(*fd);
    *fd = -1;
    return LockError::kCannotOpen;
  }
  return LockError::kNone;
}

// Takes `op` on `fd`, retrying when a signal interrupts a wait.
LockError Lock(int fd, int op) {
  while (::flock(fd, op) != 0) {
    if (errno == EINTR) continue;
    // With LOCK_NB a conflicting holder gives EWOULDBLOCK, reported as kHeld; the waiting form
    // only retries on EINTR.
    return errno == EWOULDBLOCK ? LockError::kHeld : LockError::kFailed;
  }
  return LockError::kNone;
}

LockError TakeKind(int fd, LockKind kind) {
  const LockError e = Lock(fd, (kind == LockKind::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
  // The shared lock succeeds unless someone holds the file exclusively, which is all kCheckOnly
  // asks; it then unlocks, keeping the descriptor open without a lock.
  if (e == LockError::kNone && kind == LockKind::kCheckOnly) ::flock(fd, LOCK_UN);
  return e;
}

}  // namespace

FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    // The guard keeps self-assignment from closing its own descriptor; the old lock is released
    // before the new descriptor is taken.
    Release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() {
  if (fd_ >= 0) Sys().close(fd_);
  fd_ = -1;
}

LockError FileLock::Acquire(const std::string& path, LockKind kind, FileLock* out) {
  int fd = -1;
  if (const LockError e = OpenRegular(path, O_RDONLY, &fd); e != LockError::kNone) return e;
  FileLock lock(fd);
  if (const LockError e = TakeKind(fd, kind); e != LockError::kNone) return e;
  *out = std::move(lock);
  return LockError::kNone;
}

LockError FileLock::AcquireWaiting(const std::string& path, FileLock* out) {
  int fd = -1;
  if (const LockError e = OpenRegular(path, O_RDWR | O_CREAT, &fd); e != LockError::kNone) return e;
  FileLock lock(fd);
  if (const LockError e = Lock(fd, LOCK_EX); e != LockError::kNone) return e;
  *out = std::move(lock);
  return LockError::kNone;
}

LockError FileLock::LockDuplicate(int fd, LockKind kind, FileLock* out) {
  // The duplicate shares the open file description, which is what flock locks belong to, so the
  // lock lasts while this descriptor stays open.
  const int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (dup < 0) return LockError::kFailed;
  FileLock lock(dup);
  if (const LockError e = TakeKind(dup, kind); e != LockError::kNone) return e;
  *out = std::move(lock);
  return LockError::kNone;
}

}  // namespace fs
