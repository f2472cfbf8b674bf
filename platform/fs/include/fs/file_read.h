// Reading whole files: into memory with a size bound, or mapped for large inputs. Only regular
// files are read: a folder, FIFO, device or socket is refused at once, and opening never
// blocks. The size bound is checked before anything is read, so an oversized file is refused
// in the time of one stat.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fs {

enum class ReadError {
  kNone,
  kCannotOpen,  // missing, not permitted, or not a regular file
  kTooLarge,    // more bytes than the bound allows
  kReadFailed,  // a read failed part way
};

struct ReadResult {
  ReadError error = ReadError::kNone;
  // errno of the failing call (ENOENT for a missing file); 0 for a file that is not regular
  // or too large.
  int sys_error = 0;
  bool ok() const { return error == ReadError::kNone; }
};

// Reads the whole regular file at `path` into *out. kTooLarge when it holds more than
// `max_bytes`: known from its size before reading, or found while reading a file that grows.
// On any failure *out is empty.
ReadResult ReadFile(const std::string& path, std::size_t max_bytes, std::string* out);

// A whole regular file mapped read-only, for inputs too large to copy. The pages are read as
// they are touched. A program that truncates the file while it is mapped makes access to the
// lost pages fault (SIGBUS), so files that others may be rewriting in place are better read
// with ReadFile.
class MappedFile {
 public:
  MappedFile() = default;
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  // Maps the file at `path` (any earlier mapping is dropped first), with the answers of
  // ReadFile; an empty file maps to size 0. The file need not stay open.
  ReadResult Open(const std::string& path, std::size_t max_bytes);
  // Maps the file open as `fd` (which stays the caller's), with the same answers.
  ReadResult Map(int fd, std::size_t max_bytes);

  const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(data_); }
  std::size_t size() const { return size_; }
  std::string_view text() const { return {static_cast<const char*>(data_), size_}; }

 private:
  void Unmap();

  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// A regular file open for reading in pieces, for readers whose memory must not grow with the
// file. Opening refuses what ReadFile refuses (there is no size bound) and never blocks.
class ReadableFile {
 public:
  ReadableFile() = default;
  ReadableFile(ReadableFile&& other) noexcept;
  ReadableFile& operator=(ReadableFile&& other) noexcept;
  ReadableFile(const ReadableFile&) = delete;
  ReadableFile& operator=(const ReadableFile&) = delete;
  ~ReadableFile();

  // Opens the regular file at `path` (closing any earlier one first).
  ReadResult Open(const std::string& path);
  // The file's size in bytes when it was opened.
  std::int64_t size() const { return size_; }
  // Reads up to `count` bytes at the current position: the number read, 0 at the end of the
  // file (or when nothing is open), -1 when the read fails.
  std::int64_t Read(void* buffer, std::size_t count);

 private:
  void Close();

  int fd_ = -1;
  std::int64_t size_ = 0;
};

}  // namespace fs
