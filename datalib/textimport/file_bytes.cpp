#include "textimport/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tessaronlib {

FileReadError ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* out) {
  out->clear();
  if (path.empty() || path.find('\0') != std::string::npos) return FileReadError::kCannotOpen;
  // Non-blocking, so that a FIFO without a writer is refused below instead of waiting here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return FileReadError::kCannotOpen;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return FileReadError::kCannotOpen;
  }
  if (static_cast<std::size_t>(st.st_size) > max_bytes) {
    ::close(fd);
    return FileReadError::kCannotRead;
  }
  // One byte more than the size, so that a file that grew is noticed.
  std::size_t filled = 0;
  out->resize(static_cast<std::size_t>(st.st_size) + 1);
  FileReadError result = FileReadError::kNone;
  for (;;) {
    if (filled == out->size()) {
      if (out->size() > max_bytes) {
        result = FileReadError::kCannotRead;
        break;
      }
      out->resize(out->size() + out->size() / 2 + 4096);
    }
    const ssize_t n = ::read(fd, out->data() + filled, out->size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = FileReadError::kCannotRead;
      break;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (result != FileReadError::kNone || filled > max_bytes) {
    out->clear();
    return FileReadError::kCannotRead;
  }
  out->resize(filled);
  return result;
}

}  // namespace tessaronlib
