/*
 * Opens a path as a read-only descriptor and keeps it only after fstat shows a regular file. Moves
 * hand the descriptor over and leave -1 behind, so only one object closes it. Read retries reads
 * that signals interrupt.
 */
#include "session/readers/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tessaron {

std::optional<RegularFile> RegularFile::Open(const std::string& path) {
  // An embedded NUL would end the path early at c_str(), so a different file than the one named
  // would be opened.
  if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
  // Non-blocking, so that opening a FIFO without a writer does not wait; whatever is not a
  // regular file is then refused before the first read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Blocking mode is restored before the descriptor is handed out; if that fails, the file is
  // closed and refused.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return RegularFile(fd, static_cast<std::int64_t>(st.st_size));
}

RegularFile::RegularFile(RegularFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(other.size_) {}

RegularFile& RegularFile::operator=(RegularFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
  }
  return *this;
}

RegularFile::~RegularFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t RegularFile::Read(void* buffer, std::size_t count) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, count);
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

}  // namespace tessaron
