/*
 * Writes beside the target and renames over it: Create opens an exclusive temporary file, Write
 * appends, Commit flushes, closes and renames. Abandon is the single cleanup path, taken on
 * failures, on a repeated Create and on destruction.
 */
#include "flowdata/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace tessaronlib {
namespace {

// Tries names "<target>.tmp<pid>-<n>" until one is free.
int CreateUnique(const std::string& target, std::string* temp) {
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    *temp = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    const int fd = open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL turns an existing name into EEXIST, the only error that tries the next number; any
    // other error, or 100 taken names, gives -1.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

ReplacingFile::~ReplacingFile() { Abandon(); }

void ReplacingFile::Abandon() {
  if (fd_ >= 0) {
    close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    unlink(temp_.c_str());
    temp_.clear();
  }
}

bool ReplacingFile::Create(const std::string& target) {
  Abandon();
  // What could not be opened for writing in place is not replaced either: a folder, a
  // device, a file without write permission.
  struct stat st;
  if (stat(target.c_str(), &st) == 0 &&
      (!S_ISREG(st.st_mode) || access(target.c_str(), W_OK) != 0)) {
    return false;
  }
  target_ = target;
  fd_ = CreateUnique(target, &temp_);
  // temp_ still holds the last name tried, possibly an existing file of another writer; clearing
  // it keeps Abandon from deleting that file.
  if (fd_ < 0) temp_.clear();
  return fd_ >= 0;
}

bool ReplacingFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    // EINTR retries the same bytes; a zero-byte write counts as failure so the loop cannot spin.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Abandon();
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReplacingFile::Commit() {
  if (fd_ < 0) return false;
  const bool flushed = fsync(fd_) == 0;
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  // On any failure the target is untouched, and Abandon only removes the temporary file, fd_ being
  // closed already.
  if (!flushed || !closed || rename(temp_.c_str(), target_.c_str()) != 0) {
    Abandon();
    return false;
  }
  temp_.clear();
  return true;
}

ReadResult ReadWholeFile(const std::string& path, std::string* bytes) {
  bytes->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ReadResult::kCannotOpen;
  struct stat st;
  // A folder or device that opened is reported as unopenable, as Create refuses such a target too.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return ReadResult::kCannotOpen;
  }
  char buffer[65536];
  ReadResult result = ReadResult::kRead;
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = ReadResult::kCannotRead;
      break;
    }
    if (n == 0) break;
    bytes->append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  return result;
}

}  // namespace tessaronlib
