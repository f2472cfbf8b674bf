/*
 * Tests for the Site Explorer window that build folders, ratings and links on disk under the
 * fixture's site folder, reload the tree and compare TreeLines() with the expected lines. Each
 * line is the item's text, indented two spaces per level, with its image and selected image; these
 * match the header's constants: root 0/0, rating 3/3, folder 1 with the open-folder image 4.
 * Selections, double-clicks and label edits go through the headless toolkit and take effect once
 * DeliverAll runs. CancelAtFolder replaces the installed toolkit to cancel a scan at one folder.
 * SiteInFrameTest checks the window inside the program's own frame.
 */
#include "shell/site_explorer/site_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shell/site_explorer/site_test_util.h"
#include "shell/windows/main_frame_window.h"
#include "ui/resource_url.h"
#include "ui/toolkit_wrapper.h"

namespace tessaron::testing {
namespace {

// The headless toolkit, except that the user cancels the scan when it reaches `folder`
// (the progress window's status names it) and only then.
class CancelAtFolder final : public ui::ToolkitWrapper, public ui::ProgressWindowsWrapper {
 public:
  // previous_ is declared after folder_, so Install runs once both bases and folder_ exist; the
  // destructor installs the earlier toolkit again, so the object must outlive the scan it is meant
  // to cancel.
  CancelAtFolder(ui::Headless& headless, std::string folder)
      : ui::ToolkitWrapper(headless),
        ui::ProgressWindowsWrapper(headless),
        folder_(std::move(folder)),
        previous_(ui::Install(this)) {}
  ~CancelAtFolder() override { ui::Install(previous_); }

  // Returning itself sends every progress-window call to this object, so SetStatus and
  // CancelRequested below see the scan.
  ui::ProgressWindows& progress() override { return *this; }
  // Keeps the last status so CancelRequested can compare it, then forwards it so the headless
  // window still shows it.
  void SetStatus(ui::WindowHandle w, std::string_view text) override {
    status_ = text;
    ProgressWindowsWrapper::SetStatus(w, text);
  }
  // True only while the status names exactly this folder: for Sites()+"/B" that is "Loading
  // '<Sites>/B' ..."; the scans of A and C report other names and go on.
  bool CancelRequested(ui::WindowHandle) const override {
    return status_ == "Loading '" + folder_ + "' ...";
  }

 private:
  std::string folder_;
  std::string status_;
  ui::Toolkit* previous_;
};

using SiteWindowTest = SiteFixture;

TEST_F(SiteWindowTest, TheTreeShowsFoldersAndRatingsByKindAndEndsAtALinkLoop) {
  MakeRating("A");
  stdfs::create_directories(Sites() + "/A/sub");
  MakeRating("B/C");
  stdfs::create_directories(Sites() + "/B/D/E");
  WriteFileAt(Sites() + "/notes.txt", "not shown");
  Site().ReloadTree();
  // A rating is a leaf: A/sub does not appear under A, and notes.txt, being a file, does not
  // appear at all.
  const std::vector<std::string> tree = {"Sites (0/0)", "  A (3/3)",   "  B (1/4)",
                                         "    C (3/3)", "    D (1/4)", "      E (1/4)"};
  EXPECT_EQ(TreeLines(), tree);

  const auto selected = Site().SelectedItem();
  ASSERT_TRUE(selected);
  EXPECT_EQ(selected->kind, SiteItem::Kind::kRoot);
  EXPECT_EQ(selected->path, Sites());
  struct Case {
    const char* item;
    SiteItem::Kind kind;
    std::string path;
    std::string parent;
  };
  // The root's parent path is the root itself; every other parent path ends in '/', for example
  // Sites()+"/B/D/" for E.
  for (const Case& c :
       {Case{"", SiteItem::Kind::kRoot, Sites(), Sites()},
        Case{"A", SiteItem::Kind::kRating, Sites() + "/A", Sites() + "/"},
        Case{"B/C", SiteItem::Kind::kRating, Sites() + "/B/C", Sites() + "/B/"},
        Case{"B/D/E", SiteItem::Kind::kFolder, Sites() + "/B/D/E", Sites() + "/B/D/"}}) {
    Select(c.item);
    EXPECT_EQ(Site().SelectedItem()->kind, c.kind) << c.item;
    EXPECT_EQ(Site().SelectedItem()->path, c.path);
    EXPECT_EQ(Site().ParentPath(Item(c.item)), c.parent);
  }

  // A link back to B is listed where it stands and not entered again.
  stdfs::create_directory_symlink(Sites() + "/B", Sites() + "/B/D/E/up");
  Site().ReloadTree();
  std::vector<std::string> looped = tree;
  looped.push_back("        up (1/4)");
  EXPECT_EQ(TreeLines(), looped);
}

// A link out of the site folder (a shared drive linked into the sites, or the whole disk) is
// listed, never walked by a reload: what lies behind it is listed a folder at a time as the
// user opens each, and its ratings open from there.
TEST_F(SiteWindowTest, ALinkOutOfTheSitesIsListedAndOpenedOnlyByTheUser) {
  const std::string shared = testenv::WorkDir() + "/shared";
  stdfs::remove_all(shared);
  NewRatingIn(shared + "/Far Weir");
  stdfs::create_directories(shared + "/Deep/Deeper");
  NewRatingIn(shared + "/Rated");
  MakeRating("A");
  // Shared and Disk lead out of the site folder and Linked Rating leads to a rating outside it;
  // each is listed by its link name with no contents, and Linked Rating shows the rating image
  // because its target holds rating.tqdata.
  stdfs::create_directory_symlink(shared, Sites() + "/Shared");
  stdfs::create_directory_symlink("/", Sites() + "/Disk");
  stdfs::create_directory_symlink(shared + "/Rated", Sites() + "/Linked Rating");
  // A link within the site is walked as before: its target, met again, is not.
  stdfs::create_directories(Sites() + "/Z/C");
  // Inside sorts before Z, so the scan enters Z's folder through the link and lists C there; Z
  // itself is then already visited and is listed without children.
  stdfs::create_directory_symlink("Z", Sites() + "/Inside");
  Site().ReloadTree();
  const std::vector<std::string> start = {"Sites (0/0)",    "  A (3/3)",   "  Disk (1/4)",
                                          "  Inside (1/4)", "    C (1/4)", "  Linked Rating (3/3)",
                                          "  Shared (1/4)", "  Z (1/4)"};
  EXPECT_EQ(TreeLines(), start);

  // Selecting Shared lists its contents and expands it; the three lines go in at index 7, directly
  // after "  Shared (1/4)".
  headless->UserSelectItem(Tree(), Item("Shared"));
  headless->DeliverAll();
  EXPECT_TRUE(ui::Trees().IsExpanded(Tree(), Item("Shared")));
  std::vector<std::string> opened = start;
  opened.insert(opened.begin() + 7, {"    Deep (1/4)", "    Far Weir (3/3)", "    Rated (3/3)"});
  EXPECT_EQ(TreeLines(), opened);
  // Selecting Deep lists Deeper after it at index 8; selecting Shared a second time adds nothing,
  // because its contents were listed already.
  headless->UserSelectItem(Tree(), Item("Shared/Deep"));
  headless->UserSelectItem(Tree(), Item("Shared"));  // listed once
  headless->DeliverAll();
  std::vector<std::string> deeper = opened;
  deeper.insert(deeper.begin() + 8, "      Deeper (1/4)");
  EXPECT_EQ(TreeLines(), deeper);

  // The rating opens under the link's own path inside the sites, not under the path it resolves
  // to, and no message is shown.
  headless->UserDoubleClick(Tree(), Item("Shared/Far Weir"));
  headless->DeliverAll();
  ASSERT_NE(app->GetActiveSession(), nullptr);
  EXPECT_EQ(app->GetActiveSession()->GetPath(), Sites() + "/Shared/Far Weir/rating.tqdata");
  EXPECT_TRUE(TakeBoxes().empty());

  // A reload lists it anew, unopened.
  Site().ReloadTree();
  EXPECT_EQ(TreeLines(), start);
}

TEST_F(SiteWindowTest, ACancelledFolderStaysEmptyWhileItsSiblingsAreScanned) {
  for (const char* f : {"A/x", "B/y", "C/z"}) stdfs::create_directories(Sites() + "/" + f);
  const CancelAtFolder cancel(*headless, Sites() + "/B");
  ASSERT_EQ(app->GetProgressMonitor()->Begin(0, "Loading", -1, -1, -1), S_OK);
  // B is reached and cancelled, so it stays without y, while the scans of A before it and C after
  // it still list x and z.
  Site().ReloadTree();
  EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Sites (0/0)", "  A (1/4)", "    x (1/4)",
                                                   "  B (1/4)", "  C (1/4)", "    z (1/4)"}));
}

TEST_F(SiteWindowTest, PreviewsShowTheRatingsSettingsAndNothingForOtherItems) {
  MakeRating("Weir");
  // A rating file that is not a compound file: the item is still a rating by its file, but it has
  // no settings to preview.
  WriteFileAt(Sites() + "/Broken/rating.tqdata", "no compound file");
  stdfs::create_directories(Sites() + "/Folder");
  Site().ReloadTree();

  const std::string page =
      ui::FileUrlFromPath(ProgramFolder() + "Resources/SiteExplorer/DataInformation.htm");
  for (const auto& [pane, name] : {std::pair{Site().top_pane(), "SiteExplorer.htm"},
                                   std::pair{Site().preview_pane(), "DataInformation.htm"},
                                   std::pair{Site().bottom_pane(), "AppTasks.htm"}}) {
    const ui::PageScript shown = headless->Page(pane);
    EXPECT_EQ(shown.url(), ui::FileUrlFromPath(ProgramFolder() + "Resources/SiteExplorer/" + name));
    EXPECT_TRUE(shown.Object("Application"));
    EXPECT_TRUE(shown.Object("Commander"));
  }
  // Weir is selected before each item, so every pass checks that moving from a rating preview
  // drops its "Collection" object.
  for (const char* item : {"", "Folder", "Broken"}) {
    Select("Weir");
    Select(item);
    EXPECT_EQ(Preview().url(), page) << item;
    EXPECT_FALSE(Preview().Object("Collection")) << item;
  }
  Select("Weir");
  const auto settings = QueryAs<ICollection>(Preview().Object("Collection").get());
  ASSERT_TRUE(settings);
  // The rating's settings give the rating folder with a trailing '/' as "SessionPath".
  EXPECT_EQ(base_calls::Peek(settings.get(), Variant("SessionPath")).bstrVal(), Sites() + "/Weir/");
  EXPECT_TRUE(TakeBoxes().empty());  // an unreadable rating reports nothing
}

TEST_F(SiteWindowTest, PanesKeepTheirHeightsAndThePreviewChoiceOutlivesARestart) {
  const auto rects = [&] {
    return std::vector<ui::Rect>{
        ui::Windows().Bounds(Site().top_pane()), ui::Windows().Bounds(Site().tree()),
        ui::Windows().Bounds(Site().preview_pane()), ui::Windows().Bounds(Site().bottom_pane())};
  };
  EXPECT_TRUE(Site().preview_open());  // no setting: open
  // The window is 190 by 600: the tree takes what the panes leave, 600 - 60 - 270 - 165 = 105;
  // with the preview closed it gets 600 - 60 - 24 - 165 = 351, and the preview starts at 60 + 351
  // = 411.
  EXPECT_EQ(rects(),
            (std::vector<ui::Rect>{
                {0, 0, 190, 60}, {0, 60, 190, 105}, {0, 165, 190, 270}, {0, 435, 190, 165}}));
  Run("SiteWindowShowPreview");
  EXPECT_EQ(rects(),
            (std::vector<ui::Rect>{
                {0, 0, 190, 60}, {0, 60, 190, 351}, {0, 411, 190, 24}, {0, 435, 190, 165}}));
  // The choice is stored as a two-byte integer, 0 for closed.
  EXPECT_EQ(SettingAt("View/SiteExplorer/ShowPreview").vt(), VT_I2);
  EXPECT_EQ(SettingAt("View/SiteExplorer/ShowPreview").iVal(), 0);

  // The three panes need 60 + 24 + 165 = 249, more than 150, so the tree's height is held at 0
  // rather than going negative.
  ui::Windows().Move(Site().Window(), {0, 0, 190, 150});  // shorter than the panes
  EXPECT_EQ(ui::Windows().Bounds(Site().tree()).height, 0);

  // The new application reads "ShowPreview" = 0 from the stored settings, so the pane starts
  // closed, and a toggle then stores 1.
  app->Shutdown();
  app = ComPtr<Application>(new Application);
  app->SetFrameFactory(
      [this](Application& a, ICommander*) { return std::make_unique<SiteFrame>(a, log, Sites()); });
  ASSERT_TRUE(app->Init());
  EXPECT_FALSE(Site().preview_open());
  Run("SiteWindowShowPreview");
  EXPECT_EQ(SettingAt("View/SiteExplorer/ShowPreview").iVal(), 1);
}

TEST_F(SiteWindowTest, APreviewThatCannotBeShownEndsItsNotificationOnly) {
  stdfs::create_directories(Sites() + "/Folder");
  Site().ReloadTree();
  // A page the view refuses to show: a folder where the page should be.
  const std::string page = ProgramFolder() + "Resources/SiteExplorer/DataInformation.htm";
  stdfs::remove(page);
  // A folder in the page's place stops the preview view from loading it; the selection change must
  // still go through.
  stdfs::create_directories(page);
  headless->UserSelectItem(Tree(), Item("Folder"));
  headless->DeliverAll();
  EXPECT_EQ(ui::Trees().SelectedItem(Tree()), Item("Folder"));

  // The disk step of a new folder is done, and its item named, before its preview fails.
  Site().Run(SiteCommand::kAddFolder);
  headless->UserEndLabelEdit(Tree(), "Gauges");
  headless->DeliverAll();
  EXPECT_TRUE(stdfs::is_regular_file(Sites() + "/Folder/Gauges/folder.tqinfo"));
  EXPECT_EQ(ui::Trees().Item(Tree(), Item("Folder/Gauges")).text, "Gauges");
  EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(SiteWindowTest, OnlyARatingOpensFromTheTree) {
  const std::string weir = MakeRating("Weir");
  stdfs::create_directories(Sites() + "/Folder");
  Site().ReloadTree();
  // Neither the root nor a plain folder opens anything on a double-click.
  for (const char* item : {"", "Folder"}) {
    headless->UserDoubleClick(Tree(), Item(item));
    headless->DeliverAll();
  }
  EXPECT_TRUE(app->Sessions().Sessions().empty());
  headless->UserDoubleClick(Tree(), Item("Weir"));
  headless->DeliverAll();
  ASSERT_NE(app->GetActiveSession(), nullptr);
  EXPECT_EQ(app->GetActiveSession()->GetPath(), weir);
  // A second open of the same rating adds no session and shows "RatingAlreadyOpen" with the
  // rating's name.
  Run("SiteWindowOpenSelectedItem");  // the command finds it open already
  EXPECT_EQ(app->Sessions().Sessions().size(), 1u);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"RatingAlreadyOpen|Weir"});
}

TEST_F(SiteWindowTest, AnEmptyRootShowsSitesAloneAndEditsNothing) {
  Site().SetRootFolder("");
  EXPECT_EQ(TreeLines(), std::vector<std::string>{"Sites (0/0)"});
  // With no root every editing command does nothing: the tree is unchanged and no label editor is
  // opened.
  for (SiteCommand c : {SiteCommand::kAddFolder, SiteCommand::kAddData, SiteCommand::kRenameItem,
                        SiteCommand::kDeleteItem}) {
    Site().Run(c);
  }
  EXPECT_EQ(TreeLines(), std::vector<std::string>{"Sites (0/0)"});
  EXPECT_EQ(headless->LabelEditItem(Tree()), ui::TreeItem::kNone);

  // A missing root is made at the window's creation; one that cannot be made is shown.
  for (const std::string& root : {Sites() + "/made", Sites() + "/missing/deeper"}) {
    CSiteWindow other;
    other.Initialize(*app);
    other.SetRootFolder(root);
    ASSERT_NE(other.Create(Frame().Window(), {0, 0, 190, 600}), ui::WindowHandle::kNone);
    EXPECT_EQ(ui::Trees().ItemChildren(other.tree(), ui::TreeItem::kNone).size(), 1u);
  }
  EXPECT_TRUE(stdfs::is_directory(Sites() + "/made"));
  EXPECT_EQ(TakeBoxes(),
            std::vector<std::string>{"UnableToCreateFolder|" + Sites() + "/missing/deeper"});

  // A relative root is taken from the working folder.
  stdfs::create_directories(testenv::WorkDir() + "/rel/X");
  // The relative folder is resolved against the working folder and its trailing '/' is dropped.
  Site().SetRootFolder("rel/");
  EXPECT_EQ(Site().root_folder(), testenv::WorkDir() + "/rel");
  EXPECT_EQ(TreeLines(), (std::vector<std::string>{"Sites (0/0)", "  X (1/4)"}));
}

// The program's own frame holds the Site Explorer as its left pane.
struct SiteInFrameTest : ShellFixture {
  void SetUp() override {
    ShellFixture::SetUp();
    WriteFileAt(LanguageFolder() + "English.xml", SiteXml());
    ASSERT_TRUE(app->Init());
  }
};

TEST_F(SiteInFrameTest, TheFramesLeftPaneIsTheSiteTreeAndRenamedRatingsKeepTheirTabs) {
  // The frame's left pane is a CSiteWindow, 190 wide, whose root is the defaults' site folder made
  // in the working folder.
  auto* site = dynamic_cast<CSiteWindow*>(&app->Frame()->Explorer());
  ASSERT_NE(site, nullptr);
  EXPECT_EQ(ui::Windows().Bounds(site->Window()).width, 190);
  // The defaults' relative site folder, made in the working folder.
  EXPECT_EQ(site->root_folder(), testenv::WorkDir() + "/" + kDefaultsSitePath);
  EXPECT_TRUE(boxes.empty());

  const std::string folder = site->root_folder() + "/Weir";
  stdfs::create_directories(folder);
  // A session is saved into the folder to make it a rating and then removed, so the rating is not
  // open before the double-click.
  CSession* s = app->Sessions().CreateSession(nullptr, "", nullptr);
  ASSERT_TRUE(s->Save(folder + "/rating.tqdata"));
  app->Sessions().RemoveSession(s);
  site->ReloadTree();
  const ui::WindowHandle tree = site->tree();
  // After the reload the root is selected, so its first child is the Weir item.
  const ui::TreeItem weir = ui::Trees().ItemChildren(tree, ui::Trees().SelectedItem(tree)).at(0);
  headless->UserDoubleClick(tree, weir);
  headless->DeliverAll();
  const auto& container = static_cast<CMainFrame*>(app->Frame())->Container();
  ASSERT_EQ(ui::Tabs().TabCount(container.tab_strip()), 1);
  EXPECT_EQ(ui::Tabs().TabText(container.tab_strip(), 0), "Weir");

  // Renaming the open rating moves its folder; the open session follows it, so the tab text and
  // the session path both change to the new name.
  site->Run(SiteCommand::kRenameItem);
  headless->UserEndLabelEdit(tree, "Main Weir");
  headless->DeliverAll();
  EXPECT_EQ(ui::Tabs().TabText(container.tab_strip(), 0), "Main Weir");
  EXPECT_EQ(app->GetActiveSession()->GetPath(), site->root_folder() + "/Main Weir/rating.tqdata");
}

}  // namespace
}  // namespace tessaron::testing
