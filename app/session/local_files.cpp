/*
 * Copies a source opened through fs::ReadableFile into a target that open creates exclusively, in
 * 64 KiB chunks, and removes the partial target when a read, write or close fails.
 */
#include "session/local_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "fs/file_read.h"
#include "fs/file_status.h"

namespace tessaron {
namespace {

// ::write may take fewer bytes than asked, so the loop advances past what was written and retries
// after EINTR instead of failing.
bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

CopyResult CopyToNewFile(const std::string& source, const std::string& target) {
  if (target.empty() || target.find('\0') != std::string::npos) return CopyResult::kFailed;
  fs::ReadableFile in;
  if (!in.Open(source).ok()) return CopyResult::kFailed;
  // With O_EXCL and O_NOFOLLOW an existing entry of that name, a link too, makes open fail with
  // EEXIST, reported as kTargetExists.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return errno == EEXIST ? CopyResult::kTargetExists : CopyResult::kFailed;
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    const std::int64_t n = in.Read(buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0 || !WriteAll(fd, buffer.data(), static_cast<std::size_t>(n))) {
      ok = false;
      break;
    }
  }
  // close can report a write error that surfaced late, so its failure also discards the copy.
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    fs::RemoveRegularFile(target);
    return CopyResult::kFailed;
  }
  return CopyResult::kCopied;
}

}  // namespace tessaron
