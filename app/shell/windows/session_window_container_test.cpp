// The session container: its windows and tabs as ratings open and close, activation by path
// and by the user's tab, and the ratings that open no window.
#include "shell/windows/session_window_container.h"

#include <gtest/gtest.h>

#include "shell/windows/windows_test_util.h"
#include "storage/storage.h"
#include "testing/held_elsewhere.h"
#include "ui/image_list.h"

namespace tessaron::testing {
namespace {

using ContainerTest = WindowsFixture;

// Each step closes one window through the application and then checks the tab texts, the active
// index, the strip's selection, each tab's image and that only the active window is visible.
TEST_F(ContainerTest, TabsFollowTheRatingsOpenedAndClosedAndTheStartPageComesBack) {
  CSessionWindowContainer& c = Container();
  std::vector<CSessionWindow*> w;
  for (const char* name : {"A", "B", "C"}) w.push_back(Open(name));
  EXPECT_EQ(headless->ImagesOf(c.tab_strip()), ui::IconImages({215, 201, 202, 204, 205}));
  struct Step {
    int close;  // the window of w closed first, -1 for none
    std::vector<std::string> tabs;
    int active;
  };
  // The first row is the state after the three opens: the last one opened is active. Every later
  // row expects index 0 active, because TakeOut always makes the first remaining window active.
  const Step steps[] = {
      {-1, {"A", "B", "C"}, 2},
      {1, {"A", "C"}, 0},  // the second of three: the first stays active
      {0, {"C"}, 0},       // the first: the former second is first and active
      {2, {}, -1},         // the only one
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.close);
    if (step.close >= 0) app->CloseSession(w[step.close]->Session());
    EXPECT_EQ(TabTexts(c.tab_strip()), step.tabs);
    EXPECT_EQ(c.GetWindowCount(), static_cast<int>(step.tabs.size()));
    EXPECT_EQ(c.active_index(), step.active);
    EXPECT_EQ(ui::Tabs().SelectedTab(c.tab_strip()), step.active);
    for (int i = 0; i < c.GetWindowCount(); ++i) {
      EXPECT_EQ(ui::Tabs().TabImage(c.tab_strip(), i), 3);
      EXPECT_EQ(ui::Windows().IsVisible(c.WindowAt(i)->window()), i == step.active);
    }
  }
  // With every rating closed, nothing is active, the strip and pane are hidden, and the frame's
  // start page is visible again.
  EXPECT_EQ(c.ActiveSessionWindow(), nullptr);
  EXPECT_FALSE(ui::Windows().IsVisible(c.tab_strip()));
  EXPECT_FALSE(ui::Windows().IsVisible(c.window()));
  EXPECT_TRUE(ui::Windows().IsVisible(Frame().StartPageHost()));
}

TEST_F(ContainerTest, ActivationByPathComparesExactlyAndTabsFollowARenamedRating) {
  CSessionWindowContainer& c = Container();
  CSessionWindow* upper = Open("Weir");
  // The lower-case name makes a separate rating file, and so a second window.
  CSessionWindow* lower = Open("weir");  // another rating on this system
  ASSERT_TRUE(upper && lower && upper != lower);
  const std::string upper_path = upper->Session()->GetPath();
  c.ActivateByPath(upper_path);
  EXPECT_EQ(c.ActiveSessionWindow(), upper);
  c.ActivateByPath(lower->Session()->GetPath());
  EXPECT_EQ(c.ActiveSessionWindow(), lower);
  // The upper-case spelling of the folder matches neither path, so the active window stays as it
  // was.
  c.ActivateByPath(testenv::Root() + "/Sites/WEIR/rating.tqdata");  // none matches
  EXPECT_EQ(c.ActiveSessionWindow(), lower);
  // Opening the open one again only brings it forward.
  EXPECT_TRUE(app->OpenDataSession(upper_path));
  EXPECT_EQ(c.GetWindowCount(), 2);
  EXPECT_EQ(c.ActiveSessionWindow(), upper);

  // After the path changes, RebuildTabs relabels the tab, and the label follows the new folder's
  // name.
  upper->Session()->SetPath(testenv::Root() + "/Sites/Renamed/rating.tqdata");
  c.RebuildTabs();
  EXPECT_EQ(TabTexts(c.tab_strip()), (std::vector<std::string>{"Renamed", "weir"}));
}

// A rating held by another program says so on its tab, and on the frame's title while it
// is the one shown.
TEST_F(ContainerTest, AReadOnlyRatingSaysSoOnItsTabAndInTheTitleWhileShown) {
  // The language file supplies the "(read only)" text that both the tab label and the frame title
  // use.
  Texts plain = EnglishTabTexts();
  plain.emplace_back("ReadOnly", "(read only)");
  WriteFileAt(LanguageFolder() + "English.xml",
              LanguageXml({{"Messages", {{"OpenRating", "Open Rating"}}}}, plain));
  app->SelectLanguage("English");
  CSessionWindowContainer& c = Container();
  const ui::WindowHandle frame = Frame().Window();
  Open("Weir");
  EXPECT_EQ(ui::Windows().Text(frame), "Kestrin Tessaron v1.21");
  const std::string held = NewRating("Dam");
  // The file is held open elsewhere, so the second rating opens read only.
  const testenv::HeldElsewhere other(held);
  ASSERT_TRUE(other.held());
  ASSERT_TRUE(app->OpenDataSession(held));
  ASSERT_TRUE(c.ActiveSessionWindow()->Session()->IsReadOnly());
  EXPECT_EQ(TabTexts(c.tab_strip()), (std::vector<std::string>{"Weir", "Dam (read only)"}));
  EXPECT_EQ(ui::Windows().Text(frame), "Kestrin Tessaron v1.21 (read only)");
  c.Activate(0);
  EXPECT_EQ(ui::Windows().Text(frame), "Kestrin Tessaron v1.21");
  // Closing the first window makes the former second one, the read-only rating, active, so the
  // title gets its suffix again.
  app->CloseSession(c.WindowAt(0)->Session());
  EXPECT_EQ(ui::Windows().Text(frame), "Kestrin Tessaron v1.21 (read only)");
}

TEST_F(ContainerTest, TheUsersTabActivatesItsWindowWithoutNavigating) {
  CSessionWindowContainer& c = Container();
  CSessionWindow* first = Open("A");
  Open("B");
  // The page log is cleared so that the final check sees only the navigations made by the tab
  // choices.
  headless->ClearPageLog();
  // A user's tab choice reaches OnTabSelected, which only calls Activate; Activate never shows a
  // page.
  headless->UserSelectTab(c.tab_strip(), 0);
  headless->DeliverAll();
  EXPECT_EQ(c.ActiveSessionWindow(), first);
  EXPECT_TRUE(ui::Windows().IsVisible(first->window()));
  EXPECT_FALSE(ui::Windows().IsVisible(c.WindowAt(1)->window()));
  c.Activate(1);  // the program's selection is not told back to the container
  EXPECT_EQ(ui::Tabs().SelectedTab(c.tab_strip()), 1);
  EXPECT_TRUE(headless->PageLog().empty());
}

TEST_F(ContainerTest, EachOfThreeWindowsClosesByItsOwnCloseBox) {
  CSessionWindowContainer& c = Container();
  for (const char* name : {"A", "B", "C"}) Open(name);
  // Closing index 1 of A, B, C leaves A and C; index 0 then closes A, and index 0 once more closes
  // C.
  for (const int index : {1, 0, 0}) {
    SCOPED_TRACE(index);
    CSessionWindow* window = c.WindowAt(index);
    c.Activate(index);
    const ui::Rect box = window->layout().close_box;
    // The click lands one pixel inside the close box, and the event is a release, which is what
    // OnMouseButton acts on.
    headless->UserMouse(window->window(), {ui::MouseButton::kLeft, false, box.x + 1, box.y + 1});
    headless->DeliverAll();
  }
  EXPECT_EQ(c.GetWindowCount(), 0);
  EXPECT_TRUE(app->Sessions().Sessions().empty());
}

TEST_F(ContainerTest, AFrameClosedWithSeveralRatingsOpenDestroysTheirWindowsAndEnds) {
  CSessionWindowContainer& c = Container();
  // The container's own window and strip are collected too, so the check covers them along with
  // the three session windows.
  std::vector<ui::WindowHandle> windows{c.tab_strip(), c.window()};
  for (const char* name : {"A", "B", "C"}) windows.push_back(Open(name)->window());
  headless->UserClose(Frame().Window());
  headless->DeliverAll();
  for (const ui::WindowHandle w : windows) EXPECT_FALSE(ui::Windows().IsWindow(w));
  EXPECT_EQ(c.GetWindowCount(), 0);
}

TEST_F(ContainerTest, APageThatClosesItsOwnRatingKeepsItsWindowUntilItsCallReturns) {
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  // The page reaches the router through its Application and runs CloseSession.
  Variant commander;
  // The page reaches its command router through the Application object that ShowPage put into the
  // object map.
  ASSERT_EQ(headless->Page(window->host()).Get("Application", "Commander", &commander), S_OK);
  ASSERT_EQ(commander.vt(), VT_DISPATCH);
  IDispatch* router = commander.pdispVal();
  DISPID execute = 0;
  ASSERT_EQ(router->GetIDsOfNames("Execute", &execute), S_OK);
  std::vector<Variant> args{Variant(std::string("CloseSession"))};
  Variant result;
  ASSERT_EQ(router->Invoke(execute, DISPATCH_METHOD, args, &result), S_OK);
  // The window left the list during the call, but since no handler scope was running, its freeing
  // was only posted; DeliverAll runs that task.
  EXPECT_EQ(Container().GetWindowCount(), 0);
  headless->DeliverAll();  // the window object goes once the event is done
  EXPECT_TRUE(app->Sessions().Sessions().empty());
}

TEST_F(ContainerTest, ARatingThatCannotBeReadOrAWindowWithoutTabsOpensNothing) {
  const std::string folder = testenv::Root() + "/Sites/Bad/";
  stdfs::create_directories(folder);
  const std::string path = folder + "rating.tqdata";
  const auto no_pages = [&] {
    ComPtr<IStorage> root;
    // This makes a compound file with only a Settings storage, so the rating has no pages to load.
    ASSERT_EQ(StgCreateDocfile(path, STGM_READWRITE | STGM_CREATE, root.put()), S_OK);
    ComPtr<IStorage> settings;
    ASSERT_EQ(root->CreateStorage("Settings", STGM_READWRITE | STGM_CREATE, settings.put()), S_OK);
    ASSERT_EQ(root->Commit(), S_OK);
  };
  struct Case {
    const char* what;
    std::function<void()> write;
    bool fail_tabs;
  };
  const Case cases[] = {
      {"zero bytes", [&] { WriteFileAt(path, ""); }, false},
      {"no compound file", [&] { WriteFileAt(path, "not a rating"); }, false},
      {"no pages", no_pages, false},
      {"no tab strip", [&] { NewRating("Bad"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write();
    std::ifstream in(path, std::ios::binary);
    // The file's bytes are taken before the attempt and compared with the bytes after it, which
    // shows that a failed open leaves the file unchanged.
    const std::string before{std::istreambuf_iterator<char>(in), {}};
    headless->FailCreation([&](const ui::CreationRequest& r) {
      return c.fail_tabs && r.control == ui::Control::kTabStrip;
    });
    boxes.clear();
    EXPECT_FALSE(app->OpenDataSession(path));
    headless->FailCreation({});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    // Each case, including the missing tab strip, gives the same one message box naming the path.
    EXPECT_EQ(boxes[0].text, path + " cannot be opened.");
    EXPECT_EQ(Container().GetWindowCount(), 0);
    EXPECT_EQ(ui::Tabs().TabCount(Container().tab_strip()), 0);
    EXPECT_TRUE(app->Sessions().Sessions().empty());
    std::ifstream again(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), before);
  }
}

TEST_F(ContainerTest, APageThatCannotBeShownInATabEventIsReportedAndTheWindowStaysAsItWas) {
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  // A page that leads out of Resources cannot be navigated to.
  const std::string page = app->GetViewsFolder() + "SiteInformation.htm";
  stdfs::remove(page);
  WriteFileAt(testenv::Root() + "/outside.htm", "<html></html>");
  // The page file is replaced by a link to a file outside Resources, so navigating to tab 1
  // raises.
  stdfs::create_symlink(testenv::Root() + "/outside.htm", page);
  boxes.clear();
  headless->UserSelectTab(window->tab_strip(), 1);
  headless->DeliverAll();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Error");
  EXPECT_NE(boxes[0].text.find("Resources"), std::string::npos) << boxes[0].text;
  // The title, the strip's selection and the page shown are all still those of the start tab.
  EXPECT_EQ(window->title(), "Start Here");
  EXPECT_EQ(window->CurrentPageName(), "QuickStart");
  EXPECT_EQ(headless->Page(window->host()).url(), ViewUrl("QuickStart"));
  // ReShowPage uses the restored page name, so it shows the start page again.
  window->ReShowPage();  // the current page is still the one shown
  EXPECT_EQ(headless->Page(window->host()).url(), ViewUrl("QuickStart"));
}

}  // namespace
}  // namespace tessaron::testing
