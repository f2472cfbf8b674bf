// The image check and the image commands: a picture is known by its contents, every change
// is saved and previewed, and the page scripts' image dialog changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "shell/commands/commands_test_util.h"
#include "shell/commands/image_file.h"

namespace tessaron::testing {
namespace {

// A PNG picture of 3 x 2 pixels.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00"
    "\x00\x02\x08\x02\x00\x00\x00\x12\x16\xf1\x4d\x00\x00\x00\x11\x49\x44\x41\x54\x78\x9c\x63"
    "\xf8\xcf\xc0\x00\x41\x30\xfa\x3f\x03\x00\x3e\xd5\x05\xfb\xa8\x2e\x2f\x4d\x00\x00\x00\x00"
    "\x49\x45\x4e\x44\xae\x42\x60\x82",
    74);

TEST(ImageFile, IsKnownByItsContentsNotItsName) {
  const std::string fifo = testenv::Root() + "/pipe.jpg";
  // A FIFO with no writer would block whoever opens it for reading. IsImageFile must refuse it by
  // its type before any read.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string zero_width = kPng;
  // gdk-pixbuf still knows the format, but the width > 0 test refuses the picture.
  zero_width[19] = '\0';  // the width in the header
  const struct {
    const char* name;
    std::string path;
    bool image;
  } cases[] = {
      {"a PNG named .jpeg", testenv::WriteFile("site.jpeg", kPng), true},
      {"a PNG without extension", testenv::WriteFile("site", kPng), true},
      {"text named .jpg", testenv::WriteFile("notes.jpg", "Site visited on 3 March\n"), false},
      {"an empty file", testenv::WriteFile("empty.gif", ""), false},
      {"a PNG of no width", testenv::WriteFile("flat.png", zero_width), false},
      {"a folder", testenv::Root(), false},
      {"a FIFO, never opened", fifo, false},
      {"nothing", testenv::Root() + "/missing.jpg", false},
  };
  // Each failure names its case.
  for (const auto& c : cases) EXPECT_EQ(IsImageFile(c.path), c.image) << c.name;
}

struct ImageCommandTest : RatingFixture {
  // The images of the active rating: "FilePath", "Caption" and "Primary" of each.
  std::vector<std::vector<Variant>> Images() {
    std::vector<std::vector<Variant>> images;
    // Before the first image there may be no Images collection; FindChild then gives null and the
    // list is empty.
    const auto list = FindChild(Session()->GetSettings().get(), Variant("Images"));
    for (const auto& image : list ? Children(list.get()) : std::vector<ComPtr<ICollection>>{}) {
      images.push_back({Peek(image.get(), Variant("FilePath")),
                        Peek(image.get(), Variant("Caption")),
                        Peek(image.get(), Variant("Primary"))});
    }
    return images;
  }
  // Each queued answer is taken by the next file chooser, in order.
  void Choose(const std::string& path) { chooser_answers.push_back(ui::FileChoice{{path}, 0}); }
};

TEST_F(ImageCommandTest, LoadImageAddsOnlyPictures) {
  // With no rating, RunImageCommand shows its error before any chooser opens.
  Run("LoadImage", {Variant("-1")});
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Open a rating first."}));
  EXPECT_TRUE(choosers.empty());
  // Cleared so that the later box checks see only what follows.
  boxes.clear();

  OpenNewRating();
  chooser_answers.push_back(std::nullopt);
  Run("LoadImage", {Variant("-1")});
  // The cancelled step answers false, so UpdateRating never runs.
  EXPECT_EQ(Window()->reshows, 0);  // cancelled: no save, no preview
  EXPECT_EQ(log.previews, 0);
  ASSERT_EQ(choosers.size(), 1u);
  EXPECT_EQ(choosers[0].title, "Select Image File");
  ASSERT_EQ(choosers[0].filters.size(), 1u);
  EXPECT_EQ(choosers[0].filters[0].patterns,
            (std::vector<std::string>{"*.gif", "*.jpg", "*.jpeg"}));

  const std::string text = testenv::WriteFile("weir.jpg", "no picture");
  Choose(text);
  Run("LoadImage", {Variant("-1")});
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{text + " is no image."}));
  EXPECT_TRUE(Images().empty());
  EXPECT_EQ(Window()->reshows, 1);  // saved and previewed all the same
  EXPECT_EQ(log.previews, 1);

  Choose(testenv::WriteFile("weir.jpeg", kPng));
  Run("LoadImage", {Variant("-1")});
  Choose(testenv::WriteFile("gauge.jpg", kPng));
  // An empty parameter gives Primary 0; "-1" gives -1. Each file's name is also its caption.
  Run("LoadImage", {Variant("")});
  EXPECT_EQ(Images(), (std::vector<std::vector<Variant>>{
                          {Variant("weir.jpeg"), Variant("weir.jpeg"), Variant::I2(-1)},
                          {Variant("gauge.jpg"), Variant("gauge.jpg"), Variant::I2(0)}}));
  // The picture's bytes are copied into the rating's site folder under its own name.
  EXPECT_EQ(testenv::ReadFile(testenv::Root() + "/Sites/Weir/weir.jpeg"), kPng);
  // The refused text file and the two pictures each led to one update.
  EXPECT_EQ(Window()->reshows, 3);
  EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ImageCommandTest, RenamePrimaryAndDeleteEachSaveAndPreview) {
  OpenNewRating();
  Choose(testenv::WriteFile("weir.jpg", kPng));
  Run("LoadImage", {Variant("0")});
  // The dialog's caption text is written back unchanged when the dialog is cancelled.
  Run("RenameImage", {Variant("0")});  // cancelled: the caption written back as it was
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].caption, "Rename Image");
  // The dialog's answer sets the Text of its Collection object, which RenameImage then stores as
  // the caption.
  dialog_answers.push_back([](ui::PageScript& page) {
    Put(PageObject<ICollection>(page, "Collection").get(), "Text", Variant("Weir from the left"));
    return true;
  });
  Run("RenameImage", {Variant("0")});
  // The image loaded with Primary 0 now holds -1.
  Run("MakeImagePrimary", {Variant("0")});
  EXPECT_EQ(Images(), (std::vector<std::vector<Variant>>{
                          {Variant("weir.jpg"), Variant("Weir from the left"), Variant::I2(-1)}}));
  // The step answers true whatever the session does with index 5, so this run too is saved and
  // previewed.
  Run("DeleteImage", {Variant("5")});  // no such image: the session decides, saved all the same
  EXPECT_EQ(Images().size(), 1u);
  Run("DeleteImage", {Variant("0")});
  EXPECT_TRUE(Images().empty());
  EXPECT_FALSE(stdfs::exists(testenv::Root() + "/Sites/Weir/weir.jpg"));
  // Six updates: the load, two renames, the primary and two deletes.
  EXPECT_EQ(Window()->reshows, 6);
  EXPECT_EQ(log.previews, 6);
}

TEST_F(ImageCommandTest, ThePagesImageDialogChangesNothing) {
  OpenNewRating();
  const std::string before = [&] {
    // Saved once first, so the file on disk can be compared byte for byte after the page's dialog
    // runs.
    Session()->Save("");
    return testenv::ReadFile(Session()->GetPath());
  }();
  Choose(testenv::WriteFile("weir.txt", "no picture"));
  // The text file and the PNG are each checked; neither becomes an image of the rating.
  EXPECT_EQ(app->AddSiteImage(), S_OK);
  Choose(testenv::WriteFile("weir.png", kPng));
  EXPECT_EQ(app->AddSiteImage(), S_OK);
  ASSERT_EQ(choosers.size(), 2u);
  // The page's dialog offers all files, not only pictures.
  EXPECT_EQ(choosers[0].filters[0].description, "All Files (*.*)");
  EXPECT_TRUE(Images().empty());
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Window()->reshows, 0);
  EXPECT_EQ(testenv::ReadFile(Session()->GetPath()), before);
}

}  // namespace
}  // namespace tessaron::testing
