// A file's owner lock (fs/owner_lock.h) held by another process, as another program holding
// a rating open holds it: a child process takes the lock and waits until the object ends.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "fs/owner_lock.h"

namespace testenv {

class HeldElsewhere {
 public:
  // Returns once the child holds the lock of `file`, or failed to (held() then says so).
  explicit HeldElsewhere(const std::string& file) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      fs::OwnerLock lock;
      const char taken =
          fs::OwnerLock::Acquire(file, &lock, nullptr) == fs::OwnerLock::Result::kAcquired ? 'y'
                                                                                           : 'n';
      [[maybe_unused]] const ssize_t n = ::write(ready[1], &taken, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char taken = 'n';
    held_ = pid_ > 0 && ::read(ready[0], &taken, 1) == 1 && taken == 'y';
    ::close(ready[0]);
  }
  // Ends the child as a crash would: the kernel lets its lock go.
  ~HeldElsewhere() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  HeldElsewhere(const HeldElsewhere&) = delete;
  HeldElsewhere& operator=(const HeldElsewhere&) = delete;

  bool held() const { return held_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

}  // namespace testenv
