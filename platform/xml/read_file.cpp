/*
 * Reads a regular file whole into a string, up to a size bound, through POSIX calls. It opens the
 * file without blocking, uses fstat to refuse anything that is not a regular file or is over the
 * bound, then reads in 64 KiB chunks and checks the bound again as data arrives. Every failure
 * goes through Fail, which empties *out and, when an error string is given, sets it to the path
 * and the reason. Success clears that string.
 */
#include "xml/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace xml {
namespace {

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  // A negative descriptor, left by a failed open, is never closed.
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copying is deleted, so each descriptor is closed exactly once.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool Fail(const std::string& path, const std::string& why, std::string* out, std::string* error) {
  out->clear();
  if (error) *error = path + ": " + why;
  return false;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* out,
                     std::string* error) {
  // Non-blocking open, so that a FIFO is refused below instead of waited on.
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) return Fail(path, std::strerror(errno), out, error);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return Fail(path, std::strerror(errno), out, error);
  if (!S_ISREG(st.st_mode)) return Fail(path, "not a regular file", out, error);
  if (static_cast<std::size_t>(st.st_size) > max_bytes) {
    return Fail(path, "larger than " + std::to_string(max_bytes) + " bytes", out, error);
  }
  out->clear();
  out->reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    // A read interrupted by a signal is retried. Any other error fails.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(path, std::strerror(errno), out, error);
    if (got == 0) break;
    // The file may have grown since fstat.
    if (out->size() + static_cast<std::size_t>(got) > max_bytes) {
      return Fail(path, "larger than " + std::to_string(max_bytes) + " bytes", out, error);
    }
    out->append(buffer, static_cast<std::size_t>(got));
  }
  if (error) error->clear();
  return true;
}

}  // namespace xml
