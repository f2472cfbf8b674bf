// The headless toolkit's tab strips and tree views.
#include <algorithm>

#include "headless_window.h"

namespace ui {

// ---- TabStrips ----

WindowHandle Headless::CreateTabStrip(WindowHandle parent, const Rect& rect, bool visible,
                                      TabStripListener* listener) {
  // A tab strip is a plain child window with no window listener; every tab call below looks it up
  // with Role::kTabStrip.
  const WindowHandle strip =
      Add({WindowKind::kChild, parent, "", rect, visible}, nullptr, Role::kTabStrip);
  // When FailCreation refuses the strip, `strip` is kNone and Find finds no record, so no listener
  // is stored and kNone is returned.
  if (Window* win = Find(strip)) win->tab_listener = listener;
  return strip;
}

void Headless::SetTabImages(WindowHandle strip, std::vector<std::string> images) {
  // The image list is replaced as a whole. A handle that is not a tab strip is ignored.
  if (Window* win = Find(strip, Role::kTabStrip)) win->images = std::move(images);
}

int Headless::TabCount(WindowHandle strip) const {
  const Window* win = Find(strip, Role::kTabStrip);
  return win ? static_cast<int>(win->tabs.size()) : 0;
}

void Headless::AddTab(WindowHandle strip, std::string_view text, int image) {
  // The tab is appended last. Its image index is not checked against the image list.
  if (Window* win = Find(strip, Role::kTabStrip)) win->tabs.push_back({std::string(text), image});
}

void Headless::RemoveTab(WindowHandle strip, int index) {
  Window* win = Find(strip, Role::kTabStrip);
  // An index outside 0..count-1 is ignored, with no report.
  if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return;
  win->tabs.erase(win->tabs.begin() + index);
  // This keeps the selection on the same tab. Example: with tabs A, B, C and C selected (2),
  // removing tab 0 leaves C selected as 1. Removing the selected tab leaves no selection (-1), and
  // the listener is not told.
  if (win->selected_tab == index) {
    win->selected_tab = -1;
  } else if (win->selected_tab > index) {
    --win->selected_tab;
  }
}

void Headless::SetTabSide(WindowHandle strip, TabSide side) {
  if (Window* win = Find(strip, Role::kTabStrip)) win->tab_side = side;
}

TabSide Headless::TabSideOf(WindowHandle strip) const {
  const Window* win = Find(strip, Role::kTabStrip);
  // An unknown handle reads as kTop.
  return win ? win->tab_side : TabSide::kTop;
}

int Headless::PreferredHeight(WindowHandle strip) const {
  // The height is fixed at kTabStripHeight (24), whatever the tabs or side. Any other handle gets
  // 0.
  return Find(strip, Role::kTabStrip) ? kTabStripHeight : 0;
}

void Headless::SetTab(WindowHandle strip, int index, std::string_view text, int image) {
  Window* win = Find(strip, Role::kTabStrip);
  if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return;
  // Both text and image are replaced. The selection is unchanged.
  win->tabs[index] = {std::string(text), image};
}

std::string Headless::TabText(WindowHandle strip, int index) const {
  const Window* win = Find(strip, Role::kTabStrip);
  if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return {};
  return win->tabs[index].text;
}

int Headless::TabImage(WindowHandle strip, int index) const {
  const Window* win = Find(strip, Role::kTabStrip);
  // -1 here covers both an unknown strip and an out-of-range index.
  if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return -1;
  return win->tabs[index].image;
}

void Headless::SelectTab(WindowHandle strip, int index) {
  Window* win = Find(strip, Role::kTabStrip);
  if (!win) return;
  // An out-of-range index clears the selection. OnTabSelected is not called here; only
  // UserSelectTab reports a selection.
  win->selected_tab = index >= 0 && index < static_cast<int>(win->tabs.size()) ? index : -1;
}

int Headless::SelectedTab(WindowHandle strip) const {
  const Window* win = Find(strip, Role::kTabStrip);
  return win ? win->selected_tab : -1;
}

void Headless::UserSelectTab(WindowHandle strip, int index) {
  // The index is checked at delivery, not when queued, because tabs may be added or removed in
  // between. The listener hears the selection even when that tab was already selected.
  Queue([this, strip, index] {
    Window* win = Find(strip, Role::kTabStrip);
    if (!win || index < 0 || index >= static_cast<int>(win->tabs.size())) return;
    win->selected_tab = index;
    if (win->tab_listener) win->tab_listener->OnTabSelected(strip, index);
  });
}

// ---- TreeViews ----

WindowHandle Headless::CreateTreeView(WindowHandle parent, const Rect& rect, bool visible,
                                      TreeViewListener* listener) {
  // Made like a tab strip, but with Role::kTreeView so the tree calls below accept it.
  const WindowHandle tree =
      Add({WindowKind::kChild, parent, "", rect, visible}, nullptr, Role::kTreeView);
  if (Window* win = Find(tree)) win->tree_listener = listener;
  return tree;
}

void Headless::SetTreeImages(WindowHandle tree, std::vector<std::string> images) {
  if (Window* win = Find(tree, Role::kTreeView)) win->images = std::move(images);
}

// Items go at the top level for kNone, or under an existing parent. An unknown parent answers
// kNone and inserts nothing.
TreeItem Headless::InsertItem(WindowHandle tree, TreeItem parent, const TreeItemSpec& desc) {
  Window* win = Find(tree, Role::kTreeView);
  if (!win) return TreeItem::kNone;
  std::vector<TreeItem>* siblings = &win->top;
  if (parent != TreeItem::kNone) {
    const auto it = win->items.find(static_cast<std::int32_t>(parent));
    if (it == win->items.end()) return TreeItem::kNone;
    siblings = &it->second.children;
  }
  // Ids come from a per-tree counter that only increases. ClearItems does not reset it, so an id
  // is not handed out twice in one tree.
  const auto item = static_cast<TreeItem>(win->next_item++);
  siblings->push_back(item);
  // The new record has its parent, its spec, no children and is collapsed. It is appended after
  // its existing siblings.
  win->items[static_cast<std::int32_t>(item)] = {parent, desc, {}, false};
  return item;
}

// The item is detached from its siblings, then its whole subtree is erased depth-first with an
// explicit stack. Example: removing A with children B and C erases A, then C, then B.
void Headless::RemoveItem(WindowHandle tree, TreeItem item) {
  Window* win = Find(tree, Role::kTreeView);
  if (!win) return;
  const auto it = win->items.find(static_cast<std::int32_t>(item));
  if (it == win->items.end()) return;
  auto& siblings = it->second.parent == TreeItem::kNone
                       ? win->top
                       : win->items[static_cast<std::int32_t>(it->second.parent)].children;
  std::erase(siblings, item);
  std::vector<TreeItem> pending{item};
  while (!pending.empty()) {
    const TreeItem gone = pending.back();
    pending.pop_back();
    const auto node = win->items.find(static_cast<std::int32_t>(gone));
    // The children are copied onto the stack before the erase, because `node` cannot be used
    // afterwards.
    pending.insert(pending.end(), node->second.children.begin(), node->second.children.end());
    win->items.erase(node);
    // A removed selection or open label editor is cleared silently; OnSelectionChanged is not
    // called.
    if (win->selected == gone) win->selected = TreeItem::kNone;
    if (win->editing == gone) win->editing = TreeItem::kNone;
  }
}

void Headless::ClearItems(WindowHandle tree) {
  Window* win = Find(tree, Role::kTreeView);
  if (!win) return;
  // next_item is left as it is, so items inserted later get fresh ids rather than the cleared
  // ones.
  win->items.clear();
  win->top.clear();
  win->selected = win->editing = TreeItem::kNone;
}

TreeItem Headless::ItemParent(WindowHandle tree, TreeItem item) const {
  const Window* win = Find(tree, Role::kTreeView);
  if (!win) return TreeItem::kNone;
  const auto it = win->items.find(static_cast<std::int32_t>(item));
  // kNone means a top-level item and an unknown item alike.
  return it == win->items.end() ? TreeItem::kNone : it->second.parent;
}

std::vector<TreeItem> Headless::ItemChildren(WindowHandle tree, TreeItem item) const {
  const Window* win = Find(tree, Role::kTreeView);
  if (!win) return {};
  // Passing kNone asks for the top-level items.
  if (item == TreeItem::kNone) return win->top;
  const auto it = win->items.find(static_cast<std::int32_t>(item));
  return it == win->items.end() ? std::vector<TreeItem>{} : it->second.children;
}

TreeItemSpec Headless::Item(WindowHandle tree, TreeItem item) const {
  const Window* win = Find(tree, Role::kTreeView);
  if (!win) return {};
  const auto it = win->items.find(static_cast<std::int32_t>(item));
  return it == win->items.end() ? TreeItemSpec{} : it->second.desc;
}

void Headless::SetItemText(WindowHandle tree, TreeItem item, std::string_view text) {
  Window* win = Find(tree, Role::kTreeView);
  if (!win) return;
  const auto it = win->items.find(static_cast<std::int32_t>(item));
  // Only the text changes; the rest of the spec is kept.
  if (it != win->items.end()) it->second.desc.text = text;
}

void Headless::SelectItem(WindowHandle tree, TreeItem item) {
  Window* win = Find(tree, Role::kTreeView);
  // Selecting the item already selected does nothing and notifies nobody.
  if (!win || win->selected == item) return;
  // An unknown item is ignored. kNone clears the selection and is reported like any other change,
  // synchronously, as a program call.
  if (item != TreeItem::kNone && !win->items.contains(static_cast<std::int32_t>(item))) return;
  win->selected = item;
  if (win->tree_listener) win->tree_listener->OnSelectionChanged(tree, item);
}

TreeItem Headless::SelectedItem(WindowHandle tree) const {
  const Window* win = Find(tree, Role::kTreeView);
  return win ? win->selected : TreeItem::kNone;
}

void Headless::ExpandItem(WindowHandle tree, TreeItem item) {
  Window* win = Find(tree, Role::kTreeView);
  if (!win) return;
  const auto it = win->items.find(static_cast<std::int32_t>(item));
  // Items are only ever marked expanded here, never collapsed. A child of a collapsed parent stays
  // off the visible rows even when marked.
  if (it != win->items.end()) it->second.expanded = true;
}

bool Headless::IsExpanded(WindowHandle tree, TreeItem item) const {
  const Window* win = Find(tree, Role::kTreeView);
  if (!win) return false;
  const auto it = win->items.find(static_cast<std::int32_t>(item));
  return it != win->items.end() && it->second.expanded;
}

void Headless::EditLabel(WindowHandle tree, TreeItem item) {
  Window* win = Find(tree, Role::kTreeView);
  // Any open editor is replaced, no listener is told, and the item need not be in a visible row.
  if (win && win->items.contains(static_cast<std::int32_t>(item))) win->editing = item;
}

TreeItem Headless::LabelEditItem(WindowHandle tree) const {
  const Window* win = Find(tree, Role::kTreeView);
  return win ? win->editing : TreeItem::kNone;
}

void Headless::UserSelectItem(WindowHandle tree, TreeItem item) {
  Queue([this, tree, item] { SelectItem(tree, item); });
}

void Headless::UserDoubleClick(WindowHandle tree, TreeItem item) {
  Queue([this, tree, item] {
    // The item is selected before the double-click, so the listener already sees it selected. The
    // tree is then looked up again because OnSelectionChanged may have destroyed it. The
    // double-click still reaches the listener when SelectItem ignored an unknown item.
    SelectItem(tree, item);
    if (const Window* win = Find(tree, Role::kTreeView); win && win->tree_listener) {
      win->tree_listener->OnDoubleClick(tree, item);
    }
  });
}

void Headless::UserRightClick(WindowHandle tree, TreeItem item) {
  Queue([this, tree, item] {
    // A right-click does not change the selection.
    if (const Window* win = Find(tree, Role::kTreeView); win && win->tree_listener) {
      win->tree_listener->OnRightClick(tree, item);
    }
  });
}

void Headless::UserEndLabelEdit(WindowHandle tree, std::string text, bool cancelled) {
  Queue([this, tree, text = std::move(text), cancelled] {
    Window* win = Find(tree, Role::kTreeView);
    // Ending an edit with no editor open is reported as unanswered instead of reaching the
    // listener.
    if (!win || win->editing == TreeItem::kNone) {
      Unanswered("a label edit was ended while no label editor was open");
      return;
    }
    // The editor is closed before the listener hears the result, so the listener may open a new
    // one.
    const TreeItem item = std::exchange(win->editing, TreeItem::kNone);
    if (win->tree_listener) win->tree_listener->OnLabelEditEnded(tree, item, text, cancelled);
  });
}

void Headless::UserBeginDrag(WindowHandle tree, TreeItem item) {
  Queue([this, tree, item] {
    Window* win = Find(tree, Role::kTreeView);
    // Without a listener or for an unknown item, the drag never starts and later moves and the
    // release are dropped.
    if (!win || !win->tree_listener || !win->items.contains(static_cast<std::int32_t>(item))) {
      return;
    }
    // A hidden item (under a collapsed parent) starts at {-1, -1}.
    const TreePoint at = ItemPoint(tree, item);
    const bool taken = win->tree_listener->OnDragBegin(tree, item, at);
    // The tree is looked up again because OnDragBegin may destroy it. `dragging` records whether
    // the listener took the drag.
    if (Window* still = Find(tree, Role::kTreeView)) still->dragging = taken;
  });
}

void Headless::UserDragMove(WindowHandle tree, TreePoint at) {
  Queue([this, tree, at] { DeliverDragMove(tree, at); });
}

void Headless::UserDragEnd(WindowHandle tree, TreePoint at) {
  Queue([this, tree, at] { DeliverDragEnd(tree, at); });
}

void Headless::DeliverDragMove(WindowHandle tree, TreePoint at) {
  const Window* win = Find(tree, Role::kTreeView);
  // Moves reach the listener only while a drag it took is in progress.
  if (win && win->dragging && win->tree_listener) win->tree_listener->OnDragMove(tree, at);
}

void Headless::DeliverDragEnd(WindowHandle tree, TreePoint at) {
  Window* win = Find(tree, Role::kTreeView);
  // `dragging` is cleared before the listener runs, so a second release is ignored.
  if (!win || !std::exchange(win->dragging, false) || !win->tree_listener) return;
  win->tree_listener->OnDragEnd(tree, at);
}

void Headless::UserDrag(WindowHandle tree, TreeItem item, TreeItem target) {
  UserBeginDrag(tree, item);
  // The target's row is looked up when the move is delivered: the drag start may change rows.
  Queue([this, tree, target] {
    const Window* win = Find(tree, Role::kTreeView);
    if (!win) return;
    // The target's point is found when this event is delivered.
    TreePoint at = ItemPoint(tree, target);
    // With no target, or a hidden one, the drop point lies half a row below the last row. Example:
    // with 3 visible rows, y = 3*16 + 8 = 56, which HitTest maps to kNone.
    if (target == TreeItem::kNone || at.y < 0) {
      at = {win->rect.width / 2,
            static_cast<int>(VisibleRows(*win).size()) * kTreeRowHeight + kTreeRowHeight / 2};
    }
    // The move and the release are delivered together, so no other queued event runs between them.
    DeliverDragMove(tree, at);
    DeliverDragEnd(tree, at);
  });
}

std::vector<TreeItem> Headless::VisibleRows(const Window& tree) const {
  std::vector<TreeItem> rows;
  // The traversal is pre-order with an explicit stack. Children are pushed reversed so the first
  // child pops first. Example: top [A, B] with A expanded over [C, D] gives rows A, C, D, B.
  std::vector<TreeItem> pending(tree.top.rbegin(), tree.top.rend());
  while (!pending.empty()) {
    const TreeItem item = pending.back();
    pending.pop_back();
    rows.push_back(item);
    const auto it = tree.items.find(static_cast<std::int32_t>(item));
    // The children of a collapsed item are skipped, along with everything under them.
    if (it != tree.items.end() && it->second.expanded) {
      pending.insert(pending.end(), it->second.children.rbegin(), it->second.children.rend());
    }
  }
  return rows;
}

TreePoint Headless::ItemPoint(WindowHandle tree, TreeItem item) const {
  const Window* win = Find(tree, Role::kTreeView);
  if (!win) return {-1, -1};
  const std::vector<TreeItem> rows = VisibleRows(*win);
  const auto it = std::find(rows.begin(), rows.end(), item);
  if (it == rows.end()) return {-1, -1};
  const int row = static_cast<int>(it - rows.begin());
  // The point is the row's middle. Example: row 2 in a 200-wide tree gives {100, 2*16 + 8} = {100,
  // 40}.
  return {win->rect.width / 2, row * kTreeRowHeight + kTreeRowHeight / 2};
}

bool Headless::IsRedrawOn(WindowHandle tree) const {
  const Window* win = Find(tree, Role::kTreeView);
  // An unknown handle reads as redraw on.
  return !win || win->redraw;
}

int Headless::RedrawOffCount(WindowHandle tree) const {
  const Window* win = Find(tree, Role::kTreeView);
  return win ? win->redraw_offs : 0;
}

DragImageState Headless::DragImageOf(WindowHandle tree) const {
  const Window* win = Find(tree, Role::kTreeView);
  return win ? win->drag_image : DragImageState{};
}

void Headless::SetRedraw(WindowHandle tree, bool on) {
  Window* win = Find(tree, Role::kTreeView);
  if (!win) return;
  // Only on-to-off changes are counted. Example: off, off, on, off counts 2.
  if (win->redraw && !on) ++win->redraw_offs;
  win->redraw = on;
}

TreeItem Headless::HitTest(WindowHandle tree, TreePoint at) const {
  const Window* win = Find(tree, Role::kTreeView);
  // Points left of, above, or right of the tree miss. The height is not checked; a y past the last
  // row misses through the row bound below.
  if (!win || at.x < 0 || at.y < 0 || at.x >= win->rect.width) return TreeItem::kNone;
  const std::vector<TreeItem> rows = VisibleRows(*win);
  // Rows start at y = 0. Example: y = 40 gives row 40/16 = 2.
  const auto row = static_cast<std::size_t>(at.y / kTreeRowHeight);
  return row < rows.size() ? rows[row] : TreeItem::kNone;
}

void Headless::SetDropHighlight(WindowHandle tree, TreeItem item) {
  Window* win = Find(tree, Role::kTreeView);
  if (!win) return;
  // An unknown item is ignored. kNone clears the highlight.
  if (item != TreeItem::kNone && !win->items.contains(static_cast<std::int32_t>(item))) return;
  win->drop_highlight = item;
}

TreeItem Headless::DropHighlight(WindowHandle tree) const {
  const Window* win = Find(tree, Role::kTreeView);
  // The highlight may name an item removed since it was set; that reads as kNone.
  if (!win || !win->items.contains(static_cast<std::int32_t>(win->drop_highlight))) {
    return TreeItem::kNone;
  }
  return win->drop_highlight;
}

void Headless::BeginDragImage(WindowHandle tree, TreeItem item, TreePoint at) {
  // Beginning shows the image at once and replaces any earlier drag image.
  if (Window* win = Find(tree, Role::kTreeView)) win->drag_image = {true, true, item, at};
}

void Headless::MoveDragImage(WindowHandle tree, TreePoint at) {
  Window* win = Find(tree, Role::kTreeView);
  // A move is ignored unless a drag image has been begun, and so is ShowDragImage.
  if (win && win->drag_image.active) win->drag_image.at = at;
}

void Headless::ShowDragImage(WindowHandle tree, bool shown) {
  Window* win = Find(tree, Role::kTreeView);
  if (win && win->drag_image.active) win->drag_image.shown = shown;
}

void Headless::EndDragImage(WindowHandle tree) {
  // The state is reset to its defaults: inactive, hidden, kNone.
  if (Window* win = Find(tree, Role::kTreeView)) win->drag_image = {};
}

}  // namespace ui
