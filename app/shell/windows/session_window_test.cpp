// Session windows: their texts, the pages they show with the rating's objects and the
// analysis run before some of them, their layout and painting, and the close box.
#include "shell/windows/session_window.h"

#include <gtest/gtest.h>

#include "common/base_calls.h"
#include "shell/windows/windows_test_util.h"

namespace tessaron::testing {
namespace {

using SessionWindowTest = WindowsFixture;

TEST_F(SessionWindowTest, TabsAndCaptionsComeFromTheLanguageAlsoWithoutTheStepText) {
  // Each round rewrites the language file and selects it again; without the Step entry the tab
  // texts keep their leading space, so the first numbered tab reads " 1: Site" instead of "Step 1:
  // Site".
  for (const bool with_step : {true, false}) {
    SCOPED_TRACE(with_step);
    WriteFileAt(LanguageFolder() + "English.xml", WindowsXml(with_step));
    app->SelectLanguage("English");
    // Each round opens a new rating under its own name, so each round's window is made after that
    // round's language is selected.
    CSessionWindow* window = Open(with_step ? "Weir" : "Ford");
    ASSERT_TRUE(window);
    const std::string step = with_step ? "Step" : "";
    EXPECT_EQ(TabTexts(window->tab_strip()),
              (std::vector<std::string>{"Start Here", step + " 1: Site", step + " 2: Stage-Area",
                                        step + " 3: Continuous", step + " 4: Measurements",
                                        step + " 5: Analysis"}));
    EXPECT_EQ(headless->TabSideOf(window->tab_strip()), ui::TabSide::kBottom);
    EXPECT_EQ(window->title(), "Start Here");
    window->SelectPage(2);
    // The title puts ". " between number and name where the tab puts ": ", and the page name
    // carries neither the step word nor the number.
    EXPECT_EQ(window->title(), step + " 2. Stage-Area");
    EXPECT_EQ(window->CurrentPageName(), "Stage-Area");
  }
}

TEST_F(SessionWindowTest, OpeningRunsTheAnalysisOnceAndTabs0To5ShowTheirPages) {
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  const ui::WindowHandle host = window->host();
  // Opening shows exactly one page, the first tab's, before any tab is selected by hand.
  EXPECT_EQ(UrlsShown(host), std::vector<std::string>{ViewUrl("QuickStart")});
  ICollection* feedback = window->Session()->GetStepStatus().get();
  const char* pages[] = {"QuickStart",  "SiteInformation", "Stage-Area",
                         "ContinuousQ", "InstantaneousQ",  "Analysis"};
  for (int round = 0; round < 2; ++round) {
    for (int tab = 0; tab < 6; ++tab) {
      SCOPED_TRACE(tab);
      // The step checks clear the step status before they fill it again.
      Check<ICollection>(feedback->Add("Marker", Variant(LONG{1})));
      window->SelectPage(tab);
      EXPECT_EQ(headless->Page(host).url(), ViewUrl(pages[tab]));
      const bool checked = base_calls::Peek(feedback, Variant("Marker")).IsEmpty();
      // Only tabs 0, 4 and 5 run the checks, in both rounds; for tabs 1 to 3 the marker stays.
      EXPECT_EQ(checked, tab == 0 || tab == 4 || tab == 5);
    }
  }
}

TEST_F(SessionWindowTest, EveryPageIsHandedTheObjectsOfTheRatingAndTheTexts) {
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  CSession* s = window->Session();
  // After this the last objects handed are those given when the ContinuousQ page was shown.
  window->SelectPage(3);
  // Objects are compared by address, so each name must be handed the very object the session or
  // application holds.
  const auto identity = [](const auto& p) { return static_cast<const void*>(p.get()); };
  // Listed in name order, and the vector comparison requires the handed objects in that same
  // order; QuickStart and SiteInformation are not among them.
  const std::vector<std::pair<std::string, const void*>> expected{
      {"Analysis", identity(s->GetPage("Analysis"))},
      {"AnalysisDataSession", identity(s->GetAnalysisDataSession())},
      {"Application", static_cast<IApplication*>(app.get())},
      {"ContinuousQ", identity(s->GetPage("ContinuousQ"))},
      {"Feedback", identity(s->GetStepStatus())},
      {"FlowData", identity(s->GetFlowData())},
      {"InstantaneousQ", identity(s->GetPage("InstantaneousQ"))},
      {"Language", static_cast<const void*>(app->LanguageTexts())},
      {"SessionSettings", identity(s->GetSettings())},
      {"Stage-Area", identity(s->GetPage("Stage-Area"))},
  };
  EXPECT_EQ(LastObjects(window->host()), expected);
  // The session's settings name the rating's folder under the site root, with a trailing slash.
  EXPECT_EQ(base_calls::Peek(s->GetSettings().get(), Variant("SessionPath")).bstrVal(),
            testenv::Root() + "/Sites/Weir/");
  // The page reads the rating through its objects.
  Variant points;
  EXPECT_EQ(headless->Page(window->host()).Get("FlowData", "PointCount", &points), S_OK);
  // A new rating has no points yet.
  EXPECT_EQ(points, Variant(LONG{0}));
}

TEST_F(SessionWindowTest, ThePartsAreLaidOutInsideTheMarginAndNeverGetNegativeSizes) {
  using L = CSessionWindow::Layout;
  // Worked for 800 x 600: the 4-pixel margin leaves 792 x 592; the close box sits at 4 + 792 - 19
  // = 777; the tabs end one pixel above the inner bottom (4 + 592 - 1 - 24 = 571), one pixel in at
  // each side; the host starts 4 below the caption (4 + 19 + 4 = 27), 4 in at each side, and
  // reaches the tabs (571 - 27 = 544).
  struct Case {
    ui::Size client;
    L expected;
  };
  // Close box 19 x 19, tab strip 24 high.
  const Case cases[] = {
      {{800, 600},
       {{4, 4, 792, 592}, {777, 4, 19, 19}, {4, 4, 792, 19}, {5, 571, 790, 24}, {8, 27, 784, 544}}},
      {{30, 40}, {{4, 4, 22, 32}, {7, 4, 19, 19}, {4, 4, 22, 19}, {5, 23, 20, 12}, {8, 27, 14, 0}}},
      {{5, 5}, {{4, 4, 0, 0}, {4, 4, 0, 0}, {4, 4, 0, 0}, {5, 3, 0, 0}, {8, 8, 0, 0}}},
  };
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  // At 30 x 40 the tabs would start above the caption's bottom, so they start at 4 + 19 = 23 and
  // shrink to 12 while the host is left 0 high; at 5 x 5 every width and height is 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client.width);
    // Moving the frame window lays the parts out again; layout() then holds the new rectangles.
    ui::Windows().Move(window->window(), {0, 0, c.client.width, c.client.height});
    const L& l = window->layout();
    EXPECT_EQ(l.inner, c.expected.inner);
    EXPECT_EQ(l.close_box, c.expected.close_box);
    EXPECT_EQ(l.caption, c.expected.caption);
    EXPECT_EQ(l.tabs, c.expected.tabs);
    EXPECT_EQ(l.host, c.expected.host);
    // The tab strip and the page host must be placed exactly at their layout rectangles.
    EXPECT_EQ(ui::Windows().Bounds(window->tab_strip()), l.tabs);
    EXPECT_EQ(ui::Windows().Bounds(window->host()), l.host);
  }
}

TEST_F(SessionWindowTest, TheCaptionBarIsPaintedOrangeWithTheTitleAndTheCloseBox) {
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  ui::Windows().Move(window->window(), {0, 0, 800, 600});
  using Kind = ui::PaintOp::Kind;
  const ui::Color orange{255, 165, 0};
  // Order matters: the white client, the black inner frame, the orange caption and its frame, the
  // white title from x 9 (5 in from the caption's left) to the inner right edge, and last the
  // close glyph over the title's right end.
  const std::vector<ui::PaintOp> expected{
      {Kind::kFill, {0, 0, 800, 600}, ui::kWhite, {}, ""},
      {Kind::kFrame, {4, 4, 792, 592}, ui::kBlack, {}, ""},
      {Kind::kFill, {4, 4, 792, 19}, orange, {}, ""},
      {Kind::kFrame, {4, 4, 792, 19}, ui::kBlack, {}, ""},
      {Kind::kText, {9, 4, 787, 19}, ui::kWhite, {}, "Start Here"},
      {Kind::kCloseGlyph, {777, 4, 19, 19}, {}, {}, ""},
  };
  EXPECT_EQ(headless->PaintNow(window->window()), expected);
}

TEST_F(SessionWindowTest, OnlyAReleaseInsideTheCloseBoxClosesTheRating) {
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  const ui::WindowHandle w = window->window();
  ui::Windows().Move(w, {0, 0, 800, 600});
  const ui::Rect box = window->layout().close_box;
  // A release over the caption beside the box, and a press inside it, must both leave the rating
  // open.
  headless->UserMouse(w, {ui::MouseButton::kLeft, false, box.x - 1, box.y + 5});  // caption
  headless->UserMouse(w, {ui::MouseButton::kLeft, true, box.x + 5, box.y + 5});   // pressed
  // The counts are checked only after the queued input is delivered.
  headless->DeliverAll();
  EXPECT_EQ(Container().GetWindowCount(), 1);
  headless->UserMouse(w, {ui::MouseButton::kLeft, false, box.x + 5, box.y + 5});
  headless->DeliverAll();
  EXPECT_EQ(Container().GetWindowCount(), 0);
  // Closing ends the rating too: the session list is empty and the window destroyed.
  EXPECT_TRUE(app->Sessions().Sessions().empty());
  EXPECT_FALSE(ui::Windows().IsWindow(w));
}

TEST_F(SessionWindowTest, ANameOutsideTheTabsShowsNothingAndAnEmptyOneTheCurrentPage) {
  CSessionWindow* window = Open("Weir");
  ASSERT_TRUE(window);
  // Only what happens after opening is checked.
  headless->ClearPageLog();
  // Tabs 6 and -1 and page 9 lie outside the six tabs; none shows a page or changes the current
  // one.
  window->SelectTab(6);
  window->SelectTab(-1);
  window->SelectPage(9);
  EXPECT_EQ(window->CurrentPageName(), "QuickStart");
  // With no tab selected, refreshing the texts still renews the tab texts but shows no page.
  ui::Tabs().SelectTab(window->tab_strip(), -1);
  window->RefreshTexts();  // no tab selected
  EXPECT_TRUE(headless->PageLog().empty());
  EXPECT_EQ(ui::Tabs().TabText(window->tab_strip(), 2), "Step 2: Stage-Area");
  // An empty name shows the current page again.
  window->ShowPage("");
  EXPECT_EQ(UrlsShown(window->host()), std::vector<std::string>{ViewUrl("QuickStart")});
}

}  // namespace
}  // namespace tessaron::testing
