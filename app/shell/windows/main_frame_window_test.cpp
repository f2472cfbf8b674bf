// The main frame: its layout for any client size and number of open ratings, the start page
// and the Tutorial with their objects, and the key filter in front of every window.
#include "shell/windows/main_frame_window.h"

#include <gtest/gtest.h>

#include "base/type_library.h"
#include "base/ui_manager.h"
#include "shell/windows/windows_test_util.h"

namespace tessaron::testing {
namespace {

using FrameTest = WindowsFixture;

// Each width goes through none open, one open, then closed again. At 150 wide, the test checks
// that the rest clamps to width 0.
TEST_F(FrameTest, TheSiteExplorerKeeps190PixelsAndTheRestShowsTheStartPageOrTheRatings) {
  const ui::WindowHandle site = Frame().Site().Window();
  const ui::WindowHandle start = Frame().StartPageHost();
  const ui::WindowHandle container = Container().window();
  // Under 190 pixels the rest is empty, never negative.
  for (const ui::Size client : {ui::Size{1000, 700}, ui::Size{150, 300}}) {
    SCOPED_TRACE(client.width);
    // Moving the frame runs OnSized and so UpdateLayout; the expected rectangles treat these
    // bounds as the client size.
    ui::Windows().Move(Frame().Window(), {0, 0, client.width, client.height});
    // For 1000 x 700 the rest is {190,0,810,700}; for 150 x 300 it is {190,0,0,300}.
    const ui::Rect rest{190, 0, std::max(client.width - 190, 0), client.height};
    CSessionWindow* window = nullptr;
    for (const int open : {0, 1, 0}) {
      // The name carries the width, so each pass opens its own rating.
      if (open == 1) window = Open("Weir" + std::to_string(client.width));
      // Closing the only session must bring the start page back and hide the container.
      if (open == 0 && window) app->CloseSession(window->Session());
      SCOPED_TRACE(open);
      EXPECT_EQ(ui::Windows().Bounds(site), (ui::Rect{0, 0, 190, client.height}));
      EXPECT_EQ(ui::Windows().Bounds(start), rest);
      EXPECT_EQ(ui::Windows().Bounds(container), rest);
      EXPECT_EQ(ui::Windows().IsVisible(start), open == 0);
      EXPECT_EQ(ui::Windows().IsVisible(container), open == 1);
    }
  }
}

TEST_F(FrameTest, TheStartPageIsHandedTheApplicationTheCommanderAndTheTextsAtEveryShow) {
  const ui::WindowHandle start = Frame().StartPageHost();
  // Create already showed "Start" once, so this call makes two navigations and two handings of
  // objects.
  Frame().ShowPage("Start");
  EXPECT_EQ(UrlsShown(start), (std::vector<std::string>{ViewUrl("Start"), ViewUrl("Start")}));
  const void* application = static_cast<IApplication*>(app.get());
  ui::PageScript page = headless->Page(start);
  const std::vector<std::pair<std::string, const void*>> objects{
      {"Application", application},
      {"Commander", page.Object("Commander").get()},
      {"Language", app->LanguageTexts()}};
  EXPECT_TRUE(objects[1].second);
  EXPECT_EQ(LastObjects(start), objects);
  std::size_t handings = 0;
  // Counts the log entries in which the start host was handed objects.
  for (const auto& e : headless->PageLog()) handings += e.host == start && e.objects_handed;
  EXPECT_EQ(handings, 2u);
}

TEST_F(FrameTest, TheTutorialIsAnOwnedWindowShownAndHiddenOnRequest) {
  const CHtmlWindow& tutorial = Frame().Tutorial();
  const ui::WindowHandle w = tutorial.window();
  EXPECT_EQ(headless->KindOf(w), ui::WindowKind::kTopLevel);
  EXPECT_EQ(ui::Windows().OwnerOf(w), Frame().Window());
  EXPECT_EQ(ui::Windows().Text(w), "Tutorial");
  EXPECT_EQ(ui::Windows().Bounds(w), (ui::Rect{0, 0, 500, 700}));
  EXPECT_EQ(headless->Page(tutorial.host()).url(), PageUrl(app->GetHelpFolder() + "Tutorial1.htm"));
  const auto objects = LastObjects(tutorial.host());
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects[0].first, "Application");
  EXPECT_EQ(objects[1].first, "Commander");
  EXPECT_EQ(objects[2].first, "Language");
  // Its host keeps its creation size until the window first shows, then fills it.
  EXPECT_EQ(ui::Windows().Bounds(tutorial.host()), (ui::Rect{0, 0, 10, 25}));
  // Two rounds show that the same window is shown again after a hide and that its host fills the
  // 500 x 700 window each time.
  for (int round = 0; round < 2; ++round) {
    EXPECT_FALSE(ui::Windows().IsVisible(w));
    Frame().ShowTutorial();
    EXPECT_TRUE(ui::Windows().IsVisible(w));
    EXPECT_EQ(ui::Windows().Bounds(tutorial.host()), (ui::Rect{0, 0, 500, 700}));
    Frame().HideTutorial();
  }
  // Moving the Tutorial resizes its host through OnSized.
  ui::Windows().Move(w, {0, 0, 400, 300});
  EXPECT_EQ(ui::Windows().Bounds(tutorial.host()), (ui::Rect{0, 0, 400, 300}));
  // A close request destroys it; hiding then acts on no window, and showing makes it again.
  headless->UserClose(w);
  // DeliverAll runs the queued close request; OnCloseRequest destroys the window, and OnDestroyed
  // resets the handle.
  headless->DeliverAll();
  EXPECT_FALSE(ui::Windows().IsWindow(w));
  EXPECT_EQ(tutorial.window(), ui::WindowHandle::kNone);
  Frame().HideTutorial();
  // ShowTutorial makes the window again through CreateTutorial, so it gets the Tutorial page and
  // the 500 x 700 host once more.
  Frame().ShowTutorial();
  const ui::WindowHandle again = tutorial.window();
  ASSERT_TRUE(ui::Windows().IsWindow(again));
  EXPECT_TRUE(ui::Windows().IsVisible(again));
  EXPECT_EQ(ui::Windows().OwnerOf(again), Frame().Window());
  EXPECT_EQ(headless->Page(tutorial.host()).url(), PageUrl(app->GetHelpFolder() + "Tutorial1.htm"));
  EXPECT_EQ(ui::Windows().Bounds(tutorial.host()), (ui::Rect{0, 0, 500, 700}));
}

TEST_F(FrameTest, TheKeyFilterConsumesF12AndBoundKeysAndOffersOnlyTheViewsKeysToItsPage) {
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  const ui::WindowHandle host = window->host();
  // A child of the session host shows that keys aimed inside the view are offered too.
  const ui::WindowHandle inside = headless.NewChild(host);
  const ui::WindowHandle site = Frame().Site().Window();
  // The page consumes only A, so any other key it is offered comes back unconsumed.
  headless->SetPageKeyHandler([](ui::WindowHandle, const ui::KeyEvent& e) {
    return e.key == ui::CharKey('A');  // the page uses A
  });
  struct Case {
    const char* what;
    ui::KeyEvent event;
    bool hide_host;
    bool consumed;
    bool offered;
  };
  const Case cases[] = {
      {"F12 pressed", {ui::Key::kF12, 0, true, host}, false, true, false},
      {"F12 released", {ui::Key::kF12, 0, false, host}, false, false, true},
      {"a bound key", {ui::CharKey('T'), ui::kCtrl, true, host}, false, true, false},
      {"a key the page uses", {ui::CharKey('A'), 0, true, host}, false, true, true},
      {"a key inside the view", {ui::Key::kF7, 0, true, inside}, false, false, true},
      {"a key at the Site Explorer", {ui::Key::kF7, 0, true, site}, false, false, false},
      {"a key at a hidden view", {ui::Key::kF7, 0, true, host}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets the host's visibility before the call, and only the last case hides it.
    ui::Windows().Show(host, c.hide_host ? ui::ShowState::kHidden : ui::ShowState::kNormal);
    // The offered count is taken before the call, so each case sees only its own offer.
    const std::size_t before = headless->KeysOffered(host).size();
    EXPECT_EQ(Frame().PreTranslateKey(c.event), c.consumed);
    EXPECT_EQ(headless->KeysOffered(host).size() - before, c.offered ? 1u : 0u);
  }
  EXPECT_TRUE(ui::Windows().IsVisible(Frame().Tutorial().window()));  // Ctrl+T ran its command
}

TEST_F(FrameTest, CtrlTabAndCtrlPageKeysOfTheShippedTableGoRoundTheRatingsPages) {
  stdfs::copy_file(std::string(TESSARON_SOURCE_DIR) + "/Resources/Accelerators/Global.acc",
                   app->GetAcceleratorsFolder() + "Global.acc",
                   stdfs::copy_options::overwrite_existing);
  // Reads the copied shipped file into the first table.
  Frame().LoadAccelerators();
  // Without a rating the keys are taken and do nothing.
  EXPECT_TRUE(Frame().PreTranslateKey({ui::Key::kTab, ui::kCtrl, true, Frame().Window()}));
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  const struct {
    ui::Key key;
    std::uint32_t modifiers;
    const char* page;
  } cases[] = {
      {ui::Key::kTab, ui::kCtrl, "SiteInformation"},
      {ui::Key::kPageDown, ui::kCtrl, "Stage-Area"},
      {ui::Key::kTab, ui::kCtrl | ui::kShift, "SiteInformation"},
      {ui::Key::kPageUp, ui::kCtrl, "QuickStart"},
      {ui::Key::kPageUp, ui::kCtrl, "Analysis"},  // round from the first to the last
      {ui::Key::kTab, ui::kCtrl, "QuickStart"},   // and back
  };
  // Each case starts from the page the last one left, so the order matters. QuickStart goes to
  // SiteInformation, Stage-Area, SiteInformation and QuickStart, then wraps to Analysis and back
  // to QuickStart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_TRUE(Frame().PreTranslateKey({c.key, c.modifiers, true, window->host()}));
    EXPECT_EQ(window->CurrentPageName(), c.page);
    EXPECT_EQ(headless->Page(window->host()).url(),
              PageUrl(app->GetViewsFolder() + c.page + ".htm"));
  }
}

TEST_F(FrameTest, PageUrlsEncodeAProgramFolderWithABlankAndAHash) {
  // The fixture's app is shut down so that a new one can start from a folder whose name has a
  // blank and a hash.
  app->Shutdown();
  const stdfs::path work = stdfs::current_path();
  const stdfs::path program = work / "Prog ram #1";
  stdfs::create_directories(program);
  // The resources and the settings file are copied so that Init finds them in the new folder.
  stdfs::copy(work / "Resources", program / "Resources", stdfs::copy_options::recursive);
  stdfs::copy(work / kSettingsFile, program / kSettingsFile);
  stdfs::current_path(program);
  app = ComPtr<Application>(new Application);
  const bool started = app->Init();
  CSessionWindow* window = started ? Open("Weir") : nullptr;
  const std::string start = headless->Page(Frame().StartPageHost()).url();
  const std::string tutorial = headless->Page(Frame().Tutorial().host()).url();
  const std::string rating = window ? headless->Page(window->host()).url() : "";
  // The app is shut down and the folder restored before the asserts, so a failing assert cannot
  // leave the process in the copied folder.
  app->Shutdown();
  stdfs::current_path(work);
  ASSERT_TRUE(started);
  // The blank becomes %20 and # becomes %23, so "Prog ram #1" appears as "Prog%20ram%20%231".
  const std::string folder = "file://" + work.string() + "/Prog%20ram%20%231/Resources/";
  EXPECT_EQ(start, folder + "Views/Start.htm");
  EXPECT_EQ(tutorial, folder + "Help/Tutorial1.htm");
  // A newly opened rating shows QuickStart first.
  EXPECT_EQ(rating, folder + "Views/QuickStart.htm");
}

TEST_F(FrameTest, TheShippedGlobalTableBindsNoKeyThatTypesOrEditsText) {
  // A manager of its own reads the shipped file directly, apart from the frame's tables.
  auto manager = base_calls::Create<IUIManager2>(base::kClsidUIManager);
  ASSERT_EQ(manager->Initialize(app->GetCommander().get()), S_OK);
  ComPtr<IAcceleratorTable> table;
  ASSERT_EQ(manager->get_Accelerators(table.put()), S_OK);
  VARIANT_BOOL loaded = VARIANT_FALSE;
  ASSERT_EQ(
      table->Load(std::string(TESSARON_SOURCE_DIR) + "/Resources/Accelerators/Global.acc", &loaded),
      S_OK);
  // Here the file must load, whereas at startup a failed load is silent.
  ASSERT_EQ(loaded, VARIANT_TRUE);
  LONG count = 0;
  table->get_Count(&count);
  EXPECT_GT(count, 0);
  // These are the keys that type or move the caret. Each one, plain or with Shift, must answer
  // S_FALSE so the filter passes it on to the page. Ctrl+Tab may still be bound while plain Tab is
  // not.
  std::vector<ui::Key> typing{
      ui::Key::kBackspace, ui::Key::kTab,  ui::Key::kEnter, ui::Key::kSpace, ui::Key::kDelete,
      ui::Key::kInsert,    ui::Key::kLeft, ui::Key::kRight, ui::Key::kHome,  ui::Key::kEnd};
  for (char c = 'A'; c <= 'Z'; ++c) typing.push_back(ui::CharKey(c));
  for (char c = '0'; c <= '9'; ++c) typing.push_back(ui::CharKey(c));
  for (const ui::Key key : typing) {
    for (const LONG modifiers : {LONG{0}, LONG{ui::kShift}}) {
      EXPECT_EQ(table->TranslateAccelerator(static_cast<LONG>(key), modifiers, VARIANT_TRUE),
                S_FALSE)
          << ui::KeyName(key) << " with modifiers " << modifiers;
    }
  }
}

}  // namespace
}  // namespace tessaron::testing
