// Reading an input file whole. Only regular files are read: opening never waits on a FIFO or
// a device, and a folder is refused.
#pragma once

#include <cstddef>
#include <string>

namespace tessaronlib {

enum class FileReadError {
  kNone,
  kCannotOpen,  // missing, not permitted, or not a regular file
  kCannotRead,  // a read failed, or the file holds more than the bound
};

// Reads the regular file at `path` into *out (empty on failure); more than `max_bytes` bytes
// is kCannotRead, known from the file's size before anything is read.
FileReadError ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* out);

}  // namespace tessaronlib
