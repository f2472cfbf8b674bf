/*
 * Tests FileLock against the share-mode table, release on destruction, a duplicate's lock
 * outliving the original descriptor, and refusal of non-regular files without blocking. Each case
 * builds a fresh pair of locks, which let go when the iteration ends.
 */
#include "fs/file_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "testing/test_env.h"

namespace {

using fs::FileLock;
using fs::LockError;
using fs::LockKind;

TEST(FileLock, KindsConflictAsShareModes) {
  const std::string path = testenv::WriteFile("locked", "x");
  // Check-only first, then exclusive, succeeds because the check-only lock keeps nothing held.
  const struct {
    LockKind first, second;
    LockError want;
  } cases[] = {
      {LockKind::kExclusive, LockKind::kShared, LockError::kHeld},
      {LockKind::kExclusive, LockKind::kCheckOnly, LockError::kHeld},
      {LockKind::kShared, LockKind::kShared, LockError::kNone},
      {LockKind::kShared, LockKind::kExclusive, LockError::kHeld},
      {LockKind::kShared, LockKind::kCheckOnly, LockError::kNone},
      {LockKind::kCheckOnly, LockKind::kExclusive, LockError::kNone},
  };
  // first and second are destroyed at the end of each iteration, so every case starts with the
  // file unlocked.
  for (const auto& c : cases) {
    FileLock first, second;
    ASSERT_EQ(FileLock::Acquire(path, c.first, &first), LockError::kNone);
    EXPECT_EQ(FileLock::Acquire(path, c.second, &second), c.want);
    // A failed Acquire leaves its object empty, with descriptor -1.
    EXPECT_EQ(second.fd() >= 0, c.want == LockError::kNone);
  }
  // Released with its object.
  FileLock again;
  // Every earlier lock was released with its object, so an exclusive lock is free again.
  EXPECT_EQ(FileLock::Acquire(path, LockKind::kExclusive, &again), LockError::kNone);

  // A lock on a duplicate lives on after the original descriptor is gone.
  FileLock dup;
  {
    FileLock original;
    ASSERT_EQ(FileLock::Acquire(testenv::WriteFile("other", "y"), LockKind::kCheckOnly, &original),
              LockError::kNone);
    // The original holds no lock, being check-only, and the duplicate takes the exclusive lock.
    ASSERT_EQ(FileLock::LockDuplicate(original.fd(), LockKind::kExclusive, &dup), LockError::kNone);
  }
  FileLock probe;
  // After the original closes, the refused shared probe shows the duplicate still holds its lock.
  EXPECT_EQ(FileLock::Acquire(testenv::Root() + "/other", LockKind::kShared, &probe),
            LockError::kHeld);
}

TEST(FileLock, OpensOnlyRegularFilesAndNeverBlocks) {
  const std::string fifo = testenv::Root() + "/lock-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directories(testenv::Root() + "/lock-folder");
  FileLock lock;
  EXPECT_EQ(FileLock::Acquire(fifo, LockKind::kShared, &lock), LockError::kCannotOpen);
  // The FIFO opens at once without waiting for a writer, and the regular-file check refuses it.
  EXPECT_EQ(FileLock::AcquireWaiting(fifo, &lock), LockError::kCannotOpen);
  EXPECT_EQ(FileLock::Acquire(testenv::Root() + "/lock-folder", LockKind::kShared, &lock),
            LockError::kCannotOpen);
  // ENOENT maps to kNotFound, not kCannotOpen.
  EXPECT_EQ(FileLock::Acquire(testenv::Root() + "/none", LockKind::kShared, &lock),
            LockError::kNotFound);
  EXPECT_EQ(lock.fd(), -1);

  const std::string created = testenv::Root() + "/new.lock";
  // AcquireWaiting creates the missing lock file, and with no holder it returns at once.
  ASSERT_EQ(FileLock::AcquireWaiting(created, &lock), LockError::kNone);
  EXPECT_TRUE(std::filesystem::is_regular_file(created));
  FileLock other;
  // The exclusive lock held by `lock` conflicts with any shared request.
  EXPECT_EQ(FileLock::Acquire(created, LockKind::kShared, &other), LockError::kHeld);
}

}  // namespace
