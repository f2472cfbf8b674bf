// The test seam of the fs layer: makes one of its system calls fail, and checks what a
// replacing write leaves behind when each of its calls fails in turn.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace fs::testing {

// While it lives, every call the fs layer makes through its system-call table is counted and
// logged ("open", "open folder", "mkostemp", "read", "write", "fsync", "fsync folder",
// "rename", "renameat2", "unlinkat",
// "close"), and the n-th one (counted from 1) fails with EIO without taking effect;
// a failing close still releases its descriptor, as on Linux. n = 0 fails none. Destroying it
// puts the real calls back. At most one lives at a time.
class FailingCalls {
 public:
  explicit FailingCalls(int n);
  // Fails every call logged as `call` ("write", say) with `error` instead.
  FailingCalls(const std::string& call, int error);
  ~FailingCalls();
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

  int count() const;
  const std::vector<std::string>& log() const;
};

// Runs `save` over `path` (set to hold `old_bytes` before each run) once with every call
// succeeding, then once for each call of that run failing in turn; `save` answers whether it
// reported success. Expects the unfailing run to succeed, change the file and sync the folder
// after the rename; and every run to leave the old bytes whole when it reported failure, the
// bytes of the unfailing run when it reported success, and no other new entry in the folder.
void ExpectEachFailingCallLeavesOneWholeFile(const std::string& path, const std::string& old_bytes,
                                             const std::function<bool()>& save);

}  // namespace fs::testing
