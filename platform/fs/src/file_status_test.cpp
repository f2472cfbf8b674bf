/*
 * Builds a folder holding a file, a subfolder, a link to each and a dangling link, then checks
 * every status query and RemoveRegularFile against each kind of entry.
 */
#include "fs/file_status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "testing/test_env.h"

namespace {

namespace stdfs = std::filesystem;

// A folder with one of each kind of entry.
class FileStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = testenv::WorkDir() + "/status";
    stdfs::create_directories(root_ + "/folder");
    std::ofstream(root_ + "/file") << "x";
    stdfs::create_symlink(root_ + "/file", root_ + "/link to file");
    stdfs::create_directory_symlink(root_ + "/folder", root_ + "/link to folder");
    // The link's target "gone" is never created.
    stdfs::create_symlink(root_ + "/gone", root_ + "/dangling");
  }
  // An empty name maps to an empty path, so the empty-path answers are tested too.
  std::string At(const std::string& name) const { return name.empty() ? "" : root_ + "/" + name; }
  std::string root_;
};

TEST_F(FileStatusTest, EachKindOfEntryAnswersAsItIs) {
  struct Case {
    const char* name;
    // The "_itself" answers are the ones with links not followed.
    bool exists, nothing, regular, regular_itself, folder, folder_itself;
  };
  const Case cases[] = {
      {"file", true, false, true, true, false, false},
      {"folder", true, false, false, false, true, true},
      {"link to file", true, false, true, false, false, false},
      {"link to folder", true, false, false, false, true, false},
      {"dangling", true, false, false, false, false, false},
      {"missing", false, true, false, false, false, false},
      {"missing/below", false, true, false, false, false, false},
      {"file/below", false, false, false, false, false, false},  // not a folder: cannot tell
      {"", false, false, false, false, false, false},
  };
  // A dangling link still "exists", because lstat sees the link itself. "missing/below" is ENOENT,
  // so NothingAt is true. Below a file the error is ENOTDIR, so neither answer is true.
  for (const Case& c : cases) {
    const std::string path = At(c.name);
    EXPECT_EQ(fs::Exists(path), c.exists) << c.name;
    EXPECT_EQ(fs::NothingAt(path), c.nothing) << c.name;
    // With no second argument IsRegularFile follows links, as the "link to file" row answering
    // true shows.
    EXPECT_EQ(fs::IsRegularFile(path), c.regular) << c.name;
    EXPECT_EQ(fs::IsRegularFile(path, fs::Links::kNotFollowed), c.regular_itself) << c.name;
    EXPECT_EQ(fs::FolderExists(path), c.folder) << c.name;
    EXPECT_EQ(fs::FolderExists(path, fs::Links::kNotFollowed), c.folder_itself) << c.name;
  }
}

TEST_F(FileStatusTest, OnlyARegularFileItselfIsRemoved) {
  for (const char* kept : {"link to file", "link to folder", "dangling", "folder", "missing"}) {
    EXPECT_FALSE(fs::RemoveRegularFile(At(kept))) << kept;
    // Every refused path is left as it was; "missing" stays missing.
    EXPECT_EQ(fs::Exists(At(kept)), std::string(kept) != "missing") << kept;
  }
  EXPECT_TRUE(fs::IsRegularFile(At("file")));  // no link's target went
  EXPECT_TRUE(fs::RemoveRegularFile(At("file")));
  EXPECT_TRUE(fs::NothingAt(At("file")));
}

}  // namespace
