// One owner of a file at a time: while a program holds a file's owner lock, every other
// holder (another program, or another lock in this one) finds the file held, and may be told
// by whom. The lock is a record lock of the open file description (F_OFD_SETLK) on a lock
// file beside the file, "<file>.lock", which the kernel lets go when the holder closes it or
// ends, however it ends. The holder makes the lock file afresh: a new temporary file beside
// it, locked and saying who holds it ("pid=", "user=" and "host=" lines), takes the name only
// where no file has it; the holder removes it when it lets go. A lock file left behind by a
// holder that ended holds nothing and is taken over: removed by name, while still the same
// file, and made anew, one program at a time. No file standing there is ever written: one
// that is no lock file a holder made (a link, another file's hard link, other contents) is
// left as it is. Advisory: only holders that ask are kept out. Called from one thread.
#pragma once

#include <sys/types.h>

#include <string>

namespace fs {

// Who holds a lock, as its lock file says; empty fields where it does not.
struct LockHolder {
  long pid = 0;
  std::string user;
  std::string host;
  // "user@host, pid N" of what is known ("pid N", "user@host", ...); "" when nothing is.
  std::string Describe() const;
};

// The lock file of `file`: `file` + ".lock".
std::string OwnerLockFile(const std::string& file);

enum class OwnerState {
  kFree,
  kHeldHere,       // by an OwnerLock of this process
  kHeldElsewhere,  // by another process
};

class OwnerLock {
 public:
  enum class Result {
    kAcquired,
    kHeld,        // another holder has it
    kNotAllowed,  // no lock file can be made there (a folder that takes no new files, or none)
    kForeign,     // what stands as the lock file is none a holder made (a symbolic link, a
                  // folder, a FIFO, a hard link of another file, a file of other contents);
                  // it is left as it is
    kFailed,      // the file system keeps no such locks
  };

  OwnerLock() = default;
  OwnerLock(OwnerLock&& other) noexcept;
  OwnerLock& operator=(OwnerLock&& other) noexcept;
  OwnerLock(const OwnerLock&) = delete;
  OwnerLock& operator=(const OwnerLock&) = delete;
  // Lets go: removes the lock file (when its path still names it) and releases the lock.
  ~OwnerLock();

  // Takes the owner lock of `file` (which need not exist) without waiting, in a lock file made
  // afresh that says who this process is, and removes the temporary files that takers of this
  // lock ended midway left. On kHeld, *holder (may be null) says who holds it, as far as the
  // lock file tells (nothing, when it cannot be read or keeps changing hands).
  static Result Acquire(const std::string& file, OwnerLock* out, LockHolder* holder);
  // Whether, and where, the owner lock of `file` is held now; never takes it. *holder (may be
  // null) as for Acquire, when held.
  static OwnerState Probe(const std::string& file, LockHolder* holder);

  // The file, and its lock file beside it, were moved to `file` (their folder was renamed).
  void Moved(const std::string& file);

  bool held() const { return fd_ >= 0; }
  // The lock file of the held lock; "" when none is held.
  const std::string& lock_file() const { return lock_file_; }

 private:
  void Release() noexcept;

  int fd_ = -1;
  std::string lock_file_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

}  // namespace fs
