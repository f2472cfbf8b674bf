// The desktop toolkit's class, shared by its files: the window model's windows on GTK
// (desktop_windows.cpp), the event loop and keys (desktop_loop.cpp), tab strips and tree views
// (desktop_controls.cpp, the tree's signals in desktop_tree_signals.cpp), boxes, forms,
// choosers and progress windows (desktop_dialogs.cpp), pages (desktop_pages.cpp).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/key.h"
#include "ui/window_model.h"
#include "ui_gtk/desktop.h"
#include "web_page.h"

namespace ui::gtk {

class DesktopToolkit final : public ToolkitParts<Desktop> {
 public:
  explicit DesktopToolkit(DesktopOptions options);
  ~DesktopToolkit() override;
  DesktopToolkit(const DesktopToolkit&) = delete;
  DesktopToolkit& operator=(const DesktopToolkit&) = delete;

  // ---- Desktop ----
  void UserClose(WindowHandle w) override;
  bool UserEndLabelEdit(WindowHandle tree, const std::string* text) override;
  WebPage* PageOf(WindowHandle host) override;
  WindowHandle RunningDialog() const override;
  int nesting() const override { return nesting_; }
  void WatchInput(int fd, std::function<bool()> readable) override;

  // ---- WindowSystem, TabStrips, TreeViews: the window model's, but for these ----
  // Where GTK has put the window.
  Rect Bounds(WindowHandle w) const override;
  // Gives the keyboard to the window's own widget (a page, tree or tab strip) or else to the
  // first of its shown descendants, in creation order, that has one: a window that only holds
  // others never takes the focus itself, so that Tab goes on through what it holds. While the
  // window or one it lies in is hidden, the focus waits until they show.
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
  // A page looks its objects up at each call and starts once its document is ready: nothing
  // to tell it.
  void ObjectsHanded(WindowHandle) override {}
  // The key reaches the focused web view after the key filter, as any key does (Tab and
  // Shift+Tab then move the keyboard, web_page.h): no page takes a key before its window.
  bool OfferKey(WindowHandle, const KeyEvent&) override { return false; }

  // ---- Painting ----
  void SetPainter(WindowHandle w, PaintListener* painter) override;
  void Invalidate(WindowHandle w) override;
  void LockUpdates(WindowHandle w) override;
  void UnlockUpdates(WindowHandle w) override;

  // ---- Metrics ----
  Size MenuBarButtonSize() const override { return {18, 18}; }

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

 protected:
  // ---- Dialogs ----
  int DoMessageBox(const MessageBoxRequest& request) override;
  std::optional<std::vector<std::string>> DoForm(const FormRequest& request) override;
  std::optional<FileChoice> DoFileChooser(const FileChooserRequest& request) override;
  int DoMenu(const MenuRequest& request) override;

 private:
  struct Win;
  class TreeSignals;

  // Marks a nested loop for its lifetime: close requests on top-level windows wait until the
  // outermost one has returned, since they would destroy windows under it.
  class Nested {
   public:
    explicit Nested(DesktopToolkit& t);
    ~Nested();
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    DesktopToolkit& t_;
  };

  // ---- The window model's record and what it shows ----
  std::unique_ptr<Record> NewWindow() override;
  // A child needs a parent with a client area to be placed in.
  bool MayCreate(const WindowSpec& desc, Role role) override;
  void DoCreateWindow(Record& win) override;
  void DoCreateTabStrip(Record& strip) override;
  void DoCreateTreeView(Record& tree) override;
  void DoDestroy(Record& gone, bool first) override;
  void DoSetText(Record& win) override;
  void DoMove(Record& win, bool resized) override;
  void DoShow(Record& win) override;
  void DoActivate(Record& win) override;
  void DoWaitCursor(bool shown) override;
  void DoSetTabSide(Record& strip) override;
  void DoSetTabImages(Record& strip) override;
  void DoAddTab(Record& strip) override;
  void DoRemoveTab(Record& strip, int index) override;
  void DoSetTab(Record& strip, int index) override;
  void DoSelectTab(Record& strip) override;
  void DoSetTreeImages(Record& tree) override;
  void DoInsertItem(Record& tree, TreeItem item) override;
  void DoRemoveItems(Record& tree, const std::vector<TreeItem>& gone) override;
  void DoClearItems(Record& tree) override;
  void DoSetItemText(Record& tree, TreeItem item) override;
  void DoSelectItem(Record& tree, TreeItem item) override;
  void DoEditLabel(Record& tree, TreeItem item) override;
  void DoSetDropHighlight(Record& tree) override;

  Win* Find(WindowHandle w);
  const Win* Find(WindowHandle w) const;
  Win* Find(WindowHandle w, Role role);
  const Win* Find(WindowHandle w, Role role) const;
  // Makes the GtkWindow of a frame or top-level window and its client layout.
  void MakeTopLevel(Win& win);
  // Puts a child's outer widget into its parent's client area at its rectangle.
  void PlaceChild(Win& win, GtkWidget* outer);
  GtkWindow* OwnerGtkWindow(WindowHandle owner);
  void CloseRequested(WindowHandle w);
  void RunDeferredCloses();
  // Delivers a key event through the window model; true when the key filter consumed it.
  bool DeliverKeyEvent(const KeyEvent& event);
  WindowHandle WindowOfWidget(GtkWidget* widget) const;
  void ArmIdle();
  // The widget that takes the keyboard for `win` (SetFocus); null when none does.
  GtkWidget* KeyboardWidget(const Win& win) const;
  // The window a child lies in; null for a frame or top-level window.
  const Win* InParent(const Win& win) const;
  // False when `win` or a window it lies in is hidden.
  bool Showing(const Win& win) const;

  // Tree views.
  // Connects the signals of a new tree view's widgets (desktop_tree_signals.cpp).
  void ConnectTreeSignals(Win& tree);
  bool IterOf(const Win& tree, TreeItem item, GtkTreeIter* iter) const;
  TreeItem ItemAt(const Win& tree, GtkTreeIter* iter) const;
  // The item whose row the point of the tree's view holds; kNone for none.
  TreeItem ItemAtPoint(const Win& tree, int x, int y) const;
  GdkPixbuf* Image(const std::vector<std::string>& images, int index, int size);
  void UpdateTabLabel(Win& strip, int index);
  // A change the program makes to a tab strip or a tree, which GTK must not report as the
  // user's.
  template <class Change>
  void Quietly(Win& win, Change change);

  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnKeyEvent(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static void OnClientAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnFocusIn(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);

  DesktopOptions options_;
  std::unique_ptr<WebSetup> web_;
  GdkCursor* wait_cursor_ = nullptr;

  GMainLoop* main_loop_ = nullptr;
  int exit_code_ = 0;
  bool quit_requested_ = false;
  int nesting_ = 0;
  std::vector<WindowHandle> deferred_closes_;
  WindowHandle focus_wanted_ = WindowHandle::kNone;  // SetFocus on a hidden window, until shown
  std::vector<WindowHandle> dialogs_running_;
  std::map<std::int32_t, guint> timers_;
  std::int32_t next_timer_ = 1;
  std::function<void()> idle_;
  guint idle_source_ = 0;
  std::map<WindowHandle, Size> allocated_;  // client areas allocated, not yet told
  guint size_source_ = 0;
  std::vector<guint> input_watches_;  // WatchInput's sources, each until it ends
};

// What the desktop keeps of one window beyond the window model's record: its widgets.
struct DesktopToolkit::Win final : WindowModel::Record {
  GtkWidget* top = nullptr;          // the GtkWindow of a frame or top-level window
  GtkWidget* client_area = nullptr;  // the GtkLayout that holds the child windows and the page
  GtkWidget* outer = nullptr;        // a child's widget in its parent's client area
  PaintListener* painter = nullptr;
  int lock_depth = 0;
  bool paint_pending = false;  // invalidated while locked
  bool quiet = false;          // a change the program makes, not the user

  // A tree view.
  GtkTreeStore* store = nullptr;
  GtkWidget* tree = nullptr;
  GtkCellRenderer* text_cell = nullptr;
  std::map<std::int32_t, GtkTreeRowReference*> rows;  // each item's row in the store
  TreeItem pressed = TreeItem::kNone;  // pressed on, until a drag begins or the release
  TreePoint press;
  GtkWidget* drag_image = nullptr;

  // A page host or an HTML dialog.
  std::unique_ptr<WebPage> page;
  GMainLoop* dialog_loop = nullptr;
  bool accepted = false;

  // A progress window.
  GtkWidget* step = nullptr;
  GtkWidget* status = nullptr;
  GtkWidget* bar = nullptr;
  GtkWidget* reports = nullptr;
  GtkWidget* final_text = nullptr;
  bool cancel = false;
};

template <class Change>
void DesktopToolkit::Quietly(Win& win, Change change) {
  const bool was = std::exchange(win.quiet, true);
  change();
  win.quiet = was;
}

}  // namespace ui::gtk
