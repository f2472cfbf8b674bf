// Advisory whole-file locks (flock): the share modes of files a program holds open, and lock
// files that let one writer at a time through. Opening for a lock never blocks: a FIFO, a
// device or a folder is refused at once.
#pragma once

#include <string>

namespace fs {

enum class LockKind {
  kCheckOnly,  // only whether someone holds the file exclusively; no lock is kept
  kShared,
  kExclusive,
};

enum class LockError {
  kNone,
  kNotFound,    // no such file, or a part of its path is no folder
  kCannotOpen,  // not permitted, or not a regular file
  kHeld,        // another holder's lock conflicts
  kFailed,      // the lock call failed for another reason
};

// An open descriptor holding a lock; closing it (on destruction) releases the lock.
class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  // Opens the existing regular file `path` read-only and takes `kind` without waiting.
  // kCheckOnly takes a shared lock and lets it go at once: it answers kHeld while someone
  // holds the file exclusively, and keeps the descriptor open without a lock.
  static LockError Acquire(const std::string& path, LockKind kind, FileLock* out);
  // Opens the lock file `path`, creating it (0666 & ~umask) when missing, and waits for its
  // exclusive lock.
  static LockError AcquireWaiting(const std::string& path, FileLock* out);
  // Takes `kind` without waiting on a duplicate of `fd`, which stays the caller's; the lock
  // then lives as long as the open file behind `fd` and this object both do.
  static LockError LockDuplicate(int fd, LockKind kind, FileLock* out);

  // The locked descriptor; -1 when none is held.
  int fd() const { return fd_; }

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  void Release();

  int fd_ = -1;
};

}  // namespace fs
