// Site images: copies made unique in the rating folder, numbered entries, the primary mark,
// and deletions that touch only the image's own regular file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "session/session.h"
#include "session/session_test_util.h"
#include "testing/test_env.h"

namespace tessaron {
namespace {

using namespace testing;
namespace fs = std::filesystem;

struct ImagesTest : SessionFixture {
  // The rating file holds "rating", so the tests can check that no image operation overwrites it.
  ImagesTest() {
    fs::create_directories(folder);
    fs::create_directories(outside);
    session.SetPath(folder + "rating.tqdata");
    Touch(folder + "rating.tqdata", "rating");
  }

  static void Touch(const std::string& path, const std::string& bytes = "jpeg") {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  ComPtr<ICollection> Images() { return Child(session.GetSettings().get(), "Images"); }
  // Entry names in position order, which is the order index arguments refer to.
  std::vector<std::string> EntryNames() {
    std::vector<std::string> names;
    auto images = Images();
    LONG n = 0;
    images->get_Count(&n);
    for (LONG i = 0; i < n; ++i) {
      std::string name;
      images->get_Name(i, &name);
      names.push_back(name);
    }
    return names;
  }
  // Reads `key` from the entry at position `index`.
  Variant Item(int index, const char* key) {
    ComPtr<ICollection> image;
    Images()->get_Child(Variant(LONG{index}), image.put());
    return Peek(image.get(), Variant(key));
  }

  // Folders of their own for the running test.
  std::string root =
      testenv::WorkDir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string folder = root + "/site/";
  std::string outside = root + "/camera/";
  // Declared after the folders, so the constructor body can give it its path.
  CSession& session = NewSession();
};

// "photo.jpg" and "photo1.jpg" are taken, so the copy is "photo2.jpg". "notes" has no extension
// and becomes "notes1".
TEST_F(ImagesTest, CopiesAreMadeUniqueInTheRatingFolder) {
  Touch(outside + "photo.jpg", "new picture");
  Touch(outside + "notes");
  Touch(folder + "photo.jpg");
  Touch(folder + "photo1.jpg");
  Touch(folder + "notes");
  ASSERT_EQ(::chmod((outside + "photo.jpg").c_str(), 0444), 0);

  ASSERT_TRUE(session.AddImage(outside + "photo.jpg", 0));
  ASSERT_TRUE(session.AddImage(outside + "notes", 0));
  EXPECT_EQ(testenv::ReadFile(folder + "photo2.jpg"), "new picture");
  EXPECT_TRUE(fs::exists(folder + "notes1"));
  EXPECT_EQ(Text(Item(0, "FilePath")), "photo2.jpg");
  EXPECT_EQ(session.GetImageCaption(0), "photo2.jpg");
  EXPECT_EQ(Text(Item(1, "FilePath")), "notes1");
  // A read-only source gives a copy its owner can write.
  EXPECT_NE(fs::status(folder + "photo2.jpg").permissions() & fs::perms::owner_write,
            fs::perms::none);
  // Adding an image stores the rating folder as the settings' SessionPath.
  EXPECT_EQ(Text(Peek(session.GetSettings().get(), Variant("SessionPath"))), folder);

  // An image called like the rating file is stored under another name.
  Touch(outside + "rating.tqdata", "a picture");
  // "rating.tqdata" is free only in the outside folder. In the rating folder the name is skipped,
  // and the rating file keeps its content.
  ASSERT_TRUE(session.AddImage(outside + "rating.tqdata", 0));
  EXPECT_EQ(testenv::ReadFile(folder + "rating.tqdata"), "rating");
  EXPECT_EQ(Text(Item(2, "FilePath")), "rating1.tqdata");
}

// With entries "0000" and "0003", the next one is "0004", after the largest. Once every entry and
// its file is deleted, numbering restarts at "0000".
TEST_F(ImagesTest, EntriesAreNumberedAfterTheLargest) {
  Touch(outside + "a.jpg");
  for (const char* name : {"0000", "0003"}) {
    auto image = Child(Images().get(), name);
    Put(image.get(), "FilePath", Variant(std::string(name) + ".jpg"));
    Touch(folder + name + ".jpg");
  }
  ASSERT_TRUE(session.AddImage(outside + "a.jpg", 0));
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"0000", "0003", "0004"}));
  while (!EntryNames().empty()) ASSERT_TRUE(session.DeleteImage(0));
  EXPECT_FALSE(fs::exists(folder + "0003.jpg"));
  ASSERT_TRUE(session.AddImage(outside + "a.jpg", 0));
  EXPECT_EQ(EntryNames(), std::vector<std::string>{"0000"});

  // The next number must stay a 32-bit one.
  Child(Images().get(), "2147483647");
  EXPECT_FALSE(session.AddImage(outside + "a.jpg", 0));
  EXPECT_EQ(session.GetError(), (ErrorRecord{"UnableToAddImage", outside + "a.jpg", "", ""}));
}

// An add with primary 0 leaves the existing mark alone. An add with -1 moves the mark to the new
// entry.
TEST_F(ImagesTest, PrimaryMarksChangeOnlyAfterACopy) {
  Touch(outside + "a.jpg");
  ASSERT_TRUE(session.AddImage(outside + "a.jpg", -1));
  ASSERT_TRUE(session.AddImage(outside + "a.jpg", 0));
  EXPECT_EQ(Item(0, "Primary"), Variant::I2(-1));
  EXPECT_EQ(Item(1, "Primary"), Variant::I2(0));
  // Sources that give no copy: missing, a folder, a device.
  for (const std::string& source : {outside + "missing.jpg", outside, std::string("/dev/null")}) {
    EXPECT_FALSE(session.AddImage(source, -1)) << source;
    EXPECT_EQ(session.GetError(), (ErrorRecord{"UnableToAddImage", source, "", ""}));
  }
  EXPECT_EQ(Item(0, "Primary"), Variant::I2(-1));
  EXPECT_EQ(EntryNames().size(), 2u);

  ASSERT_TRUE(session.MakeImagePrimary(1));
  EXPECT_EQ(Item(0, "Primary"), Variant::I2(0));
  EXPECT_EQ(Item(1, "Primary"), Variant::I2(-1));
  ASSERT_TRUE(session.AddImage(outside + "a.jpg", -1));
  EXPECT_EQ(Item(1, "Primary"), Variant::I2(0));
  EXPECT_EQ(Item(2, "Primary"), Variant::I2(-1));

  EXPECT_FALSE(session.MakeImagePrimary(3));
  EXPECT_FALSE(session.SetImageCaption(-1, "x"));
  EXPECT_EQ(session.GetImageCaption(3), "");
  ASSERT_TRUE(session.SetImageCaption(0, "Gauge house"));
  EXPECT_EQ(session.GetImageCaption(0), "Gauge house");
  // A new, emptied entry at position 3 has no Caption, so its caption reads as the default " ".
  Check<ICollection>(Child(Images().get(), "0007")->Clear());
  EXPECT_EQ(session.GetImageCaption(3), " ");
}

TEST_F(ImagesTest, DeletionTouchesOnlyTheImagesOwnRegularFile) {
  Touch(outside + "x");
  Touch(folder + "kept.jpg");
  fs::create_directories(folder + "sub");
  fs::create_symlink(outside + "x", folder + "link");
  // Each stored value escapes the rating folder, names a folder, symlink or the rating file (in
  // either case), or names a missing file. All must fail and keep the entry.
  const char* hostile[] = {"../x",
                           "",
                           ".",
                           "..",
                           "sub",
                           "link",
                           "rating.tqdata",
                           "RATING.TQDATA",
                           "../site/",
                           "C:\\camera\\gone.jpg"};
  for (const char* stored : hostile) {
    Check<ICollection>(Images()->Clear());
    Put(Child(Images().get(), "0000").get(), "FilePath", Variant(stored));
    EXPECT_FALSE(session.DeleteImage(0)) << stored;
    EXPECT_EQ(session.GetError().key, "UnableToDeleteFile") << stored;
    EXPECT_EQ(EntryNames().size(), 1u) << stored;
  }
  // The symlink, its target, the subfolder and the rating file are all untouched.
  EXPECT_TRUE(fs::exists(outside + "x"));
  EXPECT_TRUE(fs::is_symlink(folder + "link"));
  EXPECT_TRUE(fs::is_directory(folder + "sub"));
  EXPECT_EQ(testenv::ReadFile(folder + "rating.tqdata"), "rating");
  EXPECT_EQ(session.GetError().param1, folder + "gone.jpg");  // the file-name part, in the folder

  // A stored folder part is dropped: the image is the rating folder's file of that name.
  Put(Child(Images().get(), "0000").get(), "FilePath", Variant("D:\\old\\kept.jpg"));
  EXPECT_TRUE(session.DeleteImage(0));
  EXPECT_FALSE(fs::exists(folder + "kept.jpg"));
  EXPECT_FALSE(session.DeleteImage(0));  // out of range
}

// Without a path, both calls fail before touching files. The delete error names just the stored
// file name, and no "a.jpg" appears at the filesystem root.
TEST_F(ImagesTest, WithoutASessionPathNothingIsTouched) {
  Touch(outside + "a.jpg");
  CSession& unsaved = NewSession();
  EXPECT_FALSE(unsaved.AddImage(outside + "a.jpg", -1));
  EXPECT_EQ(unsaved.GetError(), (ErrorRecord{"UnableToAddImage", outside + "a.jpg", "", ""}));
  Put(Child(Child(unsaved.GetSettings().get(), "Images").get(), "0000").get(), "FilePath",
      Variant("a.jpg"));
  EXPECT_FALSE(unsaved.DeleteImage(0));
  EXPECT_EQ(unsaved.GetError(), (ErrorRecord{"UnableToDeleteFile", "a.jpg", "", ""}));
  EXPECT_FALSE(fs::exists("/a.jpg"));
}

}  // namespace
}  // namespace tessaron
