// A regular file opened for reading. Opening never waits: a FIFO, a device or a folder is
// refused at once, before anything is read from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tessaron {

class RegularFile {
 public:
  // `path` opened for reading when it names a regular file (after symbolic links); nullopt
  // when it does not exist, cannot be read or is no regular file.
  static std::optional<RegularFile> Open(const std::string& path);

  RegularFile(RegularFile&& other) noexcept;
  RegularFile& operator=(RegularFile&& other) noexcept;
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile();

  // The file's size in bytes when it was opened.
  std::int64_t size() const { return size_; }
  // Reads up to `count` bytes at the current position: the number read, 0 at the end of
  // the file, -1 when the read fails.
  std::int64_t Read(void* buffer, std::size_t count);

 private:
  RegularFile(int fd, std::int64_t size) : fd_(fd), size_(size) {}

  int fd_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace tessaron
