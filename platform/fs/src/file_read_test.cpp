/*
 * Tests the three readers on whole files with binary content, on paths each of them must refuse
 * before reading, and on an injected read failure.
 */
#include "fs/file_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "fs/failing_calls.h"
#include "testing/test_env.h"

namespace {

// A file of `size` bytes that takes no disk space: nothing is ever written to it.
std::string SparseFile(const std::string& name, off_t size) {
  // truncate extends the empty file with a hole, so stat reports the full size with no data on
  // disk.
  const std::string path = testenv::WriteFile(name, "");
  EXPECT_EQ(::truncate(path.c_str(), size), 0);
  return path;
}

// Paths of every kind a reader must refuse at once, with the answer each gets.
struct Refusal {
  const char* what;
  std::string path;
  std::size_t max_bytes;
  fs::ReadError error;
  int sys_error;
};

std::vector<Refusal> Refusals() {
  const std::string fifo = testenv::Root() + "/fifo";
  ::unlink(fifo.c_str());
  // A FIFO with no writer would block a reader, so it must be refused from its status alone.
  EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(testenv::Root() + "/folder");
  // Only the missing path carries an errno; the others are refused by the type or size check, with
  // sys_error 0.
  return {
      {"missing", testenv::Root() + "/missing", 100, fs::ReadError::kCannotOpen, ENOENT},
      {"folder", testenv::Root() + "/folder", 100, fs::ReadError::kCannotOpen, 0},
      {"FIFO without a writer", fifo, 100, fs::ReadError::kCannotOpen, 0},
      {"device", "/dev/zero", 100, fs::ReadError::kCannotOpen, 0},
      {"3 GiB", SparseFile("huge", off_t{3} << 30), 256u << 20, fs::ReadError::kTooLarge, 0},
      {"one byte over", SparseFile("over", 101), 100, fs::ReadError::kTooLarge, 0},
  };
}

TEST(FileRead, ReadsWholeFilesUpToTheBound) {
  // An embedded NUL and 200000 bytes, read with a bound equal to the exact size: no slack beyond
  // it.
  const std::string bytes = std::string("text\0with a NUL\n", 16) + std::string(200000, 'x');
  const std::string path = testenv::WriteFile("whole", bytes);
  // Starting with "stale" shows that ReadFile replaces rather than appends.
  std::string out = "stale";
  EXPECT_TRUE(fs::ReadFile(path, bytes.size(), &out).ok());
  EXPECT_EQ(out, bytes);
  EXPECT_TRUE(fs::ReadFile(testenv::WriteFile("empty", ""), 0, &out).ok());
  EXPECT_EQ(out, "");

  fs::MappedFile mapped;
  ASSERT_TRUE(mapped.Open(path, bytes.size()).ok());
  EXPECT_EQ(mapped.text(), bytes);
  fs::MappedFile moved = std::move(mapped);
  // The moved-from mapping is left empty.
  EXPECT_EQ(mapped.size(), 0u);
  EXPECT_EQ(moved.text(), bytes);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  // Map leaves the caller's descriptor open, so the test closes it.
  EXPECT_TRUE(moved.Map(fd, bytes.size()).ok());
  ::close(fd);
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(moved.data()), moved.size()), bytes);
  // Opening an empty file after a mapping unmaps the old one and leaves size 0.
  EXPECT_TRUE(moved.Open(testenv::Root() + "/empty", 0).ok());
  EXPECT_EQ(moved.size(), 0u);

  fs::ReadableFile pieces;
  ASSERT_TRUE(pieces.Open(path).ok());
  EXPECT_EQ(pieces.size(), static_cast<std::int64_t>(bytes.size()));
  std::string back;
  char block[1024];
  // Reads 1024-byte blocks until Read returns 0 at end of file.
  for (std::int64_t n; (n = pieces.Read(block, sizeof block)) > 0;) back.append(block, n);
  EXPECT_EQ(back, bytes);
}

TEST(FileRead, RefusesWhatIsNoRegularFileOrTooLargeAtOnce) {
  for (const Refusal& r : Refusals()) {
    SCOPED_TRACE(r.what);
    std::string out = "stale";
    const fs::ReadResult read = fs::ReadFile(r.path, r.max_bytes, &out);
    EXPECT_EQ(read.error, r.error);
    EXPECT_EQ(read.sys_error, r.sys_error);
    EXPECT_EQ(out, "");
    fs::MappedFile mapped;
    const fs::ReadResult map = mapped.Open(r.path, r.max_bytes);
    EXPECT_EQ(map.error, r.error);
    EXPECT_EQ(mapped.size(), 0u);
    // ReadableFile opens with no bound, so oversized files are not refused there.
    if (r.error == fs::ReadError::kTooLarge) continue;  // pieces have no bound
    fs::ReadableFile pieces;
    EXPECT_EQ(pieces.Open(r.path).error, r.error);
    char byte;
    // A refused ReadableFile stays closed and reads as end of file.
    EXPECT_EQ(pieces.Read(&byte, 1), 0);
  }
}

TEST(FileRead, AFailingReadIsReported) {
  const std::string path = testenv::WriteFile("some-bytes", "some bytes");
  std::string out;
  fs::testing::FailingCalls calls(2);  // the open succeeds, the first read fails
  const fs::ReadResult r = fs::ReadFile(path, 100, &out);
  EXPECT_EQ(r.error, fs::ReadError::kReadFailed);
  // The injected failure's errno reaches the caller unchanged.
  EXPECT_EQ(r.sys_error, EIO);
  EXPECT_EQ(out, "");
  // The close still happens after the failed read, and no second read is tried because EIO is not
  // EINTR.
  EXPECT_EQ(calls.log(), (std::vector<std::string>{"open", "read (fails)", "close"}));
}

}  // namespace
