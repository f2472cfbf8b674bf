#include "fs/replacing_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fs/folders.h"
#include "system_calls.h"
#include "temporary_files.h"

namespace fs {
namespace {

using detail::MakeTemporary;
using detail::Sys;

constexpr int kMaxLinks = 40;  // as the kernel follows at most

// The file that `path` names once symbolic links are followed to the end of the chain; the
// last one may name a file that does not exist yet. False for a loop.
bool ResolveLinks(const std::string& path, std::string* out) {
  std::string p = path;
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *out = std::move(p);
      return true;
    }
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) {
      *out = std::move(p);  // changed meanwhile; replacing the link itself is the safe answer
      return true;
    }
    link.resize(static_cast<std::size_t>(n));
    if (link.front() != '/' && p.find('/') != std::string::npos) link = FolderOf(p) + "/" + link;
    p = std::move(link);
  }
  return false;
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Makes the rename durable. A folder that cannot be opened (no read permission) is left as
// it is, and so is one whose file system cannot sync folders (EINVAL).
bool SyncFolder(const std::string& folder) {
  const int fd = Sys().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return true;
  const bool synced = Sys().fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  Sys().close(fd);
  return synced;
}

ssize_t StreamWrite(void* cookie, const char* bytes, std::size_t size) {
  // The stream counts what a write function answers; 0 marks an error.
  return static_cast<ReplacingFile*>(cookie)->Write({bytes, size}).ok() ? static_cast<ssize_t>(size)
                                                                        : 0;
}

int StreamSeek(void* cookie, off64_t* offset, int whence) {
  const off64_t at = ::lseek64(static_cast<ReplacingFile*>(cookie)->fd(), *offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int StreamClose(void*) { return 0; }  // the descriptor stays with the ReplacingFile

}  // namespace

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
  if (stream_) {
    if (failed_.ok()) failed_ = {WriteError::kWriteFailed, ECANCELED};  // nothing more is written
    std::fclose(stream_);
    stream_ = nullptr;
  }
  if (fd_ >= 0) Sys().close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}

WriteResult ReplacingFile::Fail(WriteError error, int sys_error) {
  if (failed_.ok()) failed_ = {error, sys_error};
  Abandon();
  return failed_;
}

WriteResult ReplacingFile::Open(const std::string& target) {
  Abandon();
  failed_ = {};
  existed_ = false;
  if (!ResolveLinks(target, &target_)) return Fail(WriteError::kNotReplaceable, ELOOP);
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    // What could not be opened for writing in place is not replaced either.
    if (!S_ISREG(st.st_mode))
      return Fail(WriteError::kNotReplaceable, S_ISDIR(st.st_mode) ? EISDIR : 0);
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0)
      return Fail(WriteError::kNotReplaceable, errno);
    existed_ = true;
    mode_ = st.st_mode & 07777;
    uid_ = st.st_uid;
    gid_ = st.st_gid;
  } else if (errno != ENOENT) {
    return Fail(WriteError::kCannotCreate, errno);
  }
  std::string temp;
  const int fd = MakeTemporary(target_, &temp);
  if (fd < 0) return Fail(WriteError::kCannotCreate, errno);
  fd_ = fd;
  temp_ = std::move(temp);
  return {};
}

WriteResult ReplacingFile::Write(std::string_view bytes) {
  if (!failed_.ok()) return failed_;
  if (fd_ < 0) return failed_ = {WriteError::kWriteFailed, EBADF};
  while (!bytes.empty()) {
    const ssize_t n = Sys().write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Kept, not acted on: this may run inside the stream's flush. Commit or the destructor
      // removes the file.
      failed_ = {WriteError::kWriteFailed, n < 0 ? errno : EIO};
      return failed_;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

std::FILE* ReplacingFile::Stream() {
  if (stream_ || fd_ < 0 || !failed_.ok()) return stream_;
  stream_ = ::fopencookie(this, "w", {nullptr, &StreamWrite, &StreamSeek, &StreamClose});
  if (!stream_) return nullptr;
  stream_buffer_.resize(1 << 20);  // few, large writes
  std::setvbuf(stream_, stream_buffer_.data(), _IOFBF, stream_buffer_.size());
  return stream_;
}

WriteResult ReplacingFile::Commit() {
  if (!failed_.ok()) return Fail(failed_.error, failed_.sys_error);
  if (fd_ < 0) return Fail(WriteError::kWriteFailed, EBADF);
  if (stream_) {
    const bool flushed = std::fflush(stream_) == 0 && !std::ferror(stream_);
    std::fclose(stream_);
    stream_ = nullptr;
    if (!failed_.ok()) return Fail(failed_.error, failed_.sys_error);
    if (!flushed) return Fail(WriteError::kWriteFailed, EIO);
  }
  if (existed_ && (uid_ != ::geteuid() || gid_ != ::getegid())) {
    // Only a privileged process may give a file away; a member of the group may keep it.
    if (::fchown(fd_, uid_, gid_) != 0) ::fchown(fd_, static_cast<uid_t>(-1), gid_);
  }
  if (::fchmod(fd_, existed_ ? mode_ : NewFileMode()) != 0)
    return Fail(WriteError::kWriteFailed, errno);
  // The new file reaches the disk before it replaces the old one, so that a crash leaves one
  // of the two whole.
  if (Sys().fsync(fd_) != 0) return Fail(WriteError::kWriteFailed, errno);
  const int fd = fd_;
  fd_ = -1;
  if (Sys().close(fd) != 0) return Fail(WriteError::kWriteFailed, errno);
  if (Sys().rename(temp_.c_str(), target_.c_str()) != 0)
    return Fail(WriteError::kRenameFailed, errno);
  temp_.clear();
  WriteResult done;
  done.folder_synced = SyncFolder(FolderOf(target_));
  return done;
}

WriteResult WriteFileReplacing(const std::string& target, std::string_view bytes) {
  ReplacingFile file;
  WriteResult r = file.Open(target);
  if (r.ok()) r = file.Write(bytes);
  if (r.ok()) r = file.Commit();
  return r;
}

WriteResult CheckReplaceable(const std::string& target) {
  ReplacingFile file;
  return file.Open(target);  // the temporary file goes with `file`
}

int RemoveLeftTemporaries(const std::string& target) {
  std::string file;
  if (!ResolveLinks(target, &file)) return 0;
  const auto slash = file.find_last_of('/');
  const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
  DIR* folder = ::opendir(FolderOf(file).c_str());
  if (!folder) return 0;
  const int dir = ::dirfd(folder);
  int removed = 0;
  while (const dirent* entry = ::readdir(folder)) {
    if (!detail::IsTemporaryOf(entry->d_name, name)) continue;
    // Opened without following a link or waiting on a FIFO; only a regular file of one link
    // that no maker holds marked goes, and only while the name still names it.
    const int fd =
        ::openat(dir, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat open {
    }, named{};
    if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_nlink == 1 &&
        ::flock(fd, LOCK_SH | LOCK_NB) == 0 &&
        ::fstatat(dir, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == open.st_dev && named.st_ino == open.st_ino &&
        ::unlinkat(dir, entry->d_name, 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(folder);
  return removed;
}

}  // namespace fs
