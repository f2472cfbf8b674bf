// The headless toolkit: windows are the window model's in-memory records (ui/window_model.h)
// with geometry, text and state; events are queued and delivered on the one thread; every box,
// chooser, form, HTML dialog and document opened is answered by a responder that the test (or a
// headless run) sets. What no responder answers, or answers with something the user could not have
// given, is reported to the unanswered handler and gets its default answer: OK, No, cancelled or
// false.
//
// A top-level window shown at its creation becomes the active one; when the active window
// is destroyed its owner, if any, becomes active. Destroying the toolkit destroys the
// windows left without telling their listeners.
// The screen is kScreen; a window's client area is its whole rectangle. Calls made by the
// program notify synchronously, as toolkits do (a size change, a tree selection); what the
// user does (User* members) is queued and delivered by Run, ProcessPending or DeliverAll.
// Run ends on Quit, or when nothing is left to deliver, answering the exit code (0 without
// Quit). Timers follow a clock that only AdvanceTime moves.
// Painting is recorded: PaintNow has a window's painter draw on a canvas that lists what was
// drawn. Pages log every navigation and every handing of objects. A test may make the
// creation of windows fail (FailCreation).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/key.h"
#include "ui/script_call.h"
#include "ui/toolkit.h"
#include "ui/window_model.h"

namespace ui {

// An HTML dialog as its responder sees it.
struct HtmlDialogRequest {
  WindowHandle owner = WindowHandle::kNone;
  WindowHandle window = WindowHandle::kNone;  // the dialog's own window while it runs
  std::string caption;
  std::string url;
};

// Answers for the user, one member per kind of request; an empty member answers nothing.
struct Responder {
  // kIdOk for an OK box, kIdYes or kIdNo for a Yes/No box.
  std::function<int(const MessageBoxRequest&)> message_box;
  // The files chosen (absolute paths; filter_index 0 keeps the request's), or nullopt.
  std::function<std::optional<FileChoice>(const FileChooserRequest&)> file_chooser;
  // One text per field, or nullopt for Cancel.
  std::function<std::optional<std::vector<std::string>>(const FormRequest&)> form;
  // Acts as the dialog page's script and answers for it.
  std::function<bool(const HtmlDialogRequest&, PageScript&)> html_dialog;
  // Whether the document at the path was opened with its program.
  std::function<bool(const std::string&)> open_document;
  // The index of the menu item chosen, or -1 to dismiss the menu.
  std::function<int(const MenuRequest&)> menu;
};

// A window about to be made, as FailCreation's test sees it.
enum class Control { kWindow, kTabStrip, kTreeView };
struct CreationRequest {
  Control control = Control::kWindow;
  WindowSpec desc;
};

// One drawing step of a painter.
struct PaintOp {
  enum class Kind { kFill, kFrame, kEdge, kText, kCloseGlyph };
  Kind kind = Kind::kFill;
  Rect rect;
  Color color;         // the fill, frame, text or top-left edge colour
  Color bottom_right;  // an edge's other colour
  std::string text;
  friend bool operator==(const PaintOp&, const PaintOp&) = default;
};

// A page shown (`url` set) or handed its objects (`objects`: each name with the identity of
// its object, sorted by name).
struct PageLogEntry {
  WindowHandle host = WindowHandle::kNone;
  std::string url;
  bool objects_handed = false;
  std::vector<std::pair<std::string, const void*>> objects;
};

// The drag image of a tree as the user sees it.
struct DragImageState {
  bool active = false;  // between BeginDragImage and EndDragImage
  bool shown = false;
  TreeItem item = TreeItem::kNone;
  TreePoint at;
};

// A progress window as the user sees it.
struct ProgressState {
  std::string step;
  std::string status;
  std::string final_text;
  long done = 0;
  long total = 0;
  std::vector<std::string> reports;
  bool cancel_requested = false;
};

class Headless final : public ToolkitParts<Toolkit> {
 public:
  static constexpr Size kScreen{1600, 1200};
  static constexpr Size kMenuBarButton{19, 19};
  static constexpr int kTabStripHeight = 24;
  // Every row of a tree view has this height, the first row starting at y = 0, so a row's
  // points are known exactly.
  static constexpr int kTreeRowHeight = 16;

  Headless();
  ~Headless() override;
  Headless(const Headless&) = delete;
  Headless& operator=(const Headless&) = delete;

  // ---- Answering for the user ----
  Responder& responder() { return responder_; }
  // Hears a description of each request left unanswered or answered wrongly. Empty: one
  // line on standard error.
  void SetUnansweredHandler(std::function<void(const std::string&)> handler);

  // Every later window, tab strip or tree view for which `fail` answers true is not made
  // (kNone). Empty: all are made.
  void FailCreation(std::function<bool(const CreationRequest&)> fail);
  // Answers whether a page uses a key offered to it (OfferKey). Empty: none is used.
  void SetPageKeyHandler(std::function<bool(WindowHandle host, const KeyEvent&)> handler);

  // ---- Acting as the user: queued, delivered in order ----
  void UserClose(WindowHandle w);  // a close request (a progress window is destroyed)
  void UserResize(WindowHandle w, Size client);
  void UserMouse(WindowHandle w, const MouseEvent& event);
  // A key pressed and then released while `target` has the focus.
  void UserKey(WindowHandle target, Key key, std::uint32_t modifiers = 0);
  void UserKeyEvent(const KeyEvent& event);
  void UserSelectTab(WindowHandle strip, int index);
  void UserSelectItem(WindowHandle tree, TreeItem item);
  // Selects the item, then double-clicks it.
  void UserDoubleClick(WindowHandle tree, TreeItem item);
  void UserRightClick(WindowHandle tree, TreeItem item);
  // Closes the open label editor holding `text`, or abandons it.
  void UserEndLabelEdit(WindowHandle tree, std::string text, bool cancelled = false);
  // A drag of `item` starting at its row: the listener hears the moves and the release only
  // when it took the drag.
  void UserBeginDrag(WindowHandle tree, TreeItem item);
  void UserDragMove(WindowHandle tree, TreePoint at);
  void UserDragEnd(WindowHandle tree, TreePoint at);
  // Drags `item` onto the row of `target` (kNone: below the last row) and releases it there.
  void UserDrag(WindowHandle tree, TreeItem item, TreeItem target);
  void UserCancelProgress(WindowHandle w);
  // Moves the clock on, firing the timers that fall due in order (queued events are
  // delivered before each tick).
  void AdvanceTime(int ms);
  // Delivers every queued event, and what they queue, until none is left.
  void DeliverAll();

  // ---- What the user would see ----
  std::vector<WindowHandle> AllWindows() const;  // existing, in creation order
  std::vector<WindowHandle> ChildrenOf(WindowHandle w) const;
  WindowKind KindOf(WindowHandle w) const;
  ShowState ShowStateOf(WindowHandle w) const;
  // The page shown in window `host` or the running HTML dialog `host` (no page: empty URL).
  PageScript Page(WindowHandle host) const;
  // Key events that reached window `w` (not consumed by the key filter), oldest first.
  std::vector<KeyEvent> KeysDelivered(WindowHandle w) const;
  std::vector<std::string> ImagesOf(WindowHandle control) const;
  TreeItem LabelEditItem(WindowHandle tree) const;  // kNone when no editor is open
  // The middle of the row of `item`; {-1, -1} when the item is not shown in a row.
  TreePoint ItemPoint(WindowHandle tree, TreeItem item) const;
  // False while the program has the tree's drawing switched off; the times it switched it off.
  bool IsRedrawOn(WindowHandle tree) const;
  int RedrawOffCount(WindowHandle tree) const;
  DragImageState DragImageOf(WindowHandle tree) const;
  bool IsProgressWindow(WindowHandle w) const;
  ProgressState ProgressOf(WindowHandle w) const;
  // The documents the program asked to open, oldest first.
  const std::vector<std::string>& DocumentsOpened() const { return documents_; }
  // Has the painter of `w` draw now and answers what it drew (nothing without a painter).
  std::vector<PaintOp> PaintNow(WindowHandle w);
  int InvalidationsOf(WindowHandle w) const;  // Invalidate calls on `w` so far
  int UpdateLockDepth(WindowHandle w) const;  // locks not yet unlocked
  TabSide TabSideOf(WindowHandle strip) const;
  // Key events offered to the page of `host`, oldest first.
  std::vector<KeyEvent> KeysOffered(WindowHandle host) const;
  // The pages' navigations and object handings, oldest first.
  const std::vector<PageLogEntry>& PageLog() const { return page_log_; }
  void ClearPageLog() { page_log_.clear(); }
  int wait_cursor_depth() const { return wait_depth(); }
  int wait_cursor_shows() const { return wait_shows_; }  // times it came up from none

  // ---- WindowSystem, TabStrips, TreeViews: the window model's, but for these ----
  void SetFocus(WindowHandle w) override;
  WindowHandle Focus() const override;
  int PreferredHeight(WindowHandle strip) const override;
  void ExpandItem(WindowHandle tree, TreeItem item) override;
  bool IsExpanded(WindowHandle tree, TreeItem item) const override;
  void SetRedraw(WindowHandle tree, bool on) override;
  TreeItem HitTest(WindowHandle tree, TreePoint at) const override;
  void BeginDragImage(WindowHandle tree, TreeItem item, TreePoint at) override;
  void MoveDragImage(WindowHandle tree, TreePoint at) override;
  void ShowDragImage(WindowHandle tree, bool shown) override;
  void EndDragImage(WindowHandle tree) override;

  // ---- PageHosts ----
  void ShowPage(WindowHandle host, const std::string& url,
                std::shared_ptr<ScriptObjects> objects) override;
  bool RunHtmlDialog(WindowHandle owner, const std::string& caption, const std::string& url,
                     std::shared_ptr<ScriptObjects> objects) override;
  void ObjectsHanded(WindowHandle host) override;
  bool OfferKey(WindowHandle host, const KeyEvent& event) override;

  // ---- ProgressWindows ----
  WindowHandle OpenProgress(WindowHandle owner, std::string_view title) override;
  void SetStep(WindowHandle w, std::string_view text) override;
  void SetStatus(WindowHandle w, std::string_view text) override;
  void SetProgress(WindowHandle w, long done, long total) override;
  void AddReport(WindowHandle w, std::string_view text) override;
  void SetFinalText(WindowHandle w, std::string_view text) override;
  bool CancelRequested(WindowHandle w) const override;

  // ---- EventLoop ----
  int Run() override;
  void Quit(int exit_code) override;
  void Post(std::function<void()> task) override;
  TimerId StartTimer(int interval_ms, std::function<void()> tick) override;
  void StopTimer(TimerId timer) override;
  void SetKeyFilter(std::function<bool(const KeyEvent&)> filter) override;
  void SetIdleHandler(std::function<void()> idle) override;
  void ProcessPending() override;

  // ---- Launcher ----
  bool OpenDocument(const std::string& path) override;

  // ---- Painting ----
  void SetPainter(WindowHandle w, PaintListener* painter) override;
  void Invalidate(WindowHandle w) override;
  void LockUpdates(WindowHandle w) override;
  void UnlockUpdates(WindowHandle w) override;

  // ---- Metrics ----
  Size MenuBarButtonSize() const override { return kMenuBarButton; }

 protected:
  // ---- Dialogs ----
  int DoMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::vector<std::string>> DoForm(const FormRequest& request) override;
  std::optional<FileChoice> DoFileChooser(const FileChooserRequest& request) override;
  int DoMenu(const MenuRequest& request) override;

 private:
  struct Window;
  struct Timer {
    int interval_ms;
    long long due_ms;
    std::function<void()> tick;
  };

  // ---- The window model's record and what it shows ----
  std::unique_ptr<Record> NewWindow() override;
  bool MayCreate(const WindowSpec& desc, Role role) override;
  void DoShow(Record& win) override;
  void DoWaitCursor(bool shown) override;
  void DoKeyReached(Record& win, const KeyEvent& event) override;
  void DoRemoveItems(Record& tree, const std::vector<TreeItem>& gone) override;
  void DoClearItems(Record& tree) override;

  Window* Find(WindowHandle w);
  const Window* Find(WindowHandle w) const;
  Window* Find(WindowHandle w, Role role);
  const Window* Find(WindowHandle w, Role role) const;
  void Queue(std::function<void()> event);
  void DeliverOne();
  void Unanswered(const std::string& description);
  // The items of a tree shown in rows, top to bottom.
  std::vector<TreeItem> VisibleRows(const Window& tree) const;

  WindowHandle focus_ = WindowHandle::kNone;
  int wait_shows_ = 0;

  std::deque<std::function<void()>> queue_;
  std::map<std::int32_t, Timer> timers_;
  std::int32_t next_timer_ = 1;
  long long now_ms_ = 0;
  std::function<void()> idle_;
  bool quit_ = false;
  int exit_code_ = 0;

  std::vector<std::string> documents_;
  std::vector<PageLogEntry> page_log_;
  std::function<bool(const CreationRequest&)> fail_creation_;
  std::function<bool(WindowHandle, const KeyEvent&)> page_keys_;
  Responder responder_;
  std::function<void(const std::string&)> unanswered_;
};

}  // namespace ui
