// The system calls through which the fs layer opens, reads, writes, syncs, renames and closes
// files (renameat2: a rename that may refuse to replace) and
// removes entries (unlinkat): one table, so that a test can make any one of them fail (see
// testing/fs/failing_calls.h). The layer only calls through it; only the test seam changes it.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace fs::detail {

struct SystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*mkostemp)(char* name_template, int flags);
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* bytes, std::size_t size);
  int (*fsync)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*renameat2)(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
  int (*unlinkat)(int dir, const char* name, int flags);
  int (*close)(int fd);
};

// The calls of the C library.
const SystemCalls& RealSystemCalls();

// The table in use: the real calls unless a test replaced some.
SystemCalls& Sys();

}  // namespace fs::detail
