#include "temporary_files.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>

#include <cerrno>

#include "system_calls.h"

namespace fs::detail {
namespace {

constexpr std::size_t kUniqueChars = 6;  // the X of a mkostemp template

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string TemporaryTemplate(const std::string& target) {
  const auto slash = target.find_last_of('/');
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string folder =
      slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  if (name.size() + 2 + kUniqueChars > NAME_MAX) return folder + ".replacing-XXXXXX";
  return folder + "." + name + ".XXXXXX";
}

int MakeTemporary(const std::string& target, std::string* path) {
  std::string temp = TemporaryTemplate(target);
  const int fd = Sys().mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  // Nobody else knows the new name yet, so the lock is free. Where the file system keeps no
  // flock locks, no remover can take one either, and so none removes the file as left.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EINTR) {
  }
  *path = std::move(temp);
  return fd;
}

bool IsTemporaryOf(std::string_view entry, std::string_view name) {
  if (entry.size() != name.size() + 2 + kUniqueChars || entry.front() != '.' ||
      entry.substr(1, name.size()) != name || entry[name.size() + 1] != '.') {
    return false;
  }
  for (const char c : entry.substr(name.size() + 2)) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return true;
}

}  // namespace fs::detail
