// What a replacing write (fs/replacing_write.h) ended midway leaves behind, as when the
// program saving a file is killed: a child process starts replacing the file and is killed
// before it commits.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "fs/replacing_write.h"

namespace testenv {

// Starts replacing `target` in a child process, writes `bytes` bytes and kills the child;
// answers the path of the temporary file it left, "" when it left none.
inline std::string LeftByKilledWrite(const std::string& target, std::size_t bytes = 1 << 20) {
  namespace stdfs = std::filesystem;
  const stdfs::path folder = stdfs::path(target).parent_path();
  std::set<stdfs::path> before;
  for (const auto& e : stdfs::directory_iterator(folder)) before.insert(e.path());
  int ready[2];
  if (::pipe(ready) != 0) return "";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    fs::ReplacingFile file;
    const char written = file.Open(target).ok() && file.Write(std::string(bytes, 'x')).ok();
    [[maybe_unused]] const ssize_t n = ::write(ready[1], &written, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char written = 0;
  const bool started = pid > 0 && ::read(ready[0], &written, 1) == 1 && written;
  ::close(ready[0]);
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
  if (!started) return "";
  for (const auto& e : stdfs::directory_iterator(folder)) {
    if (!before.contains(e.path())) return e.path().string();
  }
  return "";
}

}  // namespace testenv
