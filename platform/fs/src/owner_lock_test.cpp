/*
 * Tests the owner lock kept beside a rating file. Each test works in its own folder under the work
 * directory, then checks two things: what Acquire and Probe answer, and what stands on disk
 * (whether the lock file exists, its inode, link count, mode and contents, and the folder's
 * entries). Other programs are played by testenv::HeldElsewhere and by forked children, which hold
 * the lock, die holding it, or race to take over a lock file left behind.
 */
#include "fs/owner_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "testing/held_elsewhere.h"
#include "testing/test_env.h"

namespace {

namespace stdfs = std::filesystem;
using fs::LockHolder;
using fs::OwnerLock;
using fs::OwnerState;
using Result = fs::OwnerLock::Result;

// Makes the folder if it is missing and reuses it otherwise, so entry counts in a test see only
// that test's files.
std::string Folder(const std::string& name) {
  const std::string folder = testenv::WorkDir() + "/" + name;
  stdfs::create_directories(folder);
  return folder;
}

// Truncates any earlier contents and answers the path, so the call can stand where a name is
// wanted.
std::string Put(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

// Uses lstat, so a symbolic link is described itself, not what it names. A failing call is
// recorded as a test failure and answers a zeroed stat.
struct stat Status(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

TEST(OwnerLock, OneHolderAtATimeAndTheLockFileGoesWithIt) {
  const std::string file = Folder("one") + "/rating.tqdata";
  {
    OwnerLock first;
    ASSERT_EQ(OwnerLock::Acquire(file, &first, nullptr), Result::kAcquired);
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(stdfs::exists(fs::OwnerLockFile(file)));
    // Probing a lock that this process holds answers kHeldHere, not kHeldElsewhere.
    EXPECT_EQ(OwnerLock::Probe(file, nullptr), OwnerState::kHeldHere);

    OwnerLock second;
    LockHolder holder;
    // A second OwnerLock in the same process is refused as well, and the holder it reports is this
    // very process.
    EXPECT_EQ(OwnerLock::Acquire(file, &second, &holder), Result::kHeld);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(holder.pid, ::getpid());
    EXPECT_FALSE(holder.host.empty());
    EXPECT_NE(holder.Describe().find("pid " + std::to_string(::getpid())), std::string::npos);
  }
  // Destroying `first` both lets go of the lock and removes its file, so the lock can be taken
  // again at once.
  EXPECT_FALSE(stdfs::exists(fs::OwnerLockFile(file)));
  EXPECT_EQ(OwnerLock::Probe(file, nullptr), OwnerState::kFree);
  OwnerLock again;
  EXPECT_EQ(OwnerLock::Acquire(file, &again, nullptr), Result::kAcquired);
}

// Another program holds the lock until it dies; the kernel then lets go, and the lock file
// it leaves behind is taken over: replaced by a new one, never written.
TEST(OwnerLock, AnotherProgramsLockIsSeenAndEndsWithIt) {
  const std::string file = Folder("other") + "/rating.tqdata";
  const std::string lock_file = fs::OwnerLockFile(file);
  OwnerLock mine;
  LockHolder holder;
  // Kept outside the scope because `other` and its pid are gone by the time the left file's
  // contents are checked.
  pid_t other_pid = 0;
  {
    const testenv::HeldElsewhere other(file);
    ASSERT_TRUE(other.held());
    other_pid = other.pid();
    EXPECT_EQ(OwnerLock::Probe(file, &holder), OwnerState::kHeldElsewhere);
    EXPECT_EQ(holder.pid, other.pid());
    EXPECT_EQ(OwnerLock::Acquire(file, &mine, nullptr), Result::kHeld);
  }                                       // killed
  EXPECT_TRUE(stdfs::exists(lock_file));  // left behind, holding nothing
  // The lock file is still there, but the kernel let go of the lock when its holder died, so Probe
  // reads it as free.
  EXPECT_EQ(OwnerLock::Probe(file, nullptr), OwnerState::kFree);
  const std::string left = testenv::ReadFile(lock_file);
  std::ifstream left_file(lock_file);  // open, so that it can be read once it has no name
  const ino_t left_inode = Status(lock_file).st_ino;
  // As when one ended while it made its lock file.
  const std::string made_midway = Put(Folder("other") + "/.rating.tqdata.lock.Ab3dE9", "pid=");

  // The takeover makes a new inode with one link and mode 0644, while the old inode's bytes stay
  // as they were. The half-made file beside it is removed too.
  ASSERT_EQ(OwnerLock::Acquire(file, &mine, &holder), Result::kAcquired);
  EXPECT_NE(Status(lock_file).st_ino, left_inode);
  EXPECT_EQ(Status(lock_file).st_nlink, 1u);
  EXPECT_EQ(Status(lock_file).st_mode & 07777, 0644u);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(left_file), {}), left);
  EXPECT_NE(left.find("pid=" + std::to_string(other_pid) + "\n"), std::string::npos);
  EXPECT_NE(testenv::ReadFile(lock_file).find("pid=" + std::to_string(::getpid()) + "\n"),
            std::string::npos);
  EXPECT_FALSE(stdfs::exists(made_midway));
  // One entry: rating.tqdata itself is never created, and the half-made file is gone, so only the
  // lock file is left.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(Folder("other")), {}), 1);
}

// Programs that find one left lock file at once each take it over; exactly one wins, and the
// others find the lock it made held by it.
TEST(OwnerLock, OfProgramsTakingOverALeftLockAtOnceOneWins) {
  const std::string file = Folder("race") + "/rating.tqdata";
  const std::string lock_file = fs::OwnerLockFile(file);
  { const testenv::HeldElsewhere ended(file); }
  {
    // While one takes it over, the others keep off it and find it held.
    const int taking = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC);
    // An exclusive flock on the left file stands in for a takeover already under way. Acquire must
    // answer kHeld and must not replace the inode meanwhile.
    ASSERT_EQ(::flock(taking, LOCK_EX), 0);
    const ino_t left = Status(lock_file).st_ino;
    OwnerLock lock;
    EXPECT_EQ(OwnerLock::Acquire(file, &lock, nullptr), Result::kHeld);
    EXPECT_EQ(Status(lock_file).st_ino, left);
    ::close(taking);
  }
  constexpr int kTakers = 6;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    { const testenv::HeldElsewhere ended(file); }  // leaves its lock file
    ASSERT_TRUE(stdfs::exists(fs::OwnerLockFile(file)));
    // The `go` pipe holds every child until the parent writes one byte per child. The `told` pipe
    // carries each child's two-byte answer back.
    int go[2], told[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(told), 0);
    std::vector<pid_t> takers;
    for (int i = 0; i < kTakers; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        char byte = 0;
        // A child that reads no start byte leaves without trying to acquire.
        if (::read(go[0], &byte, 1) != 1) ::_exit(1);
        OwnerLock lock;
        const Result r = OwnerLock::Acquire(file, &lock, nullptr);
        // 'a' acquired, 'h' held, else the result's number.
        const char said[2] = {r == Result::kAcquired ? 'a'
                              : r == Result::kHeld   ? 'h'
                                                     : static_cast<char>('0' + static_cast<int>(r)),
                              static_cast<char>(i)};
        // A two-byte write to a pipe is atomic (well below PIPE_BUF), so the six children's
        // answers never interleave.
        [[maybe_unused]] const ssize_t n = ::write(told[1], said, 2);
        // The child never returns into the test framework, and a winner keeps its lock until the
        // parent kills it.
        for (;;) ::pause();
      }
      takers.push_back(pid);
    }
    const std::string start(kTakers, 'g');
    // Six 'g' bytes release all six children at once.
    ASSERT_EQ(::write(go[1], start.data(), start.size()), kTakers);
    std::string results;
    pid_t winner = 0;
    for (int i = 0; i < kTakers; ++i) {
      char said[2];
      ASSERT_EQ(::read(told[0], said, 2), 2);
      results += said[0];
      // said[1] is the child's index i, which maps the winning answer back to its pid.
      if (said[0] == 'a') winner = takers[static_cast<std::size_t>(said[1])];
    }
    std::sort(results.begin(), results.end());
    // Sorted, six answers must read "ahhhhh": exactly one acquired and five found it held.
    EXPECT_EQ(results, "a" + std::string(kTakers - 1, 'h'));
    LockHolder holder;
    EXPECT_EQ(OwnerLock::Probe(file, &holder), OwnerState::kHeldElsewhere);
    EXPECT_EQ(holder.pid, winner);
    // Killing and reaping every child frees the winner's lock for the next round's HeldElsewhere.
    for (const pid_t pid : takers) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    // Closes all four pipe ends, so twelve rounds leak no descriptors.
    for (const int fd : {go[0], go[1], told[0], told[1]}) ::close(fd);
  }
}

// A file standing as the lock file that no holder made is neither written nor removed: the
// rating has no owner lock then.
TEST(OwnerLock, AFileThatIsNoLockFileIsLeftAsItIs) {
  // Alongside notes.txt stand six lock files that no holder made: a second hard link to the notes,
  // one with other contents, one of 5000 newlines, a symbolic link, a folder and a FIFO. That
  // makes seven entries in all.
  const std::string folder = Folder("foreign");
  const std::string notes = Put(folder + "/notes.txt", "gauge notes, 2006 to 2011\n");
  stdfs::create_hard_link(notes, folder + "/linked.tqdata.lock");
  Put(folder + "/written.tqdata.lock", "notes of mine\n");
  Put(folder + "/long.tqdata.lock", std::string(5000, '\n'));
  stdfs::create_symlink(notes, folder + "/symbolic.tqdata.lock");
  stdfs::create_directory(folder + "/folder.tqdata.lock");
  ASSERT_EQ(::mkfifo((folder + "/fifo.tqdata.lock").c_str(), 0600), 0);
  for (const char* name : {"linked", "written", "long", "symbolic", "folder", "fifo"}) {
    SCOPED_TRACE(name);
    const std::string file = folder + "/" + name + ".tqdata";
    const std::string lock_file = fs::OwnerLockFile(file);
    const struct stat st = Status(lock_file);
    // Only regular files are read beforehand, since opening the FIFO to read it would block.
    const std::string before = S_ISREG(st.st_mode) ? testenv::ReadFile(lock_file) : "";
    OwnerLock lock;
    EXPECT_EQ(OwnerLock::Acquire(file, &lock, nullptr), Result::kForeign);
    EXPECT_FALSE(lock.held());
    if (S_ISREG(st.st_mode)) {
      EXPECT_EQ(testenv::ReadFile(lock_file), before);
    }
    // The same inode, link count and modification time show the file was neither replaced nor
    // written.
    EXPECT_EQ(Status(lock_file).st_ino, st.st_ino);
    EXPECT_EQ(Status(lock_file).st_nlink, st.st_nlink);
    EXPECT_EQ(Status(lock_file).st_mtime, st.st_mtime);
  }
  EXPECT_EQ(testenv::ReadFile(notes), "gauge notes, 2006 to 2011\n");
  EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), {}), 7);  // nothing left beside
}

// The folder is renamed while the lock is held. Moved points the lock at the new path, so Probe
// finds it held there and destruction removes the lock file from the new folder.
TEST(OwnerLock, AMovedLockIsRemovedFromItsNewPlace) {
  const std::string old_folder = Folder("before");
  const std::string new_folder = testenv::WorkDir() + "/after";
  {
    OwnerLock lock;
    ASSERT_EQ(OwnerLock::Acquire(old_folder + "/rating.tqdata", &lock, nullptr), Result::kAcquired);
    stdfs::rename(old_folder, new_folder);
    lock.Moved(new_folder + "/rating.tqdata");
    EXPECT_EQ(OwnerLock::Probe(new_folder + "/rating.tqdata", nullptr), OwnerState::kHeldHere);
  }
  EXPECT_FALSE(stdfs::exists(fs::OwnerLockFile(new_folder + "/rating.tqdata")));
}

// Since the parent folder is missing, no lock file can be made. Acquire answers kNotAllowed and
// leaves `folder` empty.
TEST(OwnerLock, NoLockWhereNoLockFileCanBeMade) {
  const std::string folder = Folder("none");
  OwnerLock lock;
  EXPECT_EQ(OwnerLock::Acquire(folder + "/missing/rating.tqdata", &lock, nullptr),
            Result::kNotAllowed);
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(std::distance(stdfs::directory_iterator(folder), {}), 0);
}

}  // namespace
