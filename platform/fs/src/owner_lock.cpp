#include "fs/owner_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <set>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "fs/replacing_write.h"
#include "system_calls.h"
#include "temporary_files.h"

namespace fs {
namespace {

using detail::MakeTemporary;
using detail::Sys;

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
// A lock file says who holds it in far less; more is not read.
constexpr std::size_t kMaxHolderBytes = 4096;
// Tries before giving up on a lock file that holders keep removing and making anew, or that
// another program is taking over, and the pause before each further one.
constexpr int kAttempts = 8;
constexpr std::chrono::milliseconds kRetryPause(2);

// The lock files this process holds, by device and inode.
std::set<std::pair<dev_t, ino_t>>& HeldHere() {
  static std::set<std::pair<dev_t, ino_t>> held;
  return held;
}

struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

// Whether `path` still names the file open as `fd`.
bool StillNames(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

LockHolder ReadHolder(int fd) {
  std::vector<char> bytes(kMaxHolderBytes);
  const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
  LockHolder holder;
  std::string_view text(bytes.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "pid") {
      long pid = 0;
      const auto [at, ec] = std::from_chars(value.data(), value.data() + value.size(), pid);
      if (ec == std::errc() && at == value.data() + value.size() && pid > 0) holder.pid = pid;
    } else if (key == "user") {
      holder.user = value;
    } else if (key == "host") {
      holder.host = value;
    }
  }
  return holder;
}

std::string ThisHolder() {
  std::string user;
  std::vector<char> buffer(16384);
  passwd entry{}, *found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
    user = found->pw_name;
  }
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  return "pid=" + std::to_string(::getpid()) + "\nuser=" + user + "\nhost=" + host + "\n";
}

// Another holder's lock on `fd`, which is open for reading: F_UNLCK when there is none.
short HeldType(int fd) {
  struct flock lock = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return F_UNLCK;
  return lock.l_type;
}

bool IsNotAllowed(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ENOENT || err == ENOTDIR ||
         err == ELOOP || err == EISDIR;
}

// Whether the lock file `path` is held, by anyone: *holder (may be null) says who, as the file
// tells. One that cannot be read may be.
bool HeldBy(const std::string& path, LockHolder* holder) {
  const int fd = Sys().open(path.c_str(), O_RDONLY | kOpenFlags, 0);
  if (fd < 0) return errno == EACCES;
  struct stat st {};
  const bool held = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && HeldType(fd) != F_UNLCK;
  if (held && holder) *holder = ReadHolder(fd);
  Sys().close(fd);
  return held;
}

// Whether the open file `fd` (of status `st`) reads as a lock file: at most kMaxHolderBytes of
// lines, each empty or "pid=", "user=" or "host=" and its value. An empty one is a lock file
// whose holder ended before it wrote.
bool ReadsAsLockFile(int fd, const struct stat& st) {
  if (st.st_size < 0 || static_cast<std::size_t>(st.st_size) > kMaxHolderBytes) return false;
  std::vector<char> bytes(kMaxHolderBytes + 1);
  const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
  if (n < 0 || static_cast<std::size_t>(n) > kMaxHolderBytes) return false;
  std::string_view text(bytes.data(), static_cast<std::size_t>(n));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::string_view key = line.substr(0, line.find('='));
    if (!line.empty() &&
        (key.size() == line.size() || (key != "pid" && key != "user" && key != "host"))) {
      return false;
    }
  }
  return true;
}

enum class Placing {
  kPlaced,
  kTaken,  // a file has the name
  kGone,   // the new file went first: the lock's holder removed it as left (it may, before
           // the file is marked as in use)
  kNotAllowed,
  kFailed,
};

Placing PlacingError(int err) {
  if (err == ENOENT) return Placing::kGone;
  return IsNotAllowed(err) ? Placing::kNotAllowed : Placing::kFailed;
}

// A lock file made afresh beside its place: it is locked and says who holds it before it takes
// the lock file's name, which it takes only where no file has it. Removed again unless placed.
class NewLockFile {
 public:
  NewLockFile() = default;
  NewLockFile(const NewLockFile&) = delete;
  NewLockFile& operator=(const NewLockFile&) = delete;
  ~NewLockFile() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
    if (fd_ >= 0) Sys().close(fd_);
  }

  // kAcquired when it is made and locked; kNotAllowed where no file can be made, kFailed
  // where the file system keeps no such locks.
  OwnerLock::Result Make(const std::string& path) {
    fd_ = MakeTemporary(path, &temp_);
    if (fd_ < 0)
      return IsNotAllowed(errno) ? OwnerLock::Result::kNotAllowed : OwnerLock::Result::kFailed;
    struct flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd_, F_OFD_SETLK, &lock) != 0) return OwnerLock::Result::kFailed;
    // Others read who holds it, whatever this process's umask.
    ::fchmod(fd_, 0644);
    const std::string me = ThisHolder();
    [[maybe_unused]] const ssize_t written = ::pwrite(fd_, me.data(), me.size(), 0);
    return OwnerLock::Result::kAcquired;
  }

  // Gives it the name `path`, unless a file has that name.
  Placing Place(const std::string& path) {
    if (Sys().renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      temp_.clear();
      return Placing::kPlaced;
    }
    if (errno == EEXIST) return Placing::kTaken;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return PlacingError(errno);
    // A file system whose renames cannot refuse to replace: a link refuses as well.
    if (::link(temp_.c_str(), path.c_str()) != 0) {
      return errno == EEXIST ? Placing::kTaken : PlacingError(errno);
    }
    ::unlink(temp_.c_str());
    temp_.clear();
    return Placing::kPlaced;
  }

  // The locked descriptor, which the caller now owns; placed, it is no temporary file.
  int Take() {
    ::flock(fd_, LOCK_UN);
    return std::exchange(fd_, -1);
  }

 private:
  int fd_ = -1;
  std::string temp_;
};

enum class Examined {
  kLeft,        // left by a holder that ended, and this program's to remove
  kHeld,        // by another holder, or maybe (it cannot be read)
  kForeign,     // not a lock file a holder made: a symbolic link, a folder, a FIFO, another
                // file's hard link, a file of other contents
  kNotAllowed,  // its folder cannot be reached
  kFailed,
  kAgain,  // it went, or another program is taking it over: look again
};

// The file standing as a lock file, looked at without writing it.
class LeftLockFile {
 public:
  LeftLockFile() = default;
  LeftLockFile(const LeftLockFile&) = delete;
  LeftLockFile& operator=(const LeftLockFile&) = delete;
  // Lets go of it: another program may take it over then.
  ~LeftLockFile() {
    if (fd_ >= 0) Sys().close(fd_);
  }

  // On kHeld, *holder (may be null) says who holds it as far as it tells. On kLeft, this
  // object keeps every other program from taking it over until it ends.
  Examined Examine(const std::string& path, LockHolder* holder) {
    if (holder) *holder = {};
    fd_ = Sys().open(path.c_str(), O_RDONLY | kOpenFlags, 0);
    if (fd_ < 0) {
      const int err = errno;
      struct stat named {};
      if (err == ELOOP && ::lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
        return Examined::kForeign;
      }
      if (err == ENOENT) return Examined::kAgain;
      if (err == EACCES) return Examined::kHeld;
      return IsNotAllowed(err) ? Examined::kNotAllowed : Examined::kFailed;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return Examined::kFailed;
    if (!S_ISREG(st.st_mode)) return Examined::kForeign;
    if (HeldType(fd_) != F_UNLCK) {
      if (holder) *holder = ReadHolder(fd_);
      return Examined::kHeld;
    }
    if (st.st_nlink == 0) return Examined::kAgain;
    if (st.st_nlink > 1 || !ReadsAsLockFile(fd_, st)) return Examined::kForeign;
    // Programs taking over one left file take turns: its flock (which record locks do not
    // see) goes to one; the others look again once that one has made its own.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      return errno == EWOULDBLOCK || errno == EINTR ? Examined::kAgain : Examined::kFailed;
    }
    if (HeldType(fd_) != F_UNLCK) {
      if (holder) *holder = ReadHolder(fd_);
      return Examined::kHeld;
    }
    return StillNames(fd_, path) ? Examined::kLeft : Examined::kAgain;
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::string LockHolder::Describe() const {
  std::string who = user;
  if (!host.empty()) who += (who.empty() ? "" : "@") + host;
  if (pid > 0) who += (who.empty() ? "pid " : ", pid ") + std::to_string(pid);
  return who;
}

std::string OwnerLockFile(const std::string& file) { return file + ".lock"; }

OwnerLock::OwnerLock(OwnerLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      lock_file_(std::move(other.lock_file_)),
      device_(other.device_),
      inode_(other.inode_) {}

OwnerLock& OwnerLock::operator=(OwnerLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::exchange(other.fd_, -1);
    lock_file_ = std::move(other.lock_file_);
    device_ = other.device_;
    inode_ = other.inode_;
  }
  return *this;
}

OwnerLock::~OwnerLock() { Release(); }

void OwnerLock::Release() noexcept {
  if (fd_ < 0) return;
  // Removed while still locked, so that nobody takes a lock file that is about to go.
  if (StillNames(fd_, lock_file_)) ::unlink(lock_file_.c_str());
  HeldHere().erase({device_, inode_});
  Sys().close(fd_);
  fd_ = -1;
  lock_file_.clear();
}

void OwnerLock::Moved(const std::string& file) {
  if (held()) lock_file_ = OwnerLockFile(file);
}

OwnerLock::Result OwnerLock::Acquire(const std::string& file, OwnerLock* out, LockHolder* holder) {
  const std::string path = OwnerLockFile(file);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kRetryPause);
    NewLockFile made;
    if (const Result r = made.Make(path); r != Result::kAcquired) {
      // A folder that takes no new files may still hold another's lock file: that says more.
      return HeldBy(path, holder) ? Result::kHeld : r;
    }
    Placing placed = made.Place(path);
    if (placed == Placing::kTaken) {
      LeftLockFile left;
      switch (left.Examine(path, holder)) {
        case Examined::kLeft:
          // Only this program can remove it now; a name made anew meanwhile is kept.
          if (Sys().unlinkat(AT_FDCWD, path.c_str(), 0) != 0 && errno != ENOENT) {
            return IsNotAllowed(errno) ? Result::kNotAllowed : Result::kFailed;
          }
          placed = made.Place(path);
          break;
        case Examined::kHeld:
          return Result::kHeld;
        case Examined::kForeign:
          return Result::kForeign;
        case Examined::kNotAllowed:
          return Result::kNotAllowed;
        case Examined::kFailed:
          return Result::kFailed;
        case Examined::kAgain:
          continue;
      }
    }
    switch (placed) {
      case Placing::kPlaced:
        break;
      case Placing::kTaken:  // made anew by another meanwhile: the next try finds it held
      case Placing::kGone:
        continue;
      case Placing::kNotAllowed:
        return Result::kNotAllowed;
      case Placing::kFailed:
        return Result::kFailed;
    }
    const int fd = made.Take();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !StillNames(fd, path)) {
      Sys().close(fd);  // removed at once by a program that asks for no lock
      continue;
    }
    OwnerLock taken;
    taken.fd_ = fd;
    taken.lock_file_ = path;
    taken.device_ = st.st_dev;
    taken.inode_ = st.st_ino;
    HeldHere().insert({st.st_dev, st.st_ino});
    // Left by a program that ended while it made its lock file: nobody makes one now.
    RemoveLeftTemporaries(path);
    *out = std::move(taken);
    return Result::kAcquired;
  }
  // Holders keep making and removing it: as good as held.
  return Result::kHeld;
}

OwnerState OwnerLock::Probe(const std::string& file, LockHolder* holder) {
  const std::string path = OwnerLockFile(file);
  const int fd = Sys().open(path.c_str(), O_RDONLY | kOpenFlags, 0);
  // A lock file that cannot be read may be held: only a missing one is free for sure.
  if (fd < 0)
    return errno == ENOENT || errno == ENOTDIR ? OwnerState::kFree : OwnerState::kHeldElsewhere;
  OwnerState state = OwnerState::kFree;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && HeldType(fd) != F_UNLCK) {
    if (HeldHere().contains({st.st_dev, st.st_ino})) {
      state = OwnerState::kHeldHere;
    } else {
      state = OwnerState::kHeldElsewhere;
      if (holder) *holder = ReadHolder(fd);
    }
  }
  Sys().close(fd);
  return state;
}

}  // namespace fs
