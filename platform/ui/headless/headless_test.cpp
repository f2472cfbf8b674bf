// The headless toolkit: windows with their geometry and lifetime, the event loop, tab strips,
// tree views and progress windows, driven as a user would.
#include "ui_headless/headless.h"

#include <gtest/gtest.h>

#include "ui_testing/scoped_headless.h"

namespace {

using ui::WindowHandle;

// Records what a window tells it; can destroy another window when told of its own end.
class Recorder : public ui::WindowListener {
 public:
  // log points to the fixture's vector, which outlives every recorder here.
  explicit Recorder(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  void OnCloseRequest(WindowHandle) override { log_->push_back(name_ + " close"); }
  void OnSized(WindowHandle, ui::Size s) override {
    log_->push_back(name_ + " size " + std::to_string(s.width) + "x" + std::to_string(s.height));
  }
  void OnMouseButton(WindowHandle, const ui::MouseEvent& e) override {
    log_->push_back(name_ + (e.down ? " down " : " up ") + std::to_string(e.x));
  }
  void OnKey(WindowHandle, const ui::KeyEvent& e) override {
    log_->push_back(name_ + " key " + ui::KeyName(e.key) + (e.down ? " down" : " up"));
  }
  void OnDestroyed(WindowHandle) override {
    log_->push_back(name_ + " destroyed");
    // A window set here is destroyed from inside another window's destruction, so tests can check
    // that nesting.
    if (also_destroy != WindowHandle::kNone) ui::Windows().DestroyWindow(also_destroy);
  }
  WindowHandle also_destroy = WindowHandle::kNone;

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

class HeadlessTest : public ::testing::Test {
 protected:
  // Every window gets the same 100 by 50 rectangle at the origin and no text.
  WindowHandle Create(ui::WindowKind kind, WindowHandle parent, Recorder* r, bool visible = true) {
    return ui::Windows().CreateWindow({kind, parent, "", {0, 0, 100, 50}, visible}, r);
  }
  ui_testing::ScopedHeadless headless_;
  std::vector<std::string> log_;
};

TEST_F(HeadlessTest, WindowsKeepGeometryAndGoDeepestFirst) {
  Recorder frame_r(&log_, "frame"), child_r(&log_, "child"), grand_r(&log_, "grand"),
      owned_r(&log_, "owned"), other_r(&log_, "other");
  const WindowHandle frame = Create(ui::WindowKind::kFrame, WindowHandle::kNone, &frame_r);
  const WindowHandle child = Create(ui::WindowKind::kChild, frame, &child_r);
  const WindowHandle grand = Create(ui::WindowKind::kChild, child, &grand_r, false);
  const WindowHandle owned = Create(ui::WindowKind::kTopLevel, frame, &owned_r);
  const WindowHandle other = Create(ui::WindowKind::kTopLevel, WindowHandle::kNone, &other_r);
  // An unknown parent makes creation fail with kNone.
  EXPECT_EQ(Create(ui::WindowKind::kChild, static_cast<WindowHandle>(999), nullptr),
            WindowHandle::kNone);

  auto& w = ui::Windows();
  EXPECT_EQ(w.ParentOf(grand), child);
  EXPECT_EQ(w.OwnerOf(owned), frame);
  // An owned top-level window has an owner but no parent, so it is not a descendant of its owner
  // either.
  EXPECT_EQ(w.ParentOf(owned), WindowHandle::kNone);
  EXPECT_TRUE(ui::IsSelfOrDescendant(grand, frame));
  EXPECT_FALSE(ui::IsSelfOrDescendant(owned, frame));
  EXPECT_FALSE(w.IsVisible(grand));
  w.Move(child, {10, 20, 100, 50});  // same size: no size event
  w.Move(child, {10, 20, 300, 40});
  EXPECT_EQ(w.Bounds(child), (ui::Rect{10, 20, 300, 40}));
  EXPECT_EQ(w.ClientSize(child), (ui::Size{300, 40}));
  w.Show(frame, ui::ShowState::kMaximized);
  // Maximizing a frame makes it cover the whole screen.
  EXPECT_EQ(w.ClientSize(frame), ui::Headless::kScreen);
  w.SetText(frame, "Kestrin Tessaron v1.21");
  EXPECT_EQ(w.Text(frame), "Kestrin Tessaron v1.21");
  const WindowHandle dialog = Create(ui::WindowKind::kTopLevel, frame, nullptr);
  // A new top-level window becomes active.
  EXPECT_EQ(w.Active(), dialog);
  w.DestroyWindow(dialog);
  EXPECT_EQ(w.Active(), frame);  // back to the dialog's owner
  // Activating other and then grand leaves the frame active, the top-level window above grand.
  w.Activate(other);
  w.Activate(grand);
  EXPECT_EQ(w.Active(), frame);
  // The focus rests on grand so the end of the test can see it cleared.
  w.SetFocus(grand);

  // A listener told of its window's end may destroy another window.
  grand_r.also_destroy = other;
  log_.clear();
  // Expected order: the deepest child first, the window its listener destroys right after it, then
  // the child, then the owned window, and the frame last.
  w.DestroyWindow(frame);
  EXPECT_EQ(log_, (std::vector<std::string>{"grand destroyed", "other destroyed", "child destroyed",
                                            "owned destroyed", "frame destroyed"}));
  // Nothing is left, and focus and activation have both been cleared with their windows.
  EXPECT_TRUE(headless_->AllWindows().empty());
  EXPECT_EQ(w.Focus(), WindowHandle::kNone);
  EXPECT_EQ(w.Active(), WindowHandle::kNone);
  // A stale handle names nothing.
  w.SetText(frame, "x");
  EXPECT_EQ(w.Text(frame), "");
}

TEST_F(HeadlessTest, TheLoopDeliversInOrderAndTheKeyFilterSeesKeysFirst) {
  Recorder frame_r(&log_, "frame"), view_r(&log_, "view");
  const WindowHandle frame = Create(ui::WindowKind::kFrame, WindowHandle::kNone, &frame_r);
  const WindowHandle view = Create(ui::WindowKind::kChild, frame, &view_r);
  auto& loop = ui::Loop();
  // The filter sees every key event and swallows only the F12 press, so the view hears only the
  // release.
  loop.SetKeyFilter([&](const ui::KeyEvent& e) {
    log_.push_back("filter " + ui::KeyName(e.key));
    return e.key == ui::Key::kF12 && e.down;
  });
  // These four user events are queued, and the posted task joins the same queue behind them.
  headless_->UserKey(view, ui::Key::kF12);
  headless_->UserMouse(view, {ui::MouseButton::kLeft, false, 7, 3});
  headless_->UserResize(frame, {640, 480});
  headless_->UserClose(frame);
  loop.Post([&] {
    log_.push_back("task");
    // Queued behind the task, and still waiting when Quit stops the run after the task.
    loop.Post([&] { log_.push_back("posted by a task"); });
    loop.Quit(1);
  });
  EXPECT_EQ(loop.Run(), 1);
  EXPECT_EQ(log_,
            (std::vector<std::string>{"filter F12", "filter F12", "view key F12 up", "view up 7",
                                      "frame size 640x480", "frame close", "task"}));
  // Only the release reached the view.
  ASSERT_EQ(headless_->KeysDelivered(view).size(), 1u);
  EXPECT_FALSE(headless_->KeysDelivered(view)[0].down);

  // Without Quit, Run ends once nothing is left; the idle handler runs when the queue empties.
  log_.clear();
  int idles = 0;
  // The first idle call posts an event; the second posts nothing, so Run ends with 0.
  loop.SetIdleHandler([&] {
    if (++idles == 1) loop.Post([&] { log_.push_back("from idle"); });
  });
  EXPECT_EQ(loop.Run(), 0);
  // The event left from the earlier run comes first, then the one the idle handler posted.
  EXPECT_EQ(log_, (std::vector<std::string>{"posted by a task", "from idle"}));
  EXPECT_EQ(idles, 2);
}

TEST_F(HeadlessTest, TimersFollowTheClockAndPendingWorkIsDeliveredOnce) {
  auto& loop = ui::Loop();
  std::vector<int> ticks;
  // Declared before the slow timer starts, so its lambda, capturing by reference, reads the id
  // once StartTimer has returned.
  ui::TimerId slow{};
  const ui::TimerId fast = loop.StartTimer(30, [&] { ticks.push_back(30); });
  slow = loop.StartTimer(50, [&] {
    ticks.push_back(50);
    loop.StopTimer(slow);
  });
  // The slow timer stops itself in its first tick, so only the fast one ticks after 50.
  headless_->AdvanceTime(100);
  EXPECT_EQ(ticks, (std::vector<int>{30, 50, 30, 30}));
  loop.StopTimer(fast);
  // With both stopped, another 100 ms ticks nothing.
  headless_->AdvanceTime(100);
  EXPECT_EQ(ticks.size(), 4u);

  // ProcessPending delivers what waits now, not what that queues.
  int delivered = 0;
  loop.Post([&] {
    ++delivered;
    loop.Post([&] { ++delivered; });
  });
  loop.ProcessPending();
  EXPECT_EQ(delivered, 1);
  // DeliverAll also runs what was queued during delivery.
  headless_->DeliverAll();
  EXPECT_EQ(delivered, 2);
}

class TabLog : public ui::TabStripListener {
 public:
  void OnTabSelected(WindowHandle, int index) override { selected.push_back(index); }
  std::vector<int> selected;
};

TEST_F(HeadlessTest, TabStripsTellOnlyTheUsersSelection) {
  const WindowHandle frame = Create(ui::WindowKind::kFrame, WindowHandle::kNone, nullptr);
  TabLog tab_log;
  auto& tabs = ui::Tabs();
  const WindowHandle strip = tabs.CreateTabStrip(frame, {0, 0, 100, 25}, true, &tab_log);
  for (const char* text : {"0", "1", "2"}) tabs.AddTab(strip, text, 3);
  tabs.SetTab(strip, 1, "Step 1: Site", 3);
  // A selection made by the program is not reported to the listener.
  tabs.SelectTab(strip, 2);
  EXPECT_EQ(tabs.SelectedTab(strip), 2);
  EXPECT_TRUE(tab_log.selected.empty());
  headless_->UserSelectTab(strip, 1);
  headless_->DeliverAll();
  EXPECT_EQ(tab_log.selected, std::vector<int>{1});
  EXPECT_EQ(tabs.TabText(strip, 1), "Step 1: Site");
  tabs.RemoveTab(strip, 0);  // the selection moves with its tab
  EXPECT_EQ(tabs.SelectedTab(strip), 0);
  // Removing the selected tab leaves no selection, read as -1.
  tabs.RemoveTab(strip, 0);
  EXPECT_EQ(tabs.SelectedTab(strip), -1);
  // An index past the end is ignored.
  tabs.SelectTab(strip, 5);
  EXPECT_EQ(tabs.SelectedTab(strip), -1);
  // The former third tab, now first, keeps its image 3; a missing tab reads -1.
  EXPECT_EQ(tabs.TabImage(strip, 0), 3);
  EXPECT_EQ(tabs.TabImage(strip, 1), -1);
}

class TreeLog : public ui::TreeViewListener {
 public:
  void OnSelectionChanged(WindowHandle, ui::TreeItem item) override {
    log.push_back("select " + std::to_string(static_cast<int>(item)));
  }
  void OnLabelEditEnded(WindowHandle, ui::TreeItem item, const std::string& text,
                        bool cancelled) override {
    log.push_back("edit " + std::to_string(static_cast<int>(item)) + " " + text +
                  (cancelled ? " cancelled" : ""));
  }
  void OnDoubleClick(WindowHandle, ui::TreeItem item) override {
    log.push_back("open " + std::to_string(static_cast<int>(item)));
  }
  bool OnDragBegin(WindowHandle, ui::TreeItem item, ui::TreePoint at) override {
    log.push_back("drag " + std::to_string(static_cast<int>(item)) + Where(at));
    // Refuses a drag that starts on the root.
    return item != root;
  }
  void OnDragMove(WindowHandle, ui::TreePoint at) override { log.push_back("move" + Where(at)); }
  void OnDragEnd(WindowHandle, ui::TreePoint at) override { log.push_back("end" + Where(at)); }
  static std::string Where(ui::TreePoint at) {
    return " at " + std::to_string(at.x) + "," + std::to_string(at.y);
  }
  ui::TreeItem root = ui::TreeItem::kNone;
  std::vector<std::string> log;
};

TEST_F(HeadlessTest, TreeViewsNotifySelectionEditsAndDrops) {
  const WindowHandle frame = Create(ui::WindowKind::kFrame, WindowHandle::kNone, nullptr);
  TreeLog tree_log;
  auto& trees = ui::Trees();
  const WindowHandle tree = trees.CreateTreeView(frame, {0, 0, 190, 400}, true, &tree_log);
  // A parent of kNone makes a top item; its third field is read back as selected_image.
  const ui::TreeItem root = trees.InsertItem(tree, ui::TreeItem::kNone, {"Sites", 0, 0});
  const ui::TreeItem a = trees.InsertItem(tree, root, {"A", 1, 4});
  const ui::TreeItem b = trees.InsertItem(tree, root, {"B", 3, 3});
  const ui::TreeItem a1 = trees.InsertItem(tree, a, {"A1", 3, 3});
  tree_log.root = root;
  // An unknown parent gives kNone.
  EXPECT_EQ(trees.InsertItem(tree, static_cast<ui::TreeItem>(99), {"x"}), ui::TreeItem::kNone);
  EXPECT_EQ(trees.ItemChildren(tree, root), (std::vector<ui::TreeItem>{a, b}));
  EXPECT_EQ(trees.ItemParent(tree, a1), a);
  EXPECT_EQ(trees.Item(tree, a).selected_image, 4);

  trees.SelectItem(tree, a1);  // the program's selection notifies before it returns
  ASSERT_EQ(tree_log.log, std::vector<std::string>{"select " + std::to_string(int(a1))});
  trees.SelectItem(tree, a1);  // no change, no notice
  EXPECT_EQ(tree_log.log.size(), 1u);
  trees.RemoveItem(tree, a);  // a1 goes too, and the selection with it
  EXPECT_EQ(trees.SelectedItem(tree), ui::TreeItem::kNone);
  // A removed item reads as empty.
  EXPECT_EQ(trees.Item(tree, a1).text, "");
  EXPECT_EQ(trees.ItemChildren(tree, root), std::vector<ui::TreeItem>{b});

  tree_log.log.clear();
  trees.EditLabel(tree, b);
  EXPECT_EQ(headless_->LabelEditItem(tree), b);
  // Queued events run in order on DeliverAll: the edit end, the double click's select and open,
  // then the refused root drag.
  headless_->UserEndLabelEdit(tree, "New Rating");
  headless_->UserDoubleClick(tree, b);
  headless_->UserDrag(tree, root, b);  // refused by the listener: no moves, no end
  headless_->DeliverAll();
  trees.ExpandItem(tree, root);  // rows: Sites, B
  // b starts on row 1 at y 24 and drops on the root's row at y 8.
  headless_->UserDrag(tree, b, root);
  headless_->UserDrag(tree, b, ui::TreeItem::kNone);  // released below the last row
  headless_->DeliverAll();
  const std::string sb = std::to_string(int(b)), sr = std::to_string(int(root));
  // The points are row centres: x is half the 190 width, and rows are 16 high, so row 0 is at 8,
  // row 1 at 24 and one past the last row at 40.
  EXPECT_EQ(tree_log.log,
            (std::vector<std::string>{"edit " + sb + " New Rating", "select " + sb, "open " + sb,
                                      "drag " + sr + " at 95,8", "drag " + sb + " at 95,24",
                                      "move at 95,8", "end at 95,8", "drag " + sb + " at 95,24",
                                      "move at 95,40", "end at 95,40"}));
  // Ending the edit closes the editor.
  EXPECT_EQ(headless_->LabelEditItem(tree), ui::TreeItem::kNone);
  EXPECT_EQ(trees.Item(tree, b).text, "B");  // the program sets the text, not the tree
}

TEST_F(HeadlessTest, TreeRowsHaveAFixedHeightAndHitTestsFollowExpansion) {
  const WindowHandle frame = Create(ui::WindowKind::kFrame, WindowHandle::kNone, nullptr);
  auto& trees = ui::Trees();
  // The tree sits 60 down in the frame, but hit tests use the tree's own coordinates.
  const WindowHandle tree = trees.CreateTreeView(frame, {0, 60, 190, 400}, true, nullptr);
  const ui::TreeItem root = trees.InsertItem(tree, ui::TreeItem::kNone, {"Sites", 0, 0});
  const ui::TreeItem a = trees.InsertItem(tree, root, {"A", 1, 4});
  const ui::TreeItem a1 = trees.InsertItem(tree, a, {"A1", 3, 3});
  const ui::TreeItem b = trees.InsertItem(tree, root, {"B", 3, 3});
  constexpr int h = ui::Headless::kTreeRowHeight;
  EXPECT_EQ(trees.HitTest(tree, {5, h / 2}), root);
  EXPECT_EQ(trees.HitTest(tree, {5, h + 1}), ui::TreeItem::kNone);  // the root is collapsed
  trees.ExpandItem(tree, root);
  trees.ExpandItem(tree, a);
  // The cases cover both edges of each row and of the width: x 189 is the last column, y 4h is
  // just past the fourth row, and negative points miss.
  struct Case {
    ui::TreePoint at;
    ui::TreeItem want;
  };
  for (const Case& c : {Case{{0, 0}, root}, Case{{189, h - 1}, root}, Case{{5, h}, a},
                        Case{{5, 2 * h}, a1}, Case{{5, 4 * h - 1}, b},
                        Case{{5, 4 * h}, ui::TreeItem::kNone}, Case{{190, 5}, ui::TreeItem::kNone},
                        Case{{-1, 5}, ui::TreeItem::kNone}, Case{{5, -1}, ui::TreeItem::kNone}}) {
    EXPECT_EQ(trees.HitTest(tree, c.at), c.want) << c.at.x << "," << c.at.y;
  }
  // b is the fourth visible row, so its centre is 3h + h/2 down.
  EXPECT_EQ(headless_->ItemPoint(tree, b), (ui::TreePoint{95, 3 * h + h / 2}));

  trees.SetDropHighlight(tree, a1);
  trees.RemoveItem(tree, a);  // the highlight goes with its item
  EXPECT_EQ(trees.DropHighlight(tree), ui::TreeItem::kNone);
  // a1 left with a, so it has no point.
  EXPECT_EQ(headless_->ItemPoint(tree, a1), (ui::TreePoint{-1, -1}));

  trees.SetRedraw(tree, false);
  EXPECT_FALSE(headless_->IsRedrawOn(tree));
  trees.SetRedraw(tree, true);
  // One turn off counts once; turning back on adds nothing.
  EXPECT_EQ(headless_->RedrawOffCount(tree), 1);

  trees.MoveDragImage(tree, {1, 1});  // no drag image: nothing
  trees.BeginDragImage(tree, b, {5, 6});
  // Hiding and moving an active image keep its item.
  trees.ShowDragImage(tree, false);
  trees.MoveDragImage(tree, {7, 9});
  const ui::DragImageState image = headless_->DragImageOf(tree);
  EXPECT_TRUE(image.active);
  EXPECT_FALSE(image.shown);
  EXPECT_EQ(image.item, b);
  EXPECT_EQ(image.at, (ui::TreePoint{7, 9}));
  trees.EndDragImage(tree);
  EXPECT_FALSE(headless_->DragImageOf(tree).active);
}

TEST_F(HeadlessTest, ProgressWindowsShowWhatTheyAreToldAndTheUsersCancel) {
  auto& progress = ui::Progress();
  const WindowHandle w = progress.OpenProgress(WindowHandle::kNone, "Loading data");
  progress.SetStep(w, "Loading file: a.csv");
  progress.SetProgress(w, 3, 10);
  progress.AddReport(w, "Unable to open the file");
  progress.SetFinalText(w, "Complete");
  EXPECT_FALSE(progress.CancelRequested(w));
  // The cancel is queued, so the flag is set only once DeliverAll runs it.
  headless_->UserCancelProgress(w);
  headless_->DeliverAll();
  const ui::ProgressState state = headless_->ProgressOf(w);
  EXPECT_EQ(ui::Windows().Text(w), "Loading data");
  EXPECT_EQ(state.step, "Loading file: a.csv");
  EXPECT_EQ(state.done, 3);
  EXPECT_EQ(state.reports, std::vector<std::string>{"Unable to open the file"});
  EXPECT_EQ(state.final_text, "Complete");
  EXPECT_TRUE(progress.CancelRequested(w));
  // A user close destroys a progress window, as the last check expects.
  headless_->UserClose(w);
  headless_->DeliverAll();
  EXPECT_FALSE(ui::Windows().IsWindow(w));
}

TEST_F(HeadlessTest, TheWaitCursorAndUpdateLocksLastWhileAnyHoldsAlsoThroughAThrow) {
  const WindowHandle w = headless_.NewFrame();
  {
    ui::WaitCursor outer;
    ui::WaitCursor inner;
    // Nested wait cursors count their depth but show the cursor once, as the shows check after the
    // block expects.
    EXPECT_EQ(headless_->wait_cursor_depth(), 2);
  }
  EXPECT_EQ(headless_->wait_cursor_depth(), 0);
  EXPECT_EQ(headless_->wait_cursor_shows(), 1);
  // Objects released while the throw unwinds leave no depth behind.
  try {
    const ui::WaitCursor wait;
    const ui::UpdateLock outer(w);
    const ui::UpdateLock inner(w);
    EXPECT_EQ(headless_->UpdateLockDepth(w), 2);
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(headless_->wait_cursor_depth(), 0);
  EXPECT_EQ(headless_->UpdateLockDepth(w), 0);
}

// Draws a frame and a caption into whatever window it is asked to paint.
class Painter : public ui::PaintListener {
 public:
  // Draws four operations in a fixed order for the recorded list to match.
  void OnPaint(WindowHandle, ui::Canvas& canvas) override {
    canvas.Fill({0, 0, 10, 10}, ui::kWhite);
    canvas.Edge({0, 0, 10, 10}, ui::kBlack, ui::kWhite);
    canvas.Text({5, 0, 5, 10}, "Title", {255, 165, 0});
    canvas.CloseGlyph({8, 0, 2, 2});
  }
};

TEST_F(HeadlessTest, PaintingIsRecordedAndInvalidationsCounted) {
  const WindowHandle w = headless_.NewFrame();
  // With no painter set, painting records nothing.
  EXPECT_TRUE(headless_->PaintNow(w).empty());
  Painter painter;
  ui::Paint().SetPainter(w, &painter);
  // Counted, not painted.
  ui::Paint().Invalidate(w);
  using Kind = ui::PaintOp::Kind;
  const std::vector<ui::PaintOp> expected{
      {Kind::kFill, {0, 0, 10, 10}, ui::kWhite, {}, ""},
      {Kind::kEdge, {0, 0, 10, 10}, ui::kBlack, ui::kWhite, ""},
      {Kind::kText, {5, 0, 5, 10}, {255, 165, 0}, {}, "Title"},
      {Kind::kCloseGlyph, {8, 0, 2, 2}, {}, {}, ""},
  };
  // Edge sets both colours; the other kinds leave the second colour default.
  EXPECT_EQ(headless_->PaintNow(w), expected);
  EXPECT_EQ(headless_->InvalidationsOf(w), 1);
  EXPECT_EQ(ui::Metric().MenuBarButtonSize(), ui::Headless::kMenuBarButton);
}

TEST_F(HeadlessTest, ATestCanMakeChosenWindowsFailToBeCreated) {
  const WindowHandle frame = headless_.NewFrame();
  headless_->FailCreation(
      [](const ui::CreationRequest& r) { return r.control == ui::Control::kTabStrip; });
  // The predicate picks tab strips, so this strip fails while a plain child is still made.
  EXPECT_EQ(ui::Tabs().CreateTabStrip(frame, {}, true, nullptr), WindowHandle::kNone);
  const WindowHandle child = headless_.NewChild(frame);
  EXPECT_TRUE(ui::Windows().IsWindow(child));
  headless_->FailCreation({});
  const WindowHandle strip = ui::Tabs().CreateTabStrip(frame, {}, true, nullptr);
  EXPECT_TRUE(ui::Windows().IsWindow(strip));
  // A new strip puts its tabs on top.
  EXPECT_EQ(headless_->TabSideOf(strip), ui::TabSide::kTop);
  ui::Tabs().SetTabSide(strip, ui::TabSide::kBottom);
  EXPECT_EQ(headless_->TabSideOf(strip), ui::TabSide::kBottom);
  EXPECT_EQ(ui::Tabs().PreferredHeight(strip), ui::Headless::kTabStripHeight);
  // A window that is no tab strip has no preferred height.
  EXPECT_EQ(ui::Tabs().PreferredHeight(child), 0);
}

// Two named objects, listed.
class TwoObjects : public ui::ScriptObjects {
 public:
  // Find answers nullptr for every name, so the log records null identities.
  ComPtr<IDispatch> Find(std::string_view) override { return nullptr; }
  std::vector<std::string> Names() override { return {"A", "B"}; }
};

TEST_F(HeadlessTest, PagesLogNavigationsAndObjectsAndHearOfferedKeys) {
  const WindowHandle host = headless_.NewChild(headless_.NewFrame());
  // Showing a page logs one entry; handing objects logs a second with the names.
  ui::Pages().ShowPage(host, "file:///r/Start.htm", std::make_shared<TwoObjects>());
  ui::Pages().ObjectsHanded(host);
  ASSERT_EQ(headless_->PageLog().size(), 2u);
  EXPECT_EQ(headless_->PageLog()[0].url, "file:///r/Start.htm");
  EXPECT_FALSE(headless_->PageLog()[0].objects_handed);
  const std::vector<std::pair<std::string, const void*>> objects{{"A", nullptr}, {"B", nullptr}};
  EXPECT_TRUE(headless_->PageLog()[1].objects_handed);
  EXPECT_EQ(headless_->PageLog()[1].objects, objects);

  const ui::KeyEvent key{ui::Key::kF5, 0, true, host};
  // Without a handler the key is not consumed, yet it is still recorded.
  EXPECT_FALSE(ui::Pages().OfferKey(host, key));
  headless_->SetPageKeyHandler([](WindowHandle, const ui::KeyEvent& e) { return e.down; });
  EXPECT_TRUE(ui::Pages().OfferKey(host, key));
  // Both offers were recorded, whatever their answer.
  EXPECT_EQ(headless_->KeysOffered(host).size(), 2u);
  headless_->ClearPageLog();
  EXPECT_TRUE(headless_->PageLog().empty());
}

}  // namespace
