// Helpers shared by the Site Explorer's tests: an Application started with a frame whose
// left pane is a real CSiteWindow over the test's "Sites" folder and whose session windows
// hold real sessions, ratings written by the session code, the tree as text, and the
// message boxes shown as "key|parameter".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "shell/commands/commands_test_util.h"
#include "shell/site_explorer/site_window.h"

namespace tessaron::testing {

// A frame of RatingFrame's session windows with a CSiteWindow on its left.
class SiteFrame final : public NullFrame {
 public:
  SiteFrame(Application& app, RatingLog& log, const std::string& root)
      : ratings_(app, log), root_(root) {
    site_.Initialize(app);
  }
  bool Create() override {
    if (!ratings_.Create()) return false;
    site_.SetRootFolder(root_);
    if (site_.Create(ratings_.Window(), {0, 0, 190, 600}) == ui::WindowHandle::kNone) {
      return false;
    }
    site_.LoadPreviewPages();
    return true;
  }
  ui::WindowHandle Window() const override { return ratings_.Window(); }
  SessionWindowContainer& Container() override { return ratings_.Container(); }
  SiteExplorer& Explorer() override { return site_; }
  CSiteWindow& Site() { return site_; }

 private:
  RatingFrame ratings_;
  CSiteWindow site_;
  std::string root_;
};

// Every message box text is its key, '|' and its first parameter.
inline std::string SiteXml() {
  Texts errors, warnings;
  for (const char* key :
       {"Error", "UnableToCreateFolder", "UnableToCreateFileAlreadyExists", "UnableToRenameFolder",
        "UnableToRenameFile", "UnableToMoveFile", "UnableToDeleteFolder", "UnableToDeleteFile",
        "UnableToSaveFile", "UnableToOpenFile", "UnableToSaveNoFolder", "UnableToSaveNotAllowed"}) {
    errors.emplace_back(key, std::string(key) + "|%1");
  }
  for (const char* key : {"UnableToRenameOpenElsewhere", "UnableToMoveOpenElsewhere",
                          "UnableToDeleteOpenElsewhere"}) {
    errors.emplace_back(key, std::string(key) + "|%1|%2");
  }
  for (const char* key :
       {"DeleteFolder", "DeleteFile", "QuestionDeleteThisFolder", "QuestionDeleteThisFile"}) {
    warnings.emplace_back(key, std::string(key) + "|%1");
  }
  return LanguageXml(
      {{"Messages", {{"OpenRating", "OpenRating|"}, {"RatingAlreadyOpen", "RatingAlreadyOpen|%1"}}},
       {"Warnings", warnings},
       {"Errors", errors}},
      {});
}

struct SiteFixture : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    WriteFileAt(LanguageFolder() + "English.xml", SiteXml());
    for (const char* page : {"SiteExplorer.htm", "DataInformation.htm", "AppTasks.htm"}) {
      WriteFileAt(ProgramFolder() + "Resources/SiteExplorer/" + page, "<html></html>\n");
    }
    stdfs::create_directories(Sites());
    app->SetFrameFactory([this](Application& a, ICommander*) {
      return std::make_unique<SiteFrame>(a, log, Sites());
    });
    ASSERT_TRUE(app->Init());
  }

  static std::string Sites() { return testenv::WorkDir() + "/Sites"; }
  SiteFrame& Frame() { return *static_cast<SiteFrame*>(app->Frame()); }
  CSiteWindow& Site() { return Frame().Site(); }
  ui::WindowHandle Tree() { return Site().tree(); }

  // Writes a new rating file into the folder `relative` of the site (made when missing);
  // answers the file's path.
  std::string MakeRating(const std::string& relative) {
    return NewRatingIn(Sites() + "/" + relative, CSiteWindow::kRatingFile);
  }
  // Opens the rating file `path` in a session window; its session.
  CSession* Open(const std::string& path) {
    EXPECT_TRUE(app->OpenDataSession(path));
    return app->GetActiveSession();
  }

  // The tree, one line per item: two spaces per level, the text and "(image/selected)".
  std::vector<std::string> TreeLines() {
    std::vector<std::string> lines;
    AddLines(ui::TreeItem::kNone, 0, &lines);
    return lines;
  }
  void AddLines(ui::TreeItem parent, int depth, std::vector<std::string>* lines) {
    for (const ui::TreeItem item : ui::Trees().ItemChildren(Tree(), parent)) {
      const ui::TreeItemSpec item_desc = ui::Trees().Item(Tree(), item);
      lines->push_back(std::string(2 * depth, ' ') + item_desc.text + " (" +
                       std::to_string(item_desc.image) + "/" +
                       std::to_string(item_desc.selected_image) + ")");
      AddLines(item, depth + 1, lines);
    }
  }
  // The item reached from the root by the texts of `path` ("B/C"; "" for the root).
  ui::TreeItem Item(const std::string& path) {
    ui::TreeItem item = ui::Trees().ItemChildren(Tree(), ui::TreeItem::kNone).at(0);
    std::string rest = path;
    while (!rest.empty()) {
      const auto cut = rest.find('/');
      const std::string name = rest.substr(0, cut);
      rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
      ui::TreeItem next = ui::TreeItem::kNone;
      for (const ui::TreeItem child : ui::Trees().ItemChildren(Tree(), item)) {
        if (ui::Trees().Item(Tree(), child).text == name) next = child;
      }
      if (next == ui::TreeItem::kNone) ADD_FAILURE() << "no item " << path;
      item = next;
    }
    return item;
  }
  void Select(const std::string& path) { ui::Trees().SelectItem(Tree(), Item(path)); }
  // Runs the command through the router, as a page does.
  void Run(const std::string& name) {
    auto parameters = base_calls::Create<ICollection>(base::kClsidCollection);
    Variant result;
    ASSERT_EQ(app->GetCommander()->Execute(name, parameters.get(), &result), S_OK);
  }
  // The boxes shown since the last call, each as its text.
  std::vector<std::string> TakeBoxes() {
    std::vector<std::string> texts;
    for (const auto& box : boxes) texts.push_back(box.text);
    boxes.clear();
    return texts;
  }
  // The page the preview pane shows and its "Collection".
  ui::PageScript Preview() { return headless->Page(Site().preview_pane()); }

  RatingLog log;
};

}  // namespace tessaron::testing
