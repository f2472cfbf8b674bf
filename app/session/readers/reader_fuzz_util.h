// Helpers shared by the readers' fuzz targets: the Base classes served from the process,
// the input written to a file for the reader to open, and a sink that checks progress.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/base_classes.h"
#include "com/runtime.h"
#include "session/progress_sink.h"

namespace tessaron::fuzzing {

// Writes `data` to an in-memory file (made once, with COM and the Base classes) and answers
// a path that opens it.
inline const std::string& InputFile(const std::uint8_t* data, std::size_t size) {
  static const int fd = [] {
    CoInitialize();
    RegisterClassObjects(base::BaseClasses());
    const int fd = ::memfd_create("reader-fuzz-input", MFD_CLOEXEC);
    if (fd < 0) std::abort();
    return fd;
  }();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  return path;
}

// Aborts on progress outside 0 to 100 or going back.
struct CheckingSink : IProgressSink {
  void SetProgress(int value, int max) noexcept override {
    if (max != 100 || value < 0 || value > max || value < last) std::abort();
    last = value;
  }
  int last = 0;
};

}  // namespace tessaron::fuzzing
