/*
 * Checks listing order and link handling, rename without replacement both with the real renameat2
 * and through the fallback (forced by swapping renameat2 in the Sys() table), and DeleteTree on
 * links, deep paths and failing removals.
 */
#include "fs/folder_tree.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "fs/failing_calls.h"
#include "fs/file_status.h"
#include "system_calls.h"
#include "testing/test_env.h"

namespace {

namespace stdfs = std::filesystem;

std::string Fresh(const std::string& name) {
  const std::string path = testenv::WorkDir() + "/" + name;
  // Each call starts from an empty folder.
  stdfs::remove_all(path);
  stdfs::create_directories(path);
  return path;
}

void Touch(const std::string& path, const std::string& bytes = "x") {
  // Binary mode writes the bytes unchanged.
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const std::vector<fs::Subfolder>& folders) {
  std::vector<std::string> names;
  for (const auto& f : folders) names.push_back(f.name);
  return names;
}

// Makes renameat2 answer `error` for one scope, as on a file system without it.
class RenameNoReplaceMissing {
 public:
  // The replacement lambda captures nothing, so the error it reports is kept in a static member;
  // the destructor restores the saved call.
  explicit RenameNoReplaceMissing(int error) : saved_(fs::detail::Sys().renameat2) {
    error_ = error;
    fs::detail::Sys().renameat2 = [](int, const char*, int, const char*, unsigned) {
      errno = error_;
      return -1;
    };
  }
  ~RenameNoReplaceMissing() { fs::detail::Sys().renameat2 = saved_; }

 private:
  static inline int error_ = 0;
  decltype(fs::detail::SystemCalls::renameat2) saved_;
};

TEST(FolderTreeTest, ListsFoldersAndLinksToThemByNameIgnoringCase) {
  const std::string root = Fresh("list");
  for (const char* d : {"b", "A", "a", "C"}) stdfs::create_directory(root + "/" + d);
  Touch(root + "/notes.txt");
  stdfs::create_directory_symlink(root + "/b", root + "/link to b");
  stdfs::create_symlink(root + "/notes.txt", root + "/link to notes");
  stdfs::create_symlink(root + "/gone", root + "/dangling");

  const auto found = fs::ListSubfolders(root);
  // A before a by byte order, then b and C by folded order, then the link to b. The file, its link
  // and the dangling link are not folders.
  EXPECT_EQ(Names(found), (std::vector<std::string>{"A", "a", "b", "C", "link to b"}));
  // Index 2 is "b" and 4 is "link to b"; both carry b's device and inode.
  EXPECT_EQ(found[2].id, found[4].id);  // the link leads to b itself
  for (const auto& f : found) EXPECT_EQ(f.link, f.name == "link to b") << f.name;
  EXPECT_EQ(fs::FolderIdOf(root + "/b"), found[2].id);
  EXPECT_TRUE(fs::ListSubfolders(root + "/missing").empty());
  EXPECT_TRUE(fs::ListSubfolders(root + "/notes.txt").empty());

  EXPECT_TRUE(fs::FolderExists(root + "/link to b"));
  EXPECT_FALSE(fs::FolderExists(root + "/notes.txt"));
  EXPECT_FALSE(fs::FolderExists(""));
  EXPECT_TRUE(fs::MakeFolder(root + "/new"));
  EXPECT_FALSE(fs::MakeFolder(root + "/new"));
  // mkdir does not follow the dangling link to create its target.
  EXPECT_FALSE(fs::MakeFolder(root + "/dangling"));
}

TEST(FolderTreeTest, EntriesAreFoldersAndRegularFilesWithNoLinkFollowed) {
  const std::string root = Fresh("entries");
  for (const char* d : {"b", "A"}) stdfs::create_directory(root + "/" + d);
  for (const char* f : {"z.lock", "B.txt", "a.tqdata", "b/in b"}) Touch(root + "/" + f);
  stdfs::create_directory_symlink(root + "/b", root + "/link to b");
  // Neither the link to a file nor the FIFO below counts as a file.
  stdfs::create_symlink(root + "/a.tqdata", root + "/link.lock");
  ASSERT_EQ(::mkfifo((root + "/pipe.lock").c_str(), 0600), 0);

  const fs::FolderEntries found = fs::ListEntries(root);
  EXPECT_EQ(found.folders, (std::vector<std::string>{"A", "b"}));
  // Folded order: "a.tqdata" < "B.txt" < "z.lock".
  EXPECT_EQ(found.files, (std::vector<std::string>{"a.tqdata", "B.txt", "z.lock"}));
  // The folder being listed may itself be reached through a link; opendir follows it.
  EXPECT_EQ(fs::ListEntries(root + "/link to b").files, std::vector<std::string>{"in b"});
  EXPECT_TRUE(fs::ListEntries(root + "/missing").folders.empty());
  // A file given as the folder yields empty lists.
  EXPECT_TRUE(fs::ListEntries(root + "/B.txt").files.empty());
}

TEST(FolderTreeTest, RenameNeverReplacesWithOrWithoutTheKernelsNoReplaceRename) {
  struct Case {
    const char* what;
    const char* target;  // under the root; "empty" and "file" exist
    bool renamed;
  };
  // An empty folder is the case a plain rename would replace. "Into itself" and "into a missing
  // folder" fail in the kernel even when nothing is replaced.
  const Case cases[] = {
      {"a free name", "free", true},
      {"an empty folder", "empty", false},
      {"a file", "file", false},
      {"into itself", "src/inside", false},
      {"into a missing folder", "none/x", false},
  };
  // 0 uses the real renameat2; EINVAL and ENOSYS force the fallback.
  for (const int missing : {0, EINVAL, ENOSYS}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (missing ? " (fallback)" : ""));
      const std::string root = Fresh("rename");
      stdfs::create_directories(root + "/src");
      Touch(root + "/src/rating.tqdata", "kept");
      stdfs::create_directory(root + "/empty");
      Touch(root + "/file", "file");
      std::optional<RenameNoReplaceMissing> fallback;
      // In the fallback, "into itself" first reserves src/inside with mkdir. The rename then
      // fails, so the folder must be removed again, as checked below.
      if (missing) fallback.emplace(missing);
      const std::string to = root + "/" + c.target;

      EXPECT_EQ(fs::RenameNoReplace(root + "/src", to), c.renamed);
      const std::string where = c.renamed ? to : root + "/src";
      std::ifstream in(where + "/rating.tqdata");
      // The data is kept under whichever name now holds the folder.
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
      EXPECT_EQ(stdfs::exists(root + "/src"), !c.renamed);
      EXPECT_TRUE(stdfs::is_directory(root + "/empty"));
      EXPECT_TRUE(stdfs::is_regular_file(root + "/file"));
      EXPECT_FALSE(stdfs::exists(root + "/src/inside"));  // no reserved name left behind
    }
  }
  // The fallback moves folders only.
  const std::string root = Fresh("rename");
  Touch(root + "/f");
  // EINVAL forces the fallback, which refuses the file "f" before making any folder.
  const RenameNoReplaceMissing fallback(EINVAL);
  EXPECT_FALSE(fs::RenameNoReplace(root + "/f", root + "/g"));
  EXPECT_TRUE(stdfs::exists(root + "/f"));
  EXPECT_FALSE(stdfs::exists(root + "/g"));
}

TEST(FolderTreeTest, DeleteTreeRemovesLinksAsLinksAtAnyDepth) {
  const std::string root = Fresh("delete");
  const std::string outside = root + "/outside";
  stdfs::create_directories(outside + "/keep");
  Touch(outside + "/keep/data");
  const std::string site = root + "/site";
  stdfs::create_directories(site + "/A/sub");
  Touch(site + "/A/sub/rating.tqdata");
  stdfs::create_directory_symlink(outside, site + "/A/to outside");
  stdfs::create_symlink(outside + "/keep/data", site + "/A/to data");
  // A chain of folders whose path is far longer than any path buffer.
  int fd = ::open(site.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  // 30 levels of 201 characters make a path over 6000 characters long.
  const std::string long_name(200, 'n');
  for (int depth = 0; depth < 30; ++depth) {
    ASSERT_EQ(::mkdirat(fd, long_name.c_str(), 0700), 0);
    // Built with mkdirat and openat relative to the last level, since the full path is too long
    // for open.
    const int next = ::openat(fd, long_name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    ASSERT_GE(fd, 0);
  }
  ::close(fd);

  // A holds a link to a folder outside and a link to a file there; both must go as links.
  EXPECT_TRUE(fs::DeleteTree(site + "/A"));
  EXPECT_FALSE(stdfs::exists(site + "/A"));
  EXPECT_TRUE(fs::DeleteTree(site + "/" + long_name));
  EXPECT_TRUE(stdfs::is_empty(site));
  // Nothing the links pointed to was removed.
  EXPECT_TRUE(stdfs::is_regular_file(outside + "/keep/data"));

  // A link at the top goes as a link; a missing path is nothing left to delete.
  stdfs::create_directory_symlink(outside, site + "/top link");
  EXPECT_TRUE(fs::DeleteTree(site + "/top link"));
  EXPECT_TRUE(stdfs::is_regular_file(outside + "/keep/data"));
  // A missing path is reported as deleted.
  EXPECT_TRUE(fs::DeleteTree(site + "/missing"));
}

TEST(FolderTreeTest, DeleteTreeGoesOnPastWhatItCannotRemoveAndSaysSo) {
  const std::string root = Fresh("partway");
  for (const char* f : {"a", "b", "c"}) Touch(root + "/" + f);
  const fs::testing::FailingCalls fail_first(1);  // the first removal fails
  EXPECT_FALSE(fs::DeleteTree(root));
  EXPECT_EQ(fail_first.log().front(), "unlinkat (fails)");
  // Only the file whose removal failed is left; the other two went even though the result is
  // false.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(root), stdfs::directory_iterator()), 1);
}

}  // namespace
