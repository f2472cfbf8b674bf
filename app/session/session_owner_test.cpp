// Who may write a rating file: the session that opened it holds its owner lock, a second one
// is read only and writes nothing; a file changed on disk after it was read is not replaced
// unless asked; and a failed save says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fs/failing_calls.h"
#include "fs/owner_lock.h"
#include "session/session.h"
#include "session/session_test_util.h"
#include "testing/held_elsewhere.h"
#include "testing/killed_write.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

using namespace testing;

struct OwnerTest : SessionFixture {
  OwnerTest() {
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(NewSession().Save(path));
  }

  // Adds one measurement at `day`; false when the session refused it.
  static bool AddMeasurement(CSession& session, double day) {
    auto table =
        Table({{"Time", "", "VariantDate", {day}}, {"TotalDischarge", "m^3/s", "DOUBLE", {3.5}}});
    return session.AddSourceData("InstantaneousQ", "m.csv", table.get(), nullptr);
  }

  // The measurement sources the file holds now.
  std::vector<std::string> StoredMeasurements() {
    CSession& reader = NewSession();
    EXPECT_TRUE(reader.Open(path, true));
    std::vector<std::string> names = SourceNames(reader.GetPage("InstantaneousQ").get());
    list.RemoveSession(&reader);
    return names;
  }

  std::string folder = testenv::WorkDir() + "/" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                       "/Main Weir";
  std::string path = folder + "/rating.tqdata";
};

TEST_F(OwnerTest, ASecondSessionOfARatingIsReadOnlyAndNeverWritesIt) {
  CSession& first = NewSession();
  ASSERT_TRUE(first.Open(path, true));
  EXPECT_FALSE(first.IsReadOnly());
  ASSERT_TRUE(first.Open(path, true));  // its own file again: it keeps the lock it holds
  EXPECT_FALSE(first.IsReadOnly());
  CSession& second = NewSession();
  ASSERT_TRUE(second.Open(path, true));
  ASSERT_TRUE(second.IsReadOnly());
  const ErrorRecord reason = second.GetReadOnlyReason();
  EXPECT_EQ(reason.key, "RatingOpenElsewhere");
  EXPECT_EQ(reason.param1, path);
  EXPECT_NE(reason.param2.find("pid " + std::to_string(::getpid())), std::string::npos);

  // The first imports and saves; the second's import cannot replace it.
  ASSERT_TRUE(AddMeasurement(first, 40000.5));
  ASSERT_TRUE(first.Save(""));
  ASSERT_TRUE(AddMeasurement(second, 40001.5));
  EXPECT_FALSE(second.Save(""));
  EXPECT_EQ(second.GetError(), (ErrorRecord{"UnableToSaveOpenElsewhere", path, reason.param2, ""}));
  // Nor can a session that never opened it, nor one saving a copy over it.
  CSession& stranger = NewSession();
  EXPECT_FALSE(stranger.Save(path));
  EXPECT_EQ(stranger.GetError().key, "UnableToSaveOpenElsewhere");
  const std::string copy = folder + "/copy.tqdata";
  EXPECT_TRUE(second.Save(copy));  // a copy elsewhere is the read-only session's to make
  // A preview takes no lock and is never read only.
  CSession& preview = NewSession();
  ASSERT_TRUE(preview.Open(path, false));
  EXPECT_FALSE(preview.IsReadOnly());

  list.RemoveSession(&first);
  EXPECT_FALSE(std::filesystem::exists(fs::OwnerLockFile(path)));
  EXPECT_EQ(StoredMeasurements(), std::vector<std::string>{"00000"});
  // Read only it stays, though the first has gone: it read the file while another held it.
  EXPECT_FALSE(second.Save(""));
}

TEST_F(OwnerTest, AFileChangedOnDiskIsReplacedOnlyWhenAsked) {
  CSession& session = NewSession();
  ASSERT_TRUE(session.Open(path, true));
  ASSERT_TRUE(AddMeasurement(session, 40000.5));
  ASSERT_TRUE(session.Save(""));
  // A program that ignores the lock writes its own rating there.
  {
    CSession& other = NewSession();
    ASSERT_TRUE(AddMeasurement(other, 40002.5));
    ASSERT_TRUE(AddMeasurement(other, 40003.5));
    ASSERT_TRUE(other.Save(folder + "/other.tqdata"));
    std::filesystem::rename(folder + "/other.tqdata", path);
  }
  const std::string theirs = testenv::ReadFile(path);
  ASSERT_TRUE(AddMeasurement(session, 40001.5));
  EXPECT_FALSE(session.Save(""));
  EXPECT_EQ(session.GetError(), (ErrorRecord{"UnableToSaveChangedOnDisk", path, "", ""}));
  EXPECT_EQ(testenv::ReadFile(path), theirs);

  ASSERT_TRUE(session.Save("", true));
  EXPECT_TRUE(session.Save(""));  // the file is its own again
  list.RemoveSession(&session);
  EXPECT_EQ(StoredMeasurements(), (std::vector<std::string>{"00000", "00001"}));

  // A file that is gone is written anew without asking.
  CSession& again = NewSession();
  ASSERT_TRUE(again.Open(path, true));
  std::filesystem::remove(path);
  EXPECT_TRUE(again.Save(""));
}

// The temporary file of a save killed midway goes with the next open or save of the rating,
// though not while another program holds it: that one's save may be running.
TEST_F(OwnerTest, WhatKilledSavesLeftGoesWithTheNextOpenOrSave) {
  const std::string left = testenv::LeftByKilledWrite(path);
  ASSERT_FALSE(left.empty());
  {
    const testenv::HeldElsewhere other(path);
    ASSERT_TRUE(other.held());
    CSession& reader = NewSession();
    ASSERT_TRUE(reader.Open(path, true));
    ASSERT_TRUE(reader.IsReadOnly());
    EXPECT_FALSE(reader.Save(""));
    EXPECT_TRUE(std::filesystem::exists(left));
    list.RemoveSession(&reader);
  }
  CSession& session = NewSession();
  ASSERT_TRUE(session.Open(path, true));
  EXPECT_FALSE(session.IsReadOnly());
  EXPECT_FALSE(std::filesystem::exists(left));

  const std::string left_by_save = testenv::LeftByKilledWrite(path);
  ASSERT_FALSE(left_by_save.empty());
  ASSERT_TRUE(AddMeasurement(session, 40000.5));
  ASSERT_TRUE(session.Save(""));
  EXPECT_FALSE(std::filesystem::exists(left_by_save));
  std::vector<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    entries.push_back(e.path().filename());
  }
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"rating.tqdata", "rating.tqdata.lock"}));
}

// Another file's hard link where the lock file goes is never written: the rating opens read
// only and says why.
TEST_F(OwnerTest, AnotherFilesLinkAsTheLockFileMakesTheRatingReadOnly) {
  const std::string notes = folder + "/notes.txt";
  std::ofstream(notes) << "gauge notes\n";
  std::filesystem::create_hard_link(notes, fs::OwnerLockFile(path));
  CSession& session = NewSession();
  ASSERT_TRUE(session.Open(path, true));
  ASSERT_TRUE(session.IsReadOnly());
  EXPECT_EQ(session.GetReadOnlyReason(),
            (ErrorRecord{"RatingLockFileForeign", path, fs::OwnerLockFile(path), ""}));
  EXPECT_FALSE(session.Save(""));
  EXPECT_EQ(session.GetError(), (ErrorRecord{"UnableToSaveNotAllowed", path, "", ""}));
  list.RemoveSession(&session);
  EXPECT_EQ(testenv::ReadFile(notes), "gauge notes\n");
  EXPECT_EQ(std::filesystem::hard_link_count(notes), 2u);
}

TEST_F(OwnerTest, AFailedSaveSaysWhy) {
  CSession& session = NewSession();
  ASSERT_TRUE(session.Open(path, true));
  const std::string before = testenv::ReadFile(path);
  const struct {
    const char* call;
    int error;
    const char* key;
  } cases[] = {
      {"write", ENOSPC, "UnableToSaveNoSpace"},
      {"mkostemp", EACCES, "UnableToSaveNotAllowed"},
      {"write", EIO, "UnableToSaveFile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    {
      const fs::testing::FailingCalls failing(c.call, c.error);
      EXPECT_FALSE(session.Save(""));
    }
    EXPECT_EQ(session.GetError(), (ErrorRecord{c.key, path, "", ""}));
    EXPECT_EQ(testenv::ReadFile(path), before);
  }
  // Its folder renamed by someone else: the rating has nowhere to go.
  std::filesystem::rename(folder, folder + " (moved)");
  EXPECT_FALSE(session.Save(""));
  EXPECT_EQ(session.GetError(), (ErrorRecord{"UnableToSaveNoFolder", path, "", ""}));
}

}  // namespace
}  // namespace tessaron
