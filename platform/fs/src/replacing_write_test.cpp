/*
 * Tests fs::ReplacingFile, which writes to a temporary file beside the target and renames it over
 * the target only on Commit. The helpers built on it are tested as well: WriteFileReplacing,
 * CheckReplaceable and RemoveLeftTemporaries. The fixture gives each test a folder named after it,
 * so Entries lists every file a write leaves, hidden ones included. Checks cover the mode and
 * identity of the result, symbolic links, refused targets, streamed writes with seeks, abandoned
 * writes, and leftovers cleaned after killed writes. Failure is injected through fs::testing's
 * failing-call helpers.
 */
#include "fs/replacing_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "fs/failing_calls.h"
#include "fs/file_identity.h"
#include "testing/killed_write.h"
#include "testing/test_env.h"
#include "testing/unprivileged.h"

namespace {

namespace stdfs = std::filesystem;

// Each test writes in a folder of its own, so that it can see every file left there.
class ReplacingWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testenv::Root() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    stdfs::create_directories(dir_);
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Put(const std::string& name, const std::string& bytes) const {
    // testenv::WriteFile is given a path below testenv::Root(), which is where dir_ sits, and it
    // answers the full path.
    return testenv::WriteFile(stdfs::path(dir_).filename().string() + "/" + name, bytes);
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    // Sorted, so comparisons do not depend on the order the folder lists its entries in.
    for (const auto& e : stdfs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Follows links and keeps only the permission bits.
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }
  std::string dir_;
};

TEST_F(ReplacingWrite, KeepsTheModeOfTheReplacedFile) {
  // With umask 027, a new file gets 0666 & ~027 = 0640. Replaced files keep their own modes
  // instead, even 0755, which the umask would not allow.
  const mode_t old_mask = ::umask(027);
  EXPECT_TRUE(fs::WriteFileReplacing(Path("new"), "first").ok());
  EXPECT_EQ(Mode(Path("new")), 0640u);  // 0666 & ~umask
  for (const mode_t mode : {0600u, 0644u, 0755u, 0660u}) {
    const std::string path = Put("kept", "old");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    EXPECT_TRUE(fs::WriteFileReplacing(path, "new bytes").ok());
    EXPECT_EQ(testenv::ReadFile(path), "new bytes");
    EXPECT_EQ(Mode(path), mode);
  }
  ::umask(old_mask);
  // No temporary files are left beside the two targets.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"kept", "new"}));
}

// A replacement is a new file, even with the same bytes; reading a file changes nothing.
TEST_F(ReplacingWrite, GivesTheFileANewIdentity) {
  const std::string path = Put("rating", "same bytes");
  const auto before = fs::IdentityOf(path);
  ASSERT_TRUE(before);
  EXPECT_EQ(testenv::ReadFile(path), "same bytes");
  EXPECT_EQ(fs::IdentityOf(path), before);
  ASSERT_TRUE(fs::WriteFileReplacing(path, "same bytes").ok());
  const auto after = fs::IdentityOf(path);
  ASSERT_TRUE(after);
  // The bytes are unchanged, yet the identity differs, because the rename put a new inode in
  // place.
  EXPECT_NE(after, before);
  EXPECT_EQ(fs::IdentityOf(Path("missing")), std::nullopt);
}

TEST_F(ReplacingWrite, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  const std::string target = Put("target", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  // A relative link is resolved against the link's own folder, so "link" names dir_/target.
  stdfs::create_symlink("target", Path("link"));       // relative
  stdfs::create_symlink(Path("link"), Path("chain"));  // absolute, to a link
  stdfs::create_symlink("later", Path("dangling"));
  for (const char* name : {"link", "chain"}) {
    fs::ReplacingFile file;
    ASSERT_TRUE(file.Open(Path(name)).ok());
    // target() answers the resolved file, not the link that was opened.
    EXPECT_EQ(file.target(), Path("target"));
    ASSERT_TRUE(file.Write(std::string("through ") + name).ok());
    ASSERT_TRUE(file.Commit().ok());
    EXPECT_TRUE(stdfs::is_symlink(Path(name)));
    EXPECT_EQ(testenv::ReadFile(target), std::string("through ") + name);
    EXPECT_EQ(Mode(target), 0600u);
  }
  // A dangling link's target is created: "later" appears, and the link stays a link.
  EXPECT_TRUE(fs::WriteFileReplacing(Path("dangling"), "made").ok());
  EXPECT_TRUE(stdfs::is_symlink(Path("dangling")));
  EXPECT_EQ(testenv::ReadFile(Path("later")), "made");

  stdfs::create_symlink("loop", Path("loop"));
  // ResolveLinks gives up after following kMaxLinks links, so the loop is refused with
  // kNotReplaceable rather than followed forever.
  EXPECT_EQ(fs::WriteFileReplacing(Path("loop"), "x").error, fs::WriteError::kNotReplaceable);
  EXPECT_EQ(Entries(),
            (std::vector<std::string>{"chain", "dangling", "later", "link", "loop", "target"}));
}

TEST_F(ReplacingWrite, RefusesWhatItCannotReplaceAtOnce) {
  stdfs::create_directories(Path("folder"));
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  const std::string read_only = Put("read-only", "old");
  ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
  // "/dev/null" is not a regular file, so it is refused. "missing/file" and "read-only/below" fail
  // at stat (ENOENT and ENOTDIR), and no temporary file can be made there, so they answer
  // kCannotCreate. The read-only file fails the faccessat check for write access.
  const struct {
    std::string path;
    fs::WriteError error;
  } cases[] = {
      {Path("folder"), fs::WriteError::kNotReplaceable},
      {Path("fifo"), fs::WriteError::kNotReplaceable},
      {"/dev/null", fs::WriteError::kNotReplaceable},
      {Path("missing/file"), fs::WriteError::kCannotCreate},
      {read_only + "/below", fs::WriteError::kCannotCreate},
      {read_only, fs::WriteError::kNotReplaceable},  // a file its user may not write
  };
  // By a user whom the file's mode binds, in a folder of that user's.
  ASSERT_TRUE(testenv::AsUnprivileged({dir_, read_only}, [&] {
    const auto before = Entries();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      EXPECT_EQ(fs::CheckReplaceable(c.path).error, c.error);
      EXPECT_EQ(fs::WriteFileReplacing(c.path, "new").error, c.error);
      fs::ReplacingFile file;
      EXPECT_EQ(file.Open(c.path).error, c.error);
      // A failed Open leaves no descriptor, and Stream then answers null.
      EXPECT_EQ(file.fd(), -1);
      EXPECT_EQ(file.Stream(), nullptr);
    }
    EXPECT_TRUE(stdfs::is_directory(Path("folder")));
    EXPECT_EQ(testenv::ReadFile(read_only), "old");
    EXPECT_EQ(Entries(), before);
    // Checking a target that can be replaced makes nothing either.
    EXPECT_TRUE(fs::CheckReplaceable(Path("new")).ok());
    EXPECT_EQ(Entries(), before);
  }));
}

TEST_F(ReplacingWrite, StreamsSeekAndTheLockedDescriptorFollowsTheFile) {
  const std::string path = Put("streamed", "old contents");
  fs::ReplacingFile file;
  ASSERT_TRUE(file.Open(path).ok());
  // The duplicate descriptor shows, once Commit is done, that the temporary file was renamed into
  // place rather than copied.
  const int dup = ::dup(file.fd());
  std::FILE* stream = file.Stream();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(file.Stream(), stream);
  // Three MiB overflows the 1 MiB stream buffer, so bytes reach the temporary file before the
  // seek. The fseek flushes the stream and moves the descriptor through StreamSeek, and "head"
  // then overwrites "HEAD".
  const std::string body(3 << 20, 'b');  // beyond the stream's buffer
  std::fputs("HEAD", stream);
  std::fwrite(body.data(), 1, body.size(), stream);
  std::fseek(stream, 0, SEEK_SET);  // a header written last, as compound files have it
  std::fputs("head", stream);
  EXPECT_EQ(testenv::ReadFile(path), "old contents");  // nothing reaches it before Commit
  ASSERT_TRUE(file.Commit().ok());
  EXPECT_EQ(testenv::ReadFile(path), "head" + body);
  struct stat by_fd {
  }, by_path{};
  ASSERT_EQ(::fstat(dup, &by_fd), 0);
  ASSERT_EQ(::stat(path.c_str(), &by_path), 0);
  EXPECT_EQ(by_fd.st_ino, by_path.st_ino);
  ::close(dup);
}

// Nothing is committed here. The destructor's Abandon marks the write failed before closing the
// stream, so the buffered "more" is never written, and it unlinks the temporary file.
TEST_F(ReplacingWrite, AnAbandonedWriteLeavesTheOldFile) {
  const std::string path = Put("kept", "old");
  {
    fs::ReplacingFile file;
    ASSERT_TRUE(file.Open(path).ok());
    ASSERT_TRUE(file.Write("new").ok());
    std::fputs("more", file.Stream());
  }
  EXPECT_EQ(testenv::ReadFile(path), "old");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"kept"}));
}

// What writes killed midway left beside the file goes; all else stays: the temporary file of a
// write still running, what merely looks like one, and what a link names.
TEST_F(ReplacingWrite, RemovesOnlyWhatKilledWritesOfTheFileLeft) {
  const std::string target = Put("rating.tqdata", "old");
  // The killed write leaves a 1 MiB temporary file named after the target.
  const std::string left = testenv::LeftByKilledWrite(target);
  ASSERT_FALSE(left.empty());
  EXPECT_EQ(stdfs::path(left).filename().string().rfind(".rating.tqdata.", 0), 0u) << left;
  EXPECT_EQ(stdfs::file_size(left), 1u << 20);
  fs::ReplacingFile running;
  // This write's temporary file survives, because RemoveLeftTemporaries only takes a file it can
  // flock shared without waiting. Its Commit still succeeds afterwards.
  ASSERT_TRUE(running.Open(target).ok());
  ASSERT_TRUE(running.Write("new").ok());
  const std::string outside = testenv::WriteFile("outside.txt", "outside");
  // The symbolic link, the hard link (two links), the folder and the FIFO all fail the
  // regular-file, one-link test, so none of them is removed.
  stdfs::create_symlink(outside, Path(".rating.tqdata.link01"));
  stdfs::create_hard_link(Put("copy", "copy"), Path(".rating.tqdata.hard01"));
  stdfs::create_directory(Path(".rating.tqdata.fold01"));
  ASSERT_EQ(::mkfifo(Path(".rating.tqdata.fifo01").c_str(), 0600), 0);
  for (const char* name :
       {".rating.tqdata.abc12", ".rating.tqdata.abc1234", ".rating.tqdata.ab-123",
        ".other.tqdata.abc123", "rating.tqdata.abc123", ".rating.tqdataabc123"}) {
    Put(name, "not a temporary file of rating.tqdata");
  }
  std::vector<std::string> kept = Entries();
  kept.erase(std::find(kept.begin(), kept.end(), stdfs::path(left).filename().string()));

  EXPECT_EQ(fs::RemoveLeftTemporaries(target), 1);
  EXPECT_EQ(Entries(), kept);
  EXPECT_EQ(testenv::ReadFile(outside), "outside");
  EXPECT_EQ(testenv::ReadFile(Path("copy")), "copy");
  ASSERT_TRUE(running.Commit().ok());
  EXPECT_EQ(testenv::ReadFile(target), "new");

  // Through a link, those of the file it names.
  stdfs::create_symlink("rating.tqdata", Path("link.tqdata"));
  const std::string left_again = testenv::LeftByKilledWrite(Path("link.tqdata"));
  ASSERT_FALSE(left_again.empty());
  EXPECT_EQ(stdfs::path(left_again).filename().string().rfind(".rating.tqdata.", 0), 0u);
  EXPECT_EQ(fs::RemoveLeftTemporaries(Path("link.tqdata")), 1);
  EXPECT_FALSE(stdfs::exists(left_again));
  // When the folder cannot be opened, nothing is removed and the answer is 0.
  EXPECT_EQ(fs::RemoveLeftTemporaries(Path("missing/rating.tqdata")), 0);
}

TEST_F(ReplacingWrite, EachFailingCallLeavesOneWholeFile) {
  const std::string path = Path("target");
  // Run once for a single whole write and once for a streamed write, so that failures in both ways
  // of writing are covered.
  fs::testing::ExpectEachFailingCallLeavesOneWholeFile(path, "the old bytes", [&] {
    return fs::WriteFileReplacing(path, "the new bytes, longer").ok();
  });
  fs::testing::ExpectEachFailingCallLeavesOneWholeFile(path, "the old bytes", [&] {
    fs::ReplacingFile file;
    if (!file.Open(path).ok()) return false;
    std::FILE* stream = file.Stream();
    const std::string big(1 << 21, 'n');  // two writes from the stream's buffer
    return stream && std::fwrite(big.data(), 1, big.size(), stream) == big.size() &&
           file.Commit().ok();
  });
}

TEST_F(ReplacingWrite, AFailingFolderSyncStillAnswersTheNewFile) {
  const std::string path = Put("synced", "old");
  int folder_sync = 0;
  {
    // This first run serves only for its log: the position of "fsync folder" in it, plus one,
    // numbers the call to fail in the second run.
    fs::testing::FailingCalls count(0);
    ASSERT_TRUE(fs::WriteFileReplacing(path, "new").ok());
    const auto& log = count.log();
    folder_sync =
        static_cast<int>(std::find(log.begin(), log.end(), "fsync folder") - log.begin()) + 1;
    ASSERT_LE(folder_sync, count.count());
  }
  fs::testing::FailingCalls failing(folder_sync);
  // The folder sync runs after the rename, so its failure leaves the write successful and only
  // clears folder_synced.
  const fs::WriteResult r = fs::WriteFileReplacing(path, "newer");
  EXPECT_TRUE(r.ok());
  EXPECT_FALSE(r.folder_synced);
  EXPECT_EQ(testenv::ReadFile(path), "newer");
}

}  // namespace
