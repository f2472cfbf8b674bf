/*
 * Tests each helper from a table of cases, printing the input on failure, then drives FileExists
 * against flock locks the test itself takes on a real file.
 */
#include "shell/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testing/test_env.h"

namespace tessaron {
namespace {

TEST(FileExists, OnlyARegularReadableFileNotHeldForWriting) {
  const std::string root = testenv::Root() + "/exists/";
  std::filesystem::create_directories(root + "folder.xml");
  const std::string file = testenv::WriteFile("exists/English.xml", "<root/>");
  testenv::WriteFile("exists/target.xml", "<root/>");
  // The link resolves to a regular file and is expected to count; the folder and the FIFO have
  // file-like names yet are expected not to.
  std::filesystem::create_symlink(root + "target.xml", root + "link.xml");
  ASSERT_EQ(::mkfifo((root + "fifo.xml").c_str(), 0600), 0);
  const struct {
    std::string path;
    bool exists;
  } cases[] = {
      {file, true},
      {root + "link.xml", true},
      {"", false},
      {root + "folder.xml", false},
      {root + "fifo.xml", false},
      {root + "missing.xml", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.path;

  // A reader's shared lock leaves it there; a writer's exclusive lock makes it missing.
  const int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_SH), 0);
  EXPECT_TRUE(FileExists(file));
  // The shared lock is converted to an exclusive one on the same descriptor, so the file goes from
  // present to missing without being reopened.
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_FALSE(FileExists(file));
  ::close(fd);
  // Closing the only descriptor releases its lock, so the file counts again.
  EXPECT_TRUE(FileExists(file));
}

TEST(CollapseSeparators, PairsBecomeOneAfterTheLeadingRun) {
  const struct {
    const char* path;
    const char* collapsed;
  } cases[] = {
      {"//server//share//file", "//server/share/file"},
      {"/home//user///data", "/home/user//data"},
      {"a////b", "a//b"},
      {"plain/path", "plain/path"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CollapseSeparators(c.path), c.collapsed) << c.path;
}

TEST(CompareFileNames, BytesDecideAsUnsignedValues) {
  // 'B' is 66 and 'a' is 97, so the upper-case name sorts first.
  EXPECT_EQ(CompareFileNames("B.txt", "a.txt"), -1);  // upper case first
  EXPECT_EQ(CompareFileNames("a.txt", "a.txt"), 0);
  // With an equal prefix, the longer name sorts after.
  EXPECT_EQ(CompareFileNames("a.txt", "a"), 1);
  EXPECT_EQ(CompareFileNames("\xC3\xA9", "z"), 1);  // a byte above 127 sorts after ASCII
}

}  // namespace
}  // namespace tessaron
