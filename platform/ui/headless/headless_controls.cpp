// The headless toolkit's tab strips and tree views: the window model's, with rows of a fixed
// height, expansion, drawing switched on and off and the drag image kept for tests to see.
#include <algorithm>

#include "headless_window.h"

namespace ui {

// ---- Tab strips ----

TabSide Headless::TabSideOf(WindowHandle strip) const {
  // Unknown handles and windows that are not tab strips read as kTop.
  const Window* win = Find(strip, Role::kTabStrip);
  return win ? win->tab_side : TabSide::kTop;
}

// One fixed height for every tab strip; 0 for any other window.
int Headless::PreferredHeight(WindowHandle strip) const {
  return Find(strip, Role::kTabStrip) ? kTabStripHeight : 0;
}

// Unlike the program's SelectTab, the user's choice reaches the strip's listener once delivered.
void Headless::UserSelectTab(WindowHandle strip, int index) {
  Queue([this, strip, index] { DeliverTabSelected(strip, index); });
}

// ---- Tree views ----

void Headless::DoRemoveItems(Record& tree, const std::vector<TreeItem>& gone) {
  // Keeps expanded limited to items still in the tree.
  auto& expanded = static_cast<Window&>(tree).expanded;
  for (const TreeItem item : gone) expanded.erase(static_cast<std::int32_t>(item));
}

void Headless::DoClearItems(Record& tree) { static_cast<Window&>(tree).expanded.clear(); }

void Headless::ExpandItem(WindowHandle tree, TreeItem item) {
  Window* win = Find(tree, Role::kTreeView);
  // Only items the tree holds can be expanded; nothing here collapses one.
  if (win && win->NodeOf(item)) win->expanded.insert(static_cast<std::int32_t>(item));
}

bool Headless::IsExpanded(WindowHandle tree, TreeItem item) const {
  const Window* win = Find(tree, Role::kTreeView);
  return win && win->expanded.contains(static_cast<std::int32_t>(item));
}

TreeItem Headless::LabelEditItem(WindowHandle tree) const {
  const Window* win = Find(tree, Role::kTreeView);
  return win ? win->editing : TreeItem::kNone;
}

void Headless::UserSelectItem(WindowHandle tree, TreeItem item) {
  Queue([this, tree, item] { SelectItem(tree, item); });
}

// Selects first, so the listener hears the selection before the double click.
void Headless::UserDoubleClick(WindowHandle tree, TreeItem item) {
  Queue([this, tree, item] {
    SelectItem(tree, item);
    DeliverDoubleClick(tree, item);
  });
}

void Headless::UserRightClick(WindowHandle tree, TreeItem item) {
  Queue([this, tree, item] { DeliverRightClick(tree, item); });
}

void Headless::UserEndLabelEdit(WindowHandle tree, std::string text, bool cancelled) {
  Queue([this, tree, text = std::move(text), cancelled] {
    // The tree's own text is left as it was; only the listener hears the new text.
    if (!DeliverLabelEditEnd(tree, &text, cancelled)) {
      Unanswered("a label edit was ended while no label editor was open");
    }
  });
}

void Headless::UserBeginDrag(WindowHandle tree, TreeItem item) {
  // The start point is the item's row centre at delivery time.
  Queue([this, tree, item] { DeliverDragBegin(tree, item, ItemPoint(tree, item)); });
}

void Headless::UserDragMove(WindowHandle tree, TreePoint at) {
  Queue([this, tree, at] { DeliverDragMove(tree, at); });
}

void Headless::UserDragEnd(WindowHandle tree, TreePoint at) {
  Queue([this, tree, at] { DeliverDragEnd(tree, at); });
}

// Begin, then move and end at one point; a listener that refuses the start gets no move or end, as
// the tests expect.
void Headless::UserDrag(WindowHandle tree, TreeItem item, TreeItem target) {
  UserBeginDrag(tree, item);
  // The target's row is looked up when the move is delivered: the drag start may change rows.
  Queue([this, tree, target] {
    const Window* win = Find(tree, Role::kTreeView);
    if (!win) return;
    TreePoint at = ItemPoint(tree, target);
    // With no target or a hidden one, the point is one row below the last visible row: with two
    // rows of height 16 that is y 40.
    if (target == TreeItem::kNone || at.y < 0) {
      at = {win->rect.width / 2,
            static_cast<int>(VisibleRows(*win).size()) * kTreeRowHeight + kTreeRowHeight / 2};
    }
    DeliverDragMove(tree, at);
    DeliverDragEnd(tree, at);
  });
}

// A preorder walk with a stack: items are pushed reversed so the first pops first, and only
// expanded items add their children, so a collapsed item hides its whole subtree. With the root
// and A expanded the rows are root, A, A1, B.
std::vector<TreeItem> Headless::VisibleRows(const Window& tree) const {
  std::vector<TreeItem> rows;
  std::vector<TreeItem> pending(tree.top.rbegin(), tree.top.rend());
  while (!pending.empty()) {
    const TreeItem item = pending.back();
    pending.pop_back();
    rows.push_back(item);
    const Node* node = tree.NodeOf(item);
    if (node && tree.expanded.contains(static_cast<std::int32_t>(item))) {
      pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
    }
  }
  return rows;
}

// {-1, -1} means the item is on no visible row or the tree is unknown; a visible item gets its
// row's centre, so row 3 of a tree 190 wide gives {95, 3h + h/2}.
TreePoint Headless::ItemPoint(WindowHandle tree, TreeItem item) const {
  const Window* win = Find(tree, Role::kTreeView);
  if (!win) return {-1, -1};
  const std::vector<TreeItem> rows = VisibleRows(*win);
  const auto it = std::find(rows.begin(), rows.end(), item);
  if (it == rows.end()) return {-1, -1};
  const int row = static_cast<int>(it - rows.begin());
  return {win->rect.width / 2, row * kTreeRowHeight + kTreeRowHeight / 2};
}

bool Headless::IsRedrawOn(WindowHandle tree) const {
  const Window* win = Find(tree, Role::kTreeView);
  // An unknown tree reads as drawing.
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
  // Counts only turns from on to off, so repeated offs count once.
  if (win->redraw && !on) ++win->redraw_offs;
  win->redraw = on;
}

// Points are in the tree's own coordinates; x must lie in [0, width) and the row is y /
// kTreeRowHeight, so y 4h on four rows finds nothing.
TreeItem Headless::HitTest(WindowHandle tree, TreePoint at) const {
  const Window* win = Find(tree, Role::kTreeView);
  if (!win || at.x < 0 || at.y < 0 || at.x >= win->rect.width) return TreeItem::kNone;
  const std::vector<TreeItem> rows = VisibleRows(*win);
  const auto row = static_cast<std::size_t>(at.y / kTreeRowHeight);
  return row < rows.size() ? rows[row] : TreeItem::kNone;
}

void Headless::BeginDragImage(WindowHandle tree, TreeItem item, TreePoint at) {
  // A new drag image starts active and shown; moving or showing does nothing until one is begun,
  // and ending resets it to inactive.
  if (Window* win = Find(tree, Role::kTreeView)) win->drag_image = {true, true, item, at};
}

void Headless::MoveDragImage(WindowHandle tree, TreePoint at) {
  Window* win = Find(tree, Role::kTreeView);
  if (win && win->drag_image.active) win->drag_image.at = at;
}

void Headless::ShowDragImage(WindowHandle tree, bool shown) {
  Window* win = Find(tree, Role::kTreeView);
  if (win && win->drag_image.active) win->drag_image.shown = shown;
}

void Headless::EndDragImage(WindowHandle tree) {
  if (Window* win = Find(tree, Role::kTreeView)) win->drag_image = {};
}

}  // namespace ui
