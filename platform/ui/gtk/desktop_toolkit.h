// The desktop toolkit's class, shared by its files: windows (desktop_windows.cpp), the event
// loop and keys (desktop_loop.cpp), tab strips and tree views (desktop_controls.cpp), boxes,
// forms, choosers and progress windows (desktop_dialogs.cpp), pages (desktop_pages.cpp).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/key.h"
#include "ui_gtk/desktop.h"
#include "web_page.h"

namespace ui::gtk {

class DesktopToolkit final : public Toolkit,
                             public WindowSystem,
                             public TabStrips,
                             public TreeViews,
                             public PageHosts,
                             public Dialogs,
                             public ProgressWindows,
                             public EventLoop,
                             public Launcher,
                             public Painting,
                             public Metrics {
 public:
  explicit DesktopToolkit(DesktopOptions options);
  ~DesktopToolkit() override;
  DesktopToolkit(const DesktopToolkit&) = delete;
  DesktopToolkit& operator=(const DesktopToolkit&) = delete;

  // ---- For tests: what the user does and sees ----
  // The user's close request on a top-level window, as its close box sends it.
  void UserClose(WindowHandle w);
  // The web page shown in `host` or in the running HTML dialog `host`; null for none.
  WebPage* PageOf(WindowHandle host);
  // The running HTML dialog's window, the innermost first; kNone when none runs.
  WindowHandle RunningDialog() const;
  // The GTK window of a frame or top-level window; null otherwise.
  GtkWindow* GtkWindowOf(WindowHandle w);
  // How deep nested loops (dialogs, boxes, choosers, forms, event pumping) run now.
  int nesting() const { return nesting_; }
  WebSetup& web() { return *web_; }

  // ---- Toolkit ----
  WindowSystem& windows() override { return *this; }
  TabStrips& tab_strips() override { return *this; }
  TreeViews& tree_views() override { return *this; }
  PageHosts& pages() override { return *this; }
  Dialogs& dialogs() override { return *this; }
  ProgressWindows& progress() override { return *this; }
  EventLoop& loop() override { return *this; }
  Launcher& launcher() override { return *this; }
  Painting& painting() override { return *this; }
  Metrics& metrics() override { return *this; }

  // ---- WindowSystem ----
  WindowHandle CreateWindow(const WindowSpec& desc, WindowListener* listener) override;
  void DestroyWindow(WindowHandle w) override;
  bool IsWindow(WindowHandle w) const override;
  WindowHandle ParentOf(WindowHandle w) const override;
  WindowHandle OwnerOf(WindowHandle w) const override;
  void SetText(WindowHandle w, std::string_view text) override;
  std::string Text(WindowHandle w) const override;
  void Move(WindowHandle w, const Rect& rect) override;
  Rect Bounds(WindowHandle w) const override;
  Size ClientSize(WindowHandle w) const override;
  void Show(WindowHandle w, ShowState state) override;
  bool IsVisible(WindowHandle w) const override;
  void SetFocus(WindowHandle w) override;
  WindowHandle Focus() const override;
  void Activate(WindowHandle w) override;
  WindowHandle Active() const override;
  void PushWaitCursor() override;
  void PopWaitCursor() override;

  // ---- TabStrips ----
  WindowHandle CreateTabStrip(WindowHandle parent, const Rect& rect, bool visible,
                              TabStripListener* listener) override;
  void SetTabSide(WindowHandle strip, TabSide side) override;
  int PreferredHeight(WindowHandle strip) const override;
  void SetTabImages(WindowHandle strip, std::vector<std::string> images) override;
  int TabCount(WindowHandle strip) const override;
  void AddTab(WindowHandle strip, std::string_view text, int image) override;
  void RemoveTab(WindowHandle strip, int index) override;
  void SetTab(WindowHandle strip, int index, std::string_view text, int image) override;
  std::string TabText(WindowHandle strip, int index) const override;
  int TabImage(WindowHandle strip, int index) const override;
  void SelectTab(WindowHandle strip, int index) override;
  int SelectedTab(WindowHandle strip) const override;

  // ---- TreeViews ----
  WindowHandle CreateTreeView(WindowHandle parent, const Rect& rect, bool visible,
                              TreeViewListener* listener) override;
  void SetTreeImages(WindowHandle tree, std::vector<std::string> images) override;
  TreeItem InsertItem(WindowHandle tree, TreeItem parent, const TreeItemSpec& desc) override;
  void RemoveItem(WindowHandle tree, TreeItem item) override;
  void ClearItems(WindowHandle tree) override;
  TreeItem ItemParent(WindowHandle tree, TreeItem item) const override;
  std::vector<TreeItem> ItemChildren(WindowHandle tree, TreeItem item) const override;
  TreeItemSpec Item(WindowHandle tree, TreeItem item) const override;
  void SetItemText(WindowHandle tree, TreeItem item, std::string_view text) override;
  void SelectItem(WindowHandle tree, TreeItem item) override;
  TreeItem SelectedItem(WindowHandle tree) const override;
  void ExpandItem(WindowHandle tree, TreeItem item) override;
  bool IsExpanded(WindowHandle tree, TreeItem item) const override;
  void EditLabel(WindowHandle tree, TreeItem item) override;
  void SetRedraw(WindowHandle tree, bool on) override;
  TreeItem HitTest(WindowHandle tree, TreePoint at) const override;
  void SetDropHighlight(WindowHandle tree, TreeItem item) override;
  TreeItem DropHighlight(WindowHandle tree) const override;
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
  // The key reaches the focused web view after the key filter, as any key does: no page
  // takes a key before its window.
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

 private:
  enum class Role { kPlain, kTabStrip, kTreeView, kProgress, kHtmlDialog };
  struct Win;
  struct TreeNode;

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

  Win* Find(WindowHandle w);
  const Win* Find(WindowHandle w) const;
  Win* Find(WindowHandle w, Role role);
  const Win* Find(WindowHandle w, Role role) const;
  // A new window record; its widgets are made by the caller. kNone for a child without parent.
  Win* Add(const WindowSpec& desc, WindowListener* listener, Role role);
  // Makes the GtkWindow of a frame or top-level window and its client layout.
  void MakeTopLevel(Win& win);
  // Puts a child's outer widget into its parent's client area at its rectangle.
  void PlaceChild(Win& win, GtkWidget* outer);
  GtkWindow* OwnerGtkWindow(WindowHandle owner);
  void CloseRequested(WindowHandle w);
  void RunDeferredCloses();
  // Delivers a key event: the key filter first, then the focused window's listener. True
  // when the filter consumed it.
  bool DeliverKey(const KeyEvent& event);
  WindowHandle WindowOfWidget(GtkWidget* widget) const;
  static WindowHandle HandleOf(const Win* win);
  void ArmIdle();

  // Tree views.
  TreeNode* Node(Win& tree, TreeItem item);
  const TreeNode* Node(const Win& tree, TreeItem item) const;
  bool IterOf(const Win& tree, TreeItem item, GtkTreeIter* iter) const;
  TreeItem ItemAt(const Win& tree, GtkTreeIter* iter) const;
  GdkPixbuf* Image(const std::vector<std::string>& images, int index, int size);
  void UpdateTabLabel(Win& strip, int index);

  static gboolean OnDelete(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnKeyEvent(GtkWidget* widget, GdkEventKey* event, gpointer self);
  static void OnClientAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self);
  static gboolean OnButton(GtkWidget* widget, GdkEventButton* event, gpointer self);
  static gboolean OnFocusIn(GtkWidget* widget, GdkEvent* event, gpointer self);
  static gboolean OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self);

  DesktopOptions options_;
  std::unique_ptr<WebSetup> web_;
  std::map<std::int32_t, std::unique_ptr<Win>> windows_;
  std::int32_t next_handle_ = 1;
  bool tearing_down_ = false;
  WindowHandle active_ = WindowHandle::kNone;
  int wait_depth_ = 0;
  GdkCursor* wait_cursor_ = nullptr;

  GMainLoop* main_loop_ = nullptr;
  int exit_code_ = 0;
  bool quit_requested_ = false;
  int nesting_ = 0;
  std::vector<WindowHandle> deferred_closes_;
  std::vector<WindowHandle> dialogs_running_;
  std::map<std::int32_t, guint> timers_;
  std::int32_t next_timer_ = 1;
  std::function<bool(const KeyEvent&)> key_filter_;
  std::function<void()> idle_;
  guint idle_source_ = 0;
};

}  // namespace ui::gtk

namespace ui::gtk {

struct DesktopToolkit::TreeNode {
  TreeItem parent = TreeItem::kNone;
  TreeItemSpec desc;
  std::vector<TreeItem> children;
  GtkTreeRowReference* row = nullptr;
};

struct DesktopToolkit::Win {
  WindowHandle self = WindowHandle::kNone;
  WindowKind kind = WindowKind::kChild;
  Role role = Role::kPlain;
  WindowHandle parent = WindowHandle::kNone;
  WindowHandle owner = WindowHandle::kNone;
  WindowListener* listener = nullptr;
  std::string text;
  Rect rect;
  Size client_size;
  ShowState show = ShowState::kNormal;
  GtkWidget* top = nullptr;     // the GtkWindow of a frame or top-level window
  GtkWidget* client = nullptr;  // the GtkLayout that holds the child windows and the page
  GtkWidget* outer = nullptr;   // a child's widget in its parent's client area
  std::vector<WindowHandle> children;
  std::vector<std::string> images;
  PaintListener* painter = nullptr;
  int lock_depth = 0;
  bool paint_pending = false;  // invalidated while locked

  // A tab strip.
  struct Tab {
    std::string text;
    int image = 0;
  };
  TabStripListener* tab_listener = nullptr;
  std::vector<Tab> tabs;
  int selected_tab = -1;
  bool quiet = false;  // a change the program made, not the user

  // A tree view.
  TreeViewListener* tree_listener = nullptr;
  GtkTreeStore* store = nullptr;
  GtkWidget* tree = nullptr;
  GtkCellRenderer* text_cell = nullptr;
  std::map<std::int32_t, TreeNode> items;
  std::vector<TreeItem> top_items;
  TreeItem selected = TreeItem::kNone;
  TreeItem editing = TreeItem::kNone;
  TreeItem dragged = TreeItem::kNone;  // pressed on, until a drag begins or the release
  TreePoint press;
  bool dragging = false;  // a drag the listener took: the mouse is held
  TreeItem drop_highlight = TreeItem::kNone;
  GtkWidget* drag_image = nullptr;
  std::int32_t next_item = 1;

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

}  // namespace ui::gtk
