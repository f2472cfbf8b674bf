// The window model's tab strips and tree views: the tab list and its index rules, the tree
// items, and what the user does to them.
#include <utility>

#include "ui/window_model.h"

namespace ui {

// Every control is a child window with an empty title. A null record from Add makes the Create
// functions return WindowHandle::kNone.
WindowModel::Record* WindowModel::AddControl(WindowHandle parent, const Rect& rect, bool visible,
                                             Role role) {
  return Add({WindowKind::kChild, parent, "", rect, visible}, nullptr, role);
}

// ---- TabStrips ----

WindowHandle WindowModel::CreateTabStrip(WindowHandle parent, const Rect& rect, bool visible,
                                         TabStripListener* listener) {
  Record* strip = AddControl(parent, rect, visible, Role::kTabStrip);
  if (!strip) return WindowHandle::kNone;
  // The listener is stored before DoCreateTabStrip runs, so the record is complete when that hook
  // sees it.
  strip->tab_listener = listener;
  DoCreateTabStrip(*strip);
  return strip->self;
}

void WindowModel::SetTabSide(WindowHandle strip, TabSide side) {
  Record* win = Find(strip, Role::kTabStrip);
  if (!win) return;
  win->tab_side = side;
  DoSetTabSide(*win);
}

void WindowModel::SetTabImages(WindowHandle strip, std::vector<std::string> images) {
  Record* win = Find(strip, Role::kTabStrip);
  if (!win) return;
  win->images = std::move(images);
  DoSetTabImages(*win);
}

int WindowModel::TabCount(WindowHandle strip) const {
  const Record* win = Find(strip, Role::kTabStrip);
  // An unknown strip counts as 0 tabs, the same answer as an empty strip.
  return win ? static_cast<int>(win->tabs.size()) : 0;
}

void WindowModel::AddTab(WindowHandle strip, std::string_view text, int image) {
  Record* win = Find(strip, Role::kTabStrip);
  if (!win) return;
  // The image index is stored as given and is not checked against the strip's images.
  win->tabs.push_back({std::string(text), image});
  DoAddTab(*win);
}

void WindowModel::RemoveTab(WindowHandle strip, int index) {
  Record* win = Find(strip, Role::kTabStrip);
  // An index that HasTab rejects leaves the strip and its selection unchanged.
  if (!win || !win->HasTab(index)) return;
  win->tabs.erase(win->tabs.begin() + index);
  // The selection keeps pointing at the same tab. For example, with tabs 0 to 3 and tab 2
  // selected: removing 0 makes the selection 1, removing 2 clears it to -1, and removing 3 leaves
  // it at 2.
  if (win->selected_tab == index) {
    win->selected_tab = -1;
  } else if (win->selected_tab > index) {
    --win->selected_tab;
  }
  // The hook is given the removed index after the model's list and selection are already updated.
  DoRemoveTab(*win, index);
}

void WindowModel::SetTab(WindowHandle strip, int index, std::string_view text, int image) {
  Record* win = Find(strip, Role::kTabStrip);
  if (!win || !win->HasTab(index)) return;
  win->tabs[index] = {std::string(text), image};
  DoSetTab(*win, index);
}

std::string WindowModel::TabText(WindowHandle strip, int index) const {
  const Record* win = Find(strip, Role::kTabStrip);
  // An unknown strip or index yields empty text here and -1 from TabImage. Callers cannot tell
  // these apart from a tab that really holds such values.
  return win && win->HasTab(index) ? win->tabs[index].text : std::string();
}

int WindowModel::TabImage(WindowHandle strip, int index) const {
  const Record* win = Find(strip, Role::kTabStrip);
  return win && win->HasTab(index) ? win->tabs[index].image : -1;
}

void WindowModel::SelectTab(WindowHandle strip, int index) {
  Record* win = Find(strip, Role::kTabStrip);
  if (!win) return;
  // An invalid index clears the selection instead of being ignored. Unlike DeliverTabSelected, no
  // listener is told.
  win->selected_tab = win->HasTab(index) ? index : -1;
  DoSelectTab(*win);
}

int WindowModel::SelectedTab(WindowHandle strip) const {
  const Record* win = Find(strip, Role::kTabStrip);
  return win ? win->selected_tab : -1;
}

void WindowModel::DeliverTabSelected(WindowHandle strip, int index) {
  Record* win = Find(strip, Role::kTabStrip);
  // Only valid indexes are recorded and passed on. The model is updated before the listener runs,
  // so SelectedTab already answers `index` inside OnTabSelected.
  if (!win || !win->HasTab(index)) return;
  win->selected_tab = index;
  if (win->tab_listener) win->tab_listener->OnTabSelected(strip, index);
}

// ---- TreeViews ----

WindowHandle WindowModel::CreateTreeView(WindowHandle parent, const Rect& rect, bool visible,
                                         TreeViewListener* listener) {
  Record* tree = AddControl(parent, rect, visible, Role::kTreeView);
  if (!tree) return WindowHandle::kNone;
  tree->tree_listener = listener;
  DoCreateTreeView(*tree);
  return tree->self;
}

void WindowModel::SetTreeImages(WindowHandle tree, std::vector<std::string> images) {
  Record* win = Find(tree, Role::kTreeView);
  if (!win) return;
  win->images = std::move(images);
  DoSetTreeImages(*win);
}

TreeItem WindowModel::InsertItem(WindowHandle tree, TreeItem parent, const TreeItemSpec& desc) {
  Record* win = Find(tree, Role::kTreeView);
  if (!win) return TreeItem::kNone;
  // Items go into the top-level list unless a parent is given.
  std::vector<TreeItem>* siblings = &win->top;
  if (parent != TreeItem::kNone) {
    const auto it = win->items.find(static_cast<std::int32_t>(parent));
    // An unknown parent returns kNone before an id is taken from next_item.
    if (it == win->items.end()) return TreeItem::kNone;
    siblings = &it->second.children;
  }
  // Ids come from a counter that nothing here resets, not even ClearItems, so a removed item's id
  // is not handed out again. If next_item is 5, the item is 5 and next_item becomes 6.
  const auto item = static_cast<TreeItem>(win->next_item++);
  siblings->push_back(item);
  win->items[static_cast<std::int32_t>(item)] = {parent, desc, {}};
  DoInsertItem(*win, item);
  return item;
}

void WindowModel::RemoveItem(WindowHandle tree, TreeItem item) {
  Record* win = Find(tree, Role::kTreeView);
  const Node* node = win ? win->NodeOf(item) : nullptr;
  if (!node) return;
  // The item is first detached from its parent's list, or from the top-level list.
  if (node->parent == TreeItem::kNone) {
    std::erase(win->top, item);
  } else {
    std::erase(win->items[static_cast<std::int32_t>(node->parent)].children, item);
  }
  // Breadth-first walk over the removed subtree. `gone` grows while it is walked, so it is indexed
  // rather than iterated. Removing A, whose children are B and C, with D under B, gives A, B, C,
  // D.
  std::vector<TreeItem> gone{item};
  for (std::size_t i = 0; i < gone.size(); ++i) {
    const auto it = win->items.find(static_cast<std::int32_t>(gone[i]));
    // The children are copied out before the erase, because erasing invalidates `it`.
    gone.insert(gone.end(), it->second.children.begin(), it->second.children.end());
    win->items.erase(it);
    // The selection and the edit are cleared without telling the listener. drop_highlight is left
    // alone; DropHighlight reports kNone once its node is gone.
    if (win->selected == gone[i]) win->selected = TreeItem::kNone;
    if (win->editing == gone[i]) win->editing = TreeItem::kNone;
  }
  // The hook receives every removed id, the item itself first.
  DoRemoveItems(*win, gone);
}

void WindowModel::ClearItems(WindowHandle tree) {
  Record* win = Find(tree, Role::kTreeView);
  if (!win) return;
  // No listener is told that a selection was cleared. drop_highlight and next_item are left as
  // they are.
  win->items.clear();
  win->top.clear();
  win->selected = win->editing = TreeItem::kNone;
  DoClearItems(*win);
}

TreeItem WindowModel::ItemParent(WindowHandle tree, TreeItem item) const {
  const Record* win = Find(tree, Role::kTreeView);
  const Node* node = win ? win->NodeOf(item) : nullptr;
  return node ? node->parent : TreeItem::kNone;
}

std::vector<TreeItem> WindowModel::ItemChildren(WindowHandle tree, TreeItem item) const {
  const Record* win = Find(tree, Role::kTreeView);
  if (!win) return {};
  // kNone names the invisible root, so its children are the top-level items.
  if (item == TreeItem::kNone) return win->top;
  const Node* node = win->NodeOf(item);
  return node ? node->children : std::vector<TreeItem>{};
}

TreeItemSpec WindowModel::Item(WindowHandle tree, TreeItem item) const {
  const Record* win = Find(tree, Role::kTreeView);
  const Node* node = win ? win->NodeOf(item) : nullptr;
  // An unknown item yields a default-constructed spec.
  return node ? node->desc : TreeItemSpec{};
}

void WindowModel::SetItemText(WindowHandle tree, TreeItem item, std::string_view text) {
  Record* win = Find(tree, Role::kTreeView);
  if (!win) return;
  const auto it = win->items.find(static_cast<std::int32_t>(item));
  if (it == win->items.end()) return;
  // Only the text changes; the rest of the spec stays as inserted.
  it->second.desc.text = text;
  DoSetItemText(*win, item);
}

void WindowModel::SelectItem(WindowHandle tree, TreeItem item) {
  Record* win = Find(tree, Role::kTreeView);
  // Selecting the current item does nothing. kNone is allowed and clears the selection. Unknown
  // items are ignored.
  if (!win || win->selected == item) return;
  if (item != TreeItem::kNone && !win->NodeOf(item)) return;
  DoSelectItem(*win, item);
  // Selection made in code also reaches the listener, through the same path as the user's.
  DeliverItemSelected(tree, item);
}

TreeItem WindowModel::SelectedItem(WindowHandle tree) const {
  const Record* win = Find(tree, Role::kTreeView);
  return win ? win->selected : TreeItem::kNone;
}

void WindowModel::EditLabel(WindowHandle tree, TreeItem item) {
  Record* win = Find(tree, Role::kTreeView);
  // A new edit replaces any edit in progress without ending it through DeliverLabelEditEnd.
  if (!win || !win->NodeOf(item)) return;
  win->editing = item;
  DoEditLabel(*win, item);
}

void WindowModel::SetDropHighlight(WindowHandle tree, TreeItem item) {
  Record* win = Find(tree, Role::kTreeView);
  // kNone clears the highlight; unknown items are ignored.
  if (!win || (item != TreeItem::kNone && !win->NodeOf(item))) return;
  win->drop_highlight = item;
  DoSetDropHighlight(*win);
}

TreeItem WindowModel::DropHighlight(WindowHandle tree) const {
  const Record* win = Find(tree, Role::kTreeView);
  // A highlight whose item has since been removed reads as kNone.
  return win && win->NodeOf(win->drop_highlight) ? win->drop_highlight : TreeItem::kNone;
}

// ---- What the user did to a tree ----

void WindowModel::DeliverItemSelected(WindowHandle tree, TreeItem item) {
  Record* win = Find(tree, Role::kTreeView);
  // The listener hears only real changes. The item itself is not checked against the tree here.
  if (!win || win->selected == item) return;
  win->selected = item;
  if (win->tree_listener) win->tree_listener->OnSelectionChanged(tree, item);
}

void WindowModel::DeliverDoubleClick(WindowHandle tree, TreeItem item) {
  const Record* win = Find(tree, Role::kTreeView);
  // The item is passed on unchecked, kNone included.
  if (win && win->tree_listener) win->tree_listener->OnDoubleClick(tree, item);
}

void WindowModel::DeliverRightClick(WindowHandle tree, TreeItem item) {
  const Record* win = Find(tree, Role::kTreeView);
  if (win && win->tree_listener) win->tree_listener->OnRightClick(tree, item);
}

bool WindowModel::DeliverLabelEditEnd(WindowHandle tree, const std::string* text, bool cancelled) {
  Record* win = Find(tree, Role::kTreeView);
  // False means no edit was in progress, so nothing was delivered.
  if (!win || win->editing == TreeItem::kNone) return false;
  // The edit is cleared before the listener runs. A second call then returns false, and the
  // listener may start a new edit.
  const TreeItem item = std::exchange(win->editing, TreeItem::kNone);
  const Node* node = win->NodeOf(item);
  // A null `text` keeps the item's current label, or empty text if the item is gone. The string is
  // copied so the listener's view of it stays valid whatever the listener does to the tree.
  const std::string held = text ? *text : node ? node->desc.text : std::string();
  if (win->tree_listener) win->tree_listener->OnLabelEditEnded(tree, item, held, cancelled);
  return true;
}

bool WindowModel::DeliverDragBegin(WindowHandle tree, TreeItem item, TreePoint at) {
  const Record* win = Find(tree, Role::kTreeView);
  if (!win || !win->tree_listener || !win->NodeOf(item)) return false;
  const bool taken = win->tree_listener->OnDragBegin(tree, item, at);
  Record* still = Find(tree, Role::kTreeView);  // the listener may have destroyed the tree
  if (!still) return false;
  // Only a drag the listener took enables DragMove and DragEnd.
  still->dragging = taken;
  return taken;
}

bool WindowModel::Dragging(WindowHandle tree) const {
  const Record* win = Find(tree, Role::kTreeView);
  return win && win->dragging;
}

void WindowModel::DeliverDragMove(WindowHandle tree, TreePoint at) {
  const Record* win = Find(tree, Role::kTreeView);
  // Moves are delivered only while a taken drag is in progress.
  if (win && win->dragging && win->tree_listener) win->tree_listener->OnDragMove(tree, at);
}

void WindowModel::DeliverDragEnd(WindowHandle tree, TreePoint at) {
  Record* win = Find(tree, Role::kTreeView);
  // The flag is cleared even when there is no listener, so a second DragEnd delivers nothing.
  if (!win || !std::exchange(win->dragging, false) || !win->tree_listener) return;
  win->tree_listener->OnDragEnd(tree, at);
}

}  // namespace ui
