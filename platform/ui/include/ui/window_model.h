// The window model every toolkit shares: the handle table (kind, role, parent, owner, children,
// text, rectangle, client size, show state, listener), the destroy order, the active window and
// the wait cursor's depth, key delivery to windows, the tab list of a tab strip with its index
// rules, and the items of a tree view (parent, children, insertion, removal, selection, the label
// editor, the drop highlight, the next handle, the drag under way). The public members are the
// interfaces' rules; a toolkit makes the record of each window (NewWindow) with its own state
// attached and hears every change through the Do* members, to show it (no member of the model
// knows a widget). What the user does reaches the model through the protected Deliver* members,
// which tell the listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/key.h"
#include "ui/toolkit.h"

namespace ui {

class WindowModel : public WindowSystem, public TabStrips, public TreeViews {
 public:
  WindowModel(const WindowModel&) = delete;
  WindowModel& operator=(const WindowModel&) = delete;

  // ---- WindowSystem (focus is the toolkit's) ----
  WindowHandle CreateWindow(const WindowSpec& desc, WindowListener* listener) override;
  void DestroyWindow(WindowHandle w) override;
  bool IsWindow(WindowHandle w) const override;
  WindowHandle ParentOf(WindowHandle w) const override;
  WindowHandle OwnerOf(WindowHandle w) const override;
  void SetText(WindowHandle w, std::string_view text) override;
  std::string Text(WindowHandle w) const override;
  void Move(WindowHandle w, const Rect& rect) override;
  // The rectangle last given; a toolkit may know better where its windows are.
  Rect Bounds(WindowHandle w) const override;
  Size ClientSize(WindowHandle w) const override;
  void Show(WindowHandle w, ShowState state) override;
  bool IsVisible(WindowHandle w) const override;
  void Activate(WindowHandle w) override;
  WindowHandle Active() const override;
  void PushWaitCursor() override;
  void PopWaitCursor() override;

  // ---- TabStrips (the strip's height is the toolkit's) ----
  WindowHandle CreateTabStrip(WindowHandle parent, const Rect& rect, bool visible,
                              TabStripListener* listener) override;
  void SetTabSide(WindowHandle strip, TabSide side) override;
  void SetTabImages(WindowHandle strip, std::vector<std::string> images) override;
  int TabCount(WindowHandle strip) const override;
  void AddTab(WindowHandle strip, std::string_view text, int image) override;
  void RemoveTab(WindowHandle strip, int index) override;
  void SetTab(WindowHandle strip, int index, std::string_view text, int image) override;
  std::string TabText(WindowHandle strip, int index) const override;
  int TabImage(WindowHandle strip, int index) const override;
  void SelectTab(WindowHandle strip, int index) override;
  int SelectedTab(WindowHandle strip) const override;

  // ---- TreeViews (rows, expansion, drawing and the drag image are the toolkit's) ----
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
  void EditLabel(WindowHandle tree, TreeItem item) override;
  void SetDropHighlight(WindowHandle tree, TreeItem item) override;
  TreeItem DropHighlight(WindowHandle tree) const override;

 protected:
  enum class Role { kPlain, kTabStrip, kTreeView, kProgress, kHtmlDialog };

  struct Tab {
    std::string text;
    int image = 0;
  };
  struct Node {
    TreeItem parent = TreeItem::kNone;
    TreeItemSpec desc;
    std::vector<TreeItem> children;
  };

  // One window as every toolkit keeps it; a toolkit derives its own record from it.
  struct Record {
    virtual ~Record() = default;
    WindowHandle self = WindowHandle::kNone;
    WindowKind kind = WindowKind::kChild;
    Role role = Role::kPlain;
    WindowHandle parent = WindowHandle::kNone;
    WindowHandle owner = WindowHandle::kNone;
    std::string text;
    Rect rect;
    Size client;         // the client area's size as last told
    bool sized = false;  // the listener has heard a size
    bool shown = false;  // has been shown
    ShowState show = ShowState::kNormal;
    WindowListener* listener = nullptr;
    std::vector<WindowHandle> children;
    std::vector<std::string> images;  // a tab strip's or a tree view's

    // A tab strip.
    TabStripListener* tab_listener = nullptr;
    std::vector<Tab> tabs;
    int selected_tab = -1;
    TabSide tab_side = TabSide::kTop;

    // A tree view.
    TreeViewListener* tree_listener = nullptr;
    std::unordered_map<std::int32_t, Node> items;
    std::vector<TreeItem> top;
    TreeItem selected = TreeItem::kNone;
    TreeItem editing = TreeItem::kNone;
    TreeItem drop_highlight = TreeItem::kNone;
    std::int32_t next_item = 1;
    bool dragging = false;  // the listener took the drag that is under way

    bool HasTab(int index) const { return index >= 0 && index < static_cast<int>(tabs.size()); }
    const Node* NodeOf(TreeItem item) const;
  };

  WindowModel() = default;
  ~WindowModel();

  // ---- For the toolkit ----
  // A new, empty record of the toolkit's own kind.
  virtual std::unique_ptr<Record> NewWindow() = 0;
  // Whether a window that may be made (a child's parent exists) is made; true unless overridden.
  virtual bool MayCreate(const WindowSpec& /*desc*/, Role /*role*/) { return true; }
  // A new record in the table: a child under its parent, a top-level window owned by `parent`
  // when it names a window; a visible frame or top-level window becomes the active one. Null
  // when a child's parent names no window or MayCreate refuses.
  Record* Add(const WindowSpec& desc, WindowListener* listener, Role role);
  Record* Find(WindowHandle w);
  const Record* Find(WindowHandle w) const;
  Record* Find(WindowHandle w, Role role);
  const Record* Find(WindowHandle w, Role role) const;
  // The windows, in creation order.
  std::vector<WindowHandle> Handles() const;
  // Destroys every window without telling the listeners; the toolkit's destructor calls it
  // while its Do* members still answer.
  void DestroyAll();
  void SetActive(WindowHandle w) { active_ = w; }
  int wait_depth() const { return wait_depth_; }
  void FilterKeys(std::function<bool(const KeyEvent&)> filter) { key_filter_ = std::move(filter); }

  // ---- What the user did, delivered: the listeners hear of it ----
  // A close request: a progress window is destroyed, any other window's listener is asked.
  void DeliverClose(WindowHandle w);
  // The client area now has `size`; the listener hears it when it changed, and always the
  // first time, even when it is the size the window was made with.
  void DeliverSize(WindowHandle w, Size size);
  // False when the window has no listener.
  bool DeliverMouse(WindowHandle w, const MouseEvent& event);
  // The key filter first, then the target window's listener; true when the filter consumed it.
  bool DeliverKey(const KeyEvent& event);
  void DeliverTabSelected(WindowHandle strip, int index);
  // The selection is now `item` (kNone: none).
  void DeliverItemSelected(WindowHandle tree, TreeItem item);
  void DeliverDoubleClick(WindowHandle tree, TreeItem item);
  void DeliverRightClick(WindowHandle tree, TreeItem item);
  // Closes the open label editor holding `text` (null: the item's own text); false when none
  // was open.
  bool DeliverLabelEditEnd(WindowHandle tree, const std::string* text, bool cancelled);
  // Offers a drag of `item` from `at` to the listener; true when it took the drag.
  bool DeliverDragBegin(WindowHandle tree, TreeItem item, TreePoint at);
  bool Dragging(WindowHandle tree) const;
  // The mouse moved or was released during a drag the listener took; without one, nothing.
  void DeliverDragMove(WindowHandle tree, TreePoint at);
  void DeliverDragEnd(WindowHandle tree, TreePoint at);

  // ---- What the toolkit shows: each told after the model changed ----
  virtual void DoCreateWindow(Record& /*win*/) {}
  virtual void DoCreateTabStrip(Record& /*strip*/) {}
  virtual void DoCreateTreeView(Record& /*tree*/) {}
  // The window left the table and its listener was told; `first` for the window asked to go
  // (the others are its children and owned windows).
  virtual void DoDestroy(Record& /*gone*/, bool /*first*/) {}
  virtual void DoSetText(Record& /*win*/) {}
  // The window's rectangle is `win.rect`; `resized` when the client size is about to change.
  virtual void DoMove(Record& /*win*/, bool /*resized*/) {}
  virtual void DoShow(Record& /*win*/) {}
  virtual void DoActivate(Record& /*win*/) {}
  // The wait cursor comes up (true) or goes.
  virtual void DoWaitCursor(bool /*shown*/) {}
  // A key reached the window, after the key filter and before its listener.
  virtual void DoKeyReached(Record& /*win*/, const KeyEvent& /*event*/) {}
  virtual void DoSetTabSide(Record& /*strip*/) {}
  virtual void DoSetTabImages(Record& /*strip*/) {}
  // Tab `index` was added (the last), removed, changed; the selection changed.
  virtual void DoAddTab(Record& /*strip*/) {}
  virtual void DoRemoveTab(Record& /*strip*/, int /*index*/) {}
  virtual void DoSetTab(Record& /*strip*/, int /*index*/) {}
  virtual void DoSelectTab(Record& /*strip*/) {}
  virtual void DoSetTreeImages(Record& /*tree*/) {}
  virtual void DoInsertItem(Record& /*tree*/, TreeItem /*item*/) {}
  // The items left the tree: `gone` holds the item removed first, then everything below it.
  virtual void DoRemoveItems(Record& /*tree*/, const std::vector<TreeItem>& /*gone*/) {}
  virtual void DoClearItems(Record& /*tree*/) {}
  virtual void DoSetItemText(Record& /*tree*/, TreeItem /*item*/) {}
  // The program selects `item` (kNone: nothing); the listener is told after.
  virtual void DoSelectItem(Record& /*tree*/, TreeItem /*item*/) {}
  virtual void DoEditLabel(Record& /*tree*/, TreeItem /*item*/) {}
  virtual void DoSetDropHighlight(Record& /*tree*/) {}

 private:
  Record* AddControl(WindowHandle parent, const Rect& rect, bool visible, Role role);

  std::map<std::int32_t, std::unique_ptr<Record>> windows_;
  std::int32_t next_handle_ = 1;
  bool tearing_down_ = false;
  WindowHandle active_ = WindowHandle::kNone;
  int wait_depth_ = 0;
  std::function<bool(const KeyEvent&)> key_filter_;
};

// A toolkit made of the window model and one implementation of each other interface, all in
// one object: the accessors of `Interface` (Toolkit, or an interface derived from it) answer
// the object itself.
template <class Interface>
class ToolkitParts : public Interface,
                     public WindowModel,
                     public PageHosts,
                     public Dialogs,
                     public ProgressWindows,
                     public EventLoop,
                     public Launcher,
                     public Painting,
                     public Metrics {
 public:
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

 protected:
  ToolkitParts() = default;
};

}  // namespace ui
