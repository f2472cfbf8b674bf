// The file selector's open and save dialogs through the headless responder.
#include "base/file_selector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/type_library.h"
#include "com/runtime.h"
#include "ui_testing/scoped_headless.h"

namespace {

namespace fs = std::filesystem;

// headless_ is declared first, so the headless toolkit exists before selector_ is created and is
// destroyed after it.
class FileSelectorTest : public ::testing::Test {
 protected:
  ui_testing::ScopedHeadless headless_;
  ComPtr<IFileSelector> selector_ = CreateComObject<IFileSelector>(base::kClsidFileSelector);
  const fs::path folder_ = fs::current_path() / "Images";
};

TEST_F(FileSelectorTest, OpenAsksOverTheActiveWindowAndAnswersThePathOrNothing) {
  // The folder must exist so that FolderExists treats the second case as a folder. The file in the
  // third case need not exist.
  fs::create_directories(folder_);
  const ui::WindowHandle frame = headless_.NewFrame();
  ui::Windows().Activate(frame);
  struct Case {
    std::string initial;
    std::string folder;
    std::string name;
  };
  // There are three cases: no path proposes nothing, a folder proposes the folder alone, and a
  // file inside it proposes its folder and its name.
  const Case cases[] = {
      {"", "", ""},
      {folder_.string(), folder_.string(), ""},
      {(folder_ / "site.jpg").string(), folder_.string(), "site.jpg"},
  };
  for (const Case& c : cases) {
    ui::FileChooserRequest seen;
    // The responder records the request it was shown and answers a file whose name differs in
    // case, to check that the answer is returned exactly as chosen.
    headless_->responder().file_chooser = [&](const ui::FileChooserRequest& r) {
      seen = r;
      return ui::FileChoice{{(folder_ / "gauge.JPG").string()}, 1};
    };
    std::string path;
    ASSERT_EQ(selector_->SelectOpenFile(
                  "Select Image File",
                  "Images Files (*.gif; *.jpg; *.jpeg;)|*.gif; *.jpg; *.jpeg;||", c.initial, &path),
              S_OK);
    EXPECT_EQ(path, (folder_ / "gauge.JPG").string());
    EXPECT_EQ(seen.mode, ui::ChooserMode::kOpenOne);
    EXPECT_EQ(seen.owner, frame);
    EXPECT_EQ(seen.title, "Select Image File");
    ASSERT_EQ(seen.filters.size(), 1u);
    // This filter text, with three patterns, parses into one filter of three patterns.
    EXPECT_EQ(seen.filters[0].patterns.size(), 3u);
    EXPECT_EQ(seen.initial_folder, c.folder) << c.initial;
    EXPECT_EQ(seen.initial_name, c.name) << c.initial;
  }
  // A responder that answers nullopt stands for a cancelled dialog. The path starts as "old" to
  // show that it is cleared.
  headless_->responder().file_chooser = [](const ui::FileChooserRequest&) { return std::nullopt; };
  std::string path = "old";
  ASSERT_EQ(selector_->SelectOpenFile("Select GEO file", "GEO Files (*.geo)|*.geo||", "", &path),
            S_OK);
  EXPECT_EQ(path, "");
}

// The selector only passes the default extension on, so ".geo" is added to "site" after the
// responder answers, in the toolkit's dialog.
TEST_F(FileSelectorTest, SaveAddsTheDefaultExtension) {
  headless_->responder().file_chooser = [&](const ui::FileChooserRequest& r) {
    EXPECT_EQ(r.mode, ui::ChooserMode::kSave);
    return ui::FileChoice{{(folder_ / "site").string()}, 1};
  };
  std::string path;
  ASSERT_EQ(
      selector_->SelectSaveFile("Select GEO file", "GEO Files (*.geo)|*.geo||", "", ".geo", &path),
      S_OK);
  EXPECT_EQ(path, (folder_ / "site.geo").string());
}

}  // namespace
