/*
 * Reads whole regular files into a string, maps them read-only, or opens them for piecewise reads,
 * and refuses anything that is not a regular file. ReadFile, MappedFile::Open and
 * ReadableFile::Open all start in OpenRegular. It checks the path's stat before opening and the
 * descriptor's fstat after, and the first two also enforce a byte bound. ReadAll then reads until
 * end of file, noticing a file that grew past its stat size. MappedFile and ReadableFile each own
 * a mapping or descriptor that moves with the object and is released on destruction or on the next
 * Open. Results pair an error kind with the errno that caused it.
 */
#include "fs/file_read.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <utility>

#include "system_calls.h"

namespace fs {
namespace {

using detail::Sys;

// Checks what `st` describes against the bound.
ReadResult Check(const struct stat& st, std::size_t max_bytes) {
  // Folders, FIFOs, devices and the like answer kCannotOpen with sys_error 0, unlike a failed
  // call, which carries errno.
  if (!S_ISREG(st.st_mode)) return {ReadError::kCannotOpen, 0};
  // The comparison is done in uintmax_t, so a 3 GiB size against a 256 MiB bound is compared
  // without truncation; a size of 101 with a bound of 100 is kTooLarge.
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return {ReadError::kTooLarge, 0};
  return {};
}

// Opens a regular file for reading without ever blocking: a path that is no regular file is
// refused from its stat before it is opened (no device sees an open), and the opened file is
// checked again, since the path may have changed in between.
ReadResult OpenRegular(const std::string& path, std::size_t max_bytes, int* fd, struct stat* st) {
  *fd = -1;
  // stat follows links, so a link to a regular file is accepted.
  if (::stat(path.c_str(), st) != 0) return {ReadError::kCannotOpen, errno};
  if (ReadResult r = Check(*st, max_bytes); !r.ok()) return r;
  // O_NONBLOCK keeps the open from waiting if a FIFO took the path after the stat, and O_NOCTTY
  // keeps a terminal from becoming the controlling one.
  const int f = Sys().open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0);
  if (f < 0) return {ReadError::kCannotOpen, errno};
  ReadResult r;
  // The fstat overwrites *st, so callers size their reads from the file actually opened, not from
  // the earlier stat.
  if (::fstat(f, st) != 0) {
    r = {ReadError::kCannotOpen, errno};
  } else {
    r = Check(*st, max_bytes);
  }
  // On any refusal here the descriptor is closed and *fd stays -1.
  if (!r.ok()) {
    Sys().close(f);
    return r;
  }
  *fd = f;
  return r;
}

ReadResult ReadAll(int fd, std::size_t expected, std::size_t max_bytes, std::string* out) {
  // Capping at max - 1 keeps max_bytes + 1 below from wrapping to zero.
  max_bytes = std::min(max_bytes, std::numeric_limits<std::size_t>::max() - 1);
  // One byte more than expected, to see a file that grew.
  out->resize(expected < max_bytes ? expected + 1 : max_bytes + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == out->size()) {
      // The buffer is full and holds max_bytes + 1 bytes, so the file is over the bound.
      if (got > max_bytes) return {ReadError::kTooLarge, 0};
      // The buffer roughly doubles (plus 64 KiB) but never beyond max_bytes + 1. With got 11 and
      // bound 100 it grows by min(90, 65547) = 90, to 101.
      out->resize(got + std::min(max_bytes + 1 - got, got + 65536));
    }
    const ssize_t n = Sys().read(fd, out->data() + got, out->size() - got);
    if (n < 0) {
      // An interrupted read is simply retried.
      if (errno == EINTR) continue;
      return {ReadError::kReadFailed, errno};
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > max_bytes) return {ReadError::kTooLarge, 0};
  out->resize(got);
  return {};
}

}  // namespace

ReadResult ReadFile(const std::string& path, std::size_t max_bytes, std::string* out) {
  // Cleared first, so an early refusal still leaves *out empty.
  out->clear();
  int fd = -1;
  struct stat st {};
  ReadResult r = OpenRegular(path, max_bytes, &fd, &st);
  if (!r.ok()) return r;
  r = ReadAll(fd, static_cast<std::size_t>(st.st_size), max_bytes, out);
  // The descriptor is closed whether or not the read worked. A close error is reported only when
  // the read itself succeeded, so a read's errno is never overwritten.
  const bool closed = Sys().close(fd) == 0;
  if (r.ok() && !closed) r = {ReadError::kReadFailed, errno};
  if (!r.ok()) {
    out->clear();
    out->shrink_to_fit();
  }
  return r;
}

// The moved-from object is left empty (null data, size 0), so its destructor unmaps nothing.
MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    // This object's own mapping is released before it takes over the other's.
    Unmap();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() { Unmap(); }

void MappedFile::Unmap() {
  // Only size_ is tested: Map never maps an empty file, so size 0 always means there is nothing to
  // unmap.
  if (size_) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

ReadResult MappedFile::Open(const std::string& path, std::size_t max_bytes) {
  Unmap();
  int fd = -1;
  struct stat st {};
  ReadResult r = OpenRegular(path, max_bytes, &fd, &st);
  if (!r.ok()) return r;
  r = Map(fd, max_bytes);
  // The close result is ignored; the mapping stays valid after the descriptor is closed.
  Sys().close(fd);  // the mapping stays without the descriptor
  return r;
}

// Maps a descriptor the caller keeps and must close, checking it as OpenRegular checks an opened
// file.
ReadResult MappedFile::Map(int fd, std::size_t max_bytes) {
  Unmap();
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {ReadError::kCannotOpen, errno};
  if (ReadResult r = Check(st, max_bytes); !r.ok()) return r;
  // An empty file gives ok with null data and size 0, since a zero-length mmap fails.
  if (st.st_size == 0) return {};
  const auto size = static_cast<std::size_t>(st.st_size);
  // Read-only and private to this process.
  void* p = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (p == MAP_FAILED) return {ReadError::kReadFailed, errno};
  data_ = p;
  size_ = size;
  return {};
}

ReadableFile::ReadableFile(ReadableFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ReadableFile::~ReadableFile() { Close(); }

void ReadableFile::Close() {
  if (fd_ >= 0) Sys().close(fd_);
  fd_ = -1;
  size_ = 0;
}

ReadResult ReadableFile::Open(const std::string& path) {
  Close();
  int fd = -1;
  struct stat st {};
  // Passing the largest size_t means no bound, so any regular file opens.
  ReadResult r = OpenRegular(path, std::numeric_limits<std::size_t>::max(), &fd, &st);
  if (!r.ok()) return r;
  // Reads wait for the disk as usual; only the open had to be non-blocking.
  const int flags = ::fcntl(fd, F_GETFL);
  // Clearing O_NONBLOCK fails only with fcntl's errno. The descriptor is then closed and this
  // object stays closed.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    r = {ReadError::kCannotOpen, errno};
    Sys().close(fd);
    return r;
  }
  fd_ = fd;
  // The size seen at open time; later growth is not reflected.
  size_ = static_cast<std::int64_t>(st.st_size);
  return r;
}

std::int64_t ReadableFile::Read(void* buffer, std::size_t count) {
  // A closed object reads as end of file.
  if (fd_ < 0) return 0;
  for (;;) {
    const ssize_t n = Sys().read(fd_, buffer, count);
    // Returns 0 at end of file, a byte count, or -1 with errno set for any error other than EINTR.
    if (n >= 0) return n;
    if (errno != EINTR) return -1;
  }
}

}  // namespace fs
