#include "fs/owner_lock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "testing/held_elsewhere.h"
#include "testing/test_env.h"

namespace {

namespace stdfs = std::filesystem;
using fs::LockHolder;
using fs::OwnerLock;
using fs::OwnerState;
using Result = fs::OwnerLock::Result;

std::string Folder(const std::string& name) {
  const std::string folder = testenv::WorkDir() + "/" + name;
  stdfs::create_directories(folder);
  return folder;
}

TEST(OwnerLock, OneHolderAtATimeAndTheLockFileGoesWithIt) {
  const std::string file = Folder("one") + "/rating.tqdata";
  {
    OwnerLock first;
    ASSERT_EQ(OwnerLock::Acquire(file, &first, nullptr), Result::kAcquired);
    EXPECT_TRUE(first.held());
    EXPECT_TRUE(stdfs::exists(fs::OwnerLockFile(file)));
    EXPECT_EQ(OwnerLock::Probe(file, nullptr), OwnerState::kHeldHere);

    OwnerLock second;
    LockHolder holder;
    EXPECT_EQ(OwnerLock::Acquire(file, &second, &holder), Result::kHeld);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(holder.pid, ::getpid());
    EXPECT_FALSE(holder.host.empty());
    EXPECT_NE(holder.Describe().find("pid " + std::to_string(::getpid())), std::string::npos);
  }
  EXPECT_FALSE(stdfs::exists(fs::OwnerLockFile(file)));
  EXPECT_EQ(OwnerLock::Probe(file, nullptr), OwnerState::kFree);
  OwnerLock again;
  EXPECT_EQ(OwnerLock::Acquire(file, &again, nullptr), Result::kAcquired);
}

// Another program holds the lock until it dies; the kernel then lets go, and the lock file
// it leaves behind is taken over.
TEST(OwnerLock, AnotherProgramsLockIsSeenAndEndsWithIt) {
  const std::string file = Folder("other") + "/rating.tqdata";
  OwnerLock mine;
  LockHolder holder;
  {
    const testenv::HeldElsewhere other(file);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(OwnerLock::Probe(file, &holder), OwnerState::kHeldElsewhere);
    EXPECT_EQ(holder.pid, other.pid());
    EXPECT_EQ(OwnerLock::Acquire(file, &mine, nullptr), Result::kHeld);
  }                                                     // killed
  EXPECT_TRUE(stdfs::exists(fs::OwnerLockFile(file)));  // left behind, holding nothing
  EXPECT_EQ(OwnerLock::Probe(file, nullptr), OwnerState::kFree);
  EXPECT_EQ(OwnerLock::Acquire(file, &mine, &holder), Result::kAcquired);
}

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

TEST(OwnerLock, NoLockWhereNoPlainLockFileCanBeMade) {
  const std::string folder = Folder("odd");
  const std::string other = testenv::WriteFile("odd/other.txt", "untouched");
  stdfs::create_symlink(other, folder + "/linked.lock");
  stdfs::create_directory(folder + "/folder.lock");
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"a folder that does not exist", folder + "/missing/rating.tqdata"},
      {"a lock file that is a symbolic link", folder + "/linked"},
      {"a lock file that is a folder", folder + "/folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OwnerLock lock;
    EXPECT_EQ(OwnerLock::Acquire(c.file, &lock, nullptr), Result::kNotAllowed);
    EXPECT_FALSE(lock.held());
  }
  EXPECT_EQ(testenv::ReadFile(other), "untouched");
}

}  // namespace
