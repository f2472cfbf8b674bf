#include "fs/owner_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "system_calls.h"

namespace fs {
namespace {

using detail::Sys;

constexpr int kOpenFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
// A lock file says who holds it in far less; more is not read.
constexpr std::size_t kMaxHolderBytes = 4096;
// Tries before giving up on a lock file that holders keep removing and making anew.
constexpr int kAttempts = 8;

// The lock files this process holds, by device and inode.
std::set<std::pair<dev_t, ino_t>>& HeldHere() {
  static std::set<std::pair<dev_t, ino_t>> held;
  return held;
}

flock WholeFile(short type) {
  flock lock{};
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
  flock lock = WholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return F_UNLCK;
  return lock.l_type;
}

bool IsNotAllowed(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ENOENT || err == ENOTDIR ||
         err == ELOOP || err == EISDIR;
}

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
    const int fd = Sys().open(path.c_str(), O_RDWR | O_CREAT | kOpenFlags, 0666);
    if (fd < 0) {
      const int err = errno;
      if (err != EACCES) return IsNotAllowed(err) ? Result::kNotAllowed : Result::kFailed;
      // Another user's lock file: held, or left behind and then replaced by a new one.
      if (holder) *holder = {};
      const OwnerState state = Probe(file, holder);
      if (state != OwnerState::kFree) return Result::kHeld;
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Result::kNotAllowed;
      continue;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      Sys().close(fd);
      return Result::kNotAllowed;
    }
    flock lock = WholeFile(F_WRLCK);
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
      const int err = errno;
      if (err == EAGAIN || err == EACCES) {
        if (holder) *holder = ReadHolder(fd);
        Sys().close(fd);
        return Result::kHeld;
      }
      Sys().close(fd);
      return Result::kFailed;
    }
    // A holder that let go removed the file between our open and our lock: take the new one.
    if (!StillNames(fd, path)) {
      Sys().close(fd);
      continue;
    }
    // Others read who holds it, whatever this process's umask.
    ::fchmod(fd, 0644);
    const std::string me = ThisHolder();
    if (::ftruncate(fd, 0) == 0) {
      [[maybe_unused]] const ssize_t written = ::pwrite(fd, me.data(), me.size(), 0);
    }
    OwnerLock taken;
    taken.fd_ = fd;
    taken.lock_file_ = path;
    taken.device_ = st.st_dev;
    taken.inode_ = st.st_ino;
    HeldHere().insert({st.st_dev, st.st_ino});
    *out = std::move(taken);
    return Result::kAcquired;
  }
  return Result::kFailed;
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
