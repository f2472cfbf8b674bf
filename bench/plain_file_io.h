// The floor beside which the compound-file benchmarks are read: the same number of bytes
// written with fwrite from memory that is reused and read back with fread into memory that is
// reused. A durable write adds what a save adds for safety (a temporary file beside the
// target, fsync, rename, fsync of the folder), so that the cost of fsync is seen apart.
//
// Files go to $TMPDIR, else /tmp; TMPDIR=/dev/shm (RAM-backed) leaves the code's own cost.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace bench {

inline std::string BenchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

inline std::string BenchPath(const std::string& name) {
  return BenchFolder() + "/tessaron-bench-" + std::to_string(::getpid()) + "-" + name;
}

inline void PlainWrite(const std::string& path, const void* data, std::size_t size, bool durable) {
  const std::string target = durable ? path + ".tmp" : path;
  std::FILE* f = std::fopen(target.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fflush(f) != 0) std::abort();
  if (durable && ::fsync(::fileno(f)) != 0) std::abort();
  if (std::fclose(f) != 0) std::abort();
  if (!durable) return;
  if (std::rename(target.c_str(), path.c_str()) != 0) std::abort();
  const int folder = ::open(BenchFolder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

inline void PlainRead(const std::string& path, void* out, std::size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f || std::fread(out, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace bench
