/*
 * Opens a path with xdg-open, started directly with posix_spawnp and never through a shell. It
 * polls the child until it ends or a deadline passes. A clean exit answers true, and any other
 * exit, a signal or a spawn failure answers false. A child still running at the deadline counts as
 * started. Its pid is kept in a process-wide list and reaped without blocking at the start of the
 * next call.
 */
#include "ui/launcher.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <vector>

// The child gets this process's environment, so posix_spawnp searches the same PATH.
extern char** environ;

namespace ui {
namespace {

// Children that were still running when their caller stopped waiting.
std::vector<pid_t>& Running() {
  static std::vector<pid_t> running;
  return running;
}

void ReapFinished() {
  auto& running = Running();
  std::erase_if(running, [](pid_t pid) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    // A pid that has ended, or can no longer be waited for, leaves the list. A pid that is still
    // running (r == 0) stays for a later call.
    return r == pid || (r < 0 && errno != EINTR);
  });
}

// Spawns the program with stdin and stdout on /dev/null; -1 when it cannot be started.
pid_t Spawn(const std::string& argument) {
  const char* argv[] = {"xdg-open", argument.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error =
      posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

}  // namespace

bool OpenWithXdgOpen(const std::string& path, std::chrono::milliseconds wait) {
  ReapFinished();
  // A path starting with '-' would read as an option, so "--help" is passed as "./--help".
  const std::string argument = !path.empty() && path.front() == '-' ? "./" + path : path;
  const pid_t pid = Spawn(argument);
  if (pid < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (r < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      // Kept so it can be reaped later instead of staying a zombie.
      Running().push_back(pid);
      return true;
    }
    // Polls every 5 ms (5,000,000 ns) until the deadline.
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace ui
