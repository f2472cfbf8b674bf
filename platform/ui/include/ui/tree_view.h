// Tree views: items with a text and two image indexes (shown unselected and selected), in
// order under their parent; at most one selected; a label editor for one item at a time. A
// tree view is a child window. Item handles are never reused within a tree. Points are in the
// tree's client coordinates; the rows shown are the top-level items and the children of
// expanded items, in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/window.h"

namespace ui {

// An item; kNone stands for the tree's top level where a parent is asked for.
enum class TreeItem : std::int32_t { kNone = 0 };

struct TreePoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const TreePoint&, const TreePoint&) = default;
};

struct TreeItemSpec {
  std::string text;
  int image = 0;
  int selected_image = 0;
};

class TreeViewListener {
 public:
  // The selection changed to `item` (kNone: nothing selected), by the user or the program.
  virtual void OnSelectionChanged(WindowHandle /*tree*/, TreeItem /*item*/) {}
  // The label editor closed: `text` is what it held, `cancelled` when the user abandoned it.
  virtual void OnLabelEditEnded(WindowHandle /*tree*/, TreeItem /*item*/,
                                const std::string& /*text*/, bool /*cancelled*/) {}
  virtual void OnDoubleClick(WindowHandle /*tree*/, TreeItem /*item*/) {}
  virtual void OnRightClick(WindowHandle /*tree*/, TreeItem /*item*/) {}
  // The user starts dragging `item` from `at`; answer true to take the drag, which then
  // reports each move of the mouse and the release of its button, until the release.
  virtual bool OnDragBegin(WindowHandle /*tree*/, TreeItem /*item*/, TreePoint /*at*/) {
    return false;
  }
  virtual void OnDragMove(WindowHandle /*tree*/, TreePoint /*at*/) {}
  virtual void OnDragEnd(WindowHandle /*tree*/, TreePoint /*at*/) {}

 protected:
  ~TreeViewListener() = default;
};

class TreeViews {
 public:
  // A new tree view, a child of `parent`; kNone when the parent names no window.
  virtual WindowHandle CreateTreeView(WindowHandle parent, const Rect& rect, bool visible,
                                      TreeViewListener* listener) = 0;
  // The images the items' image indexes name, by resource name in index order.
  virtual void SetTreeImages(WindowHandle tree, std::vector<std::string> images) = 0;
  // Appends an item as the last child of `parent` (kNone: the top level); kNone when the
  // parent is no item of the tree.
  virtual TreeItem InsertItem(WindowHandle tree, TreeItem parent, const TreeItemSpec& desc) = 0;
  // Removes the item with everything below it; the selection, if among them, becomes none
  // without notification.
  virtual void RemoveItem(WindowHandle tree, TreeItem item) = 0;
  // Removes every item, likewise.
  virtual void ClearItems(WindowHandle tree) = 0;
  virtual TreeItem ItemParent(WindowHandle tree, TreeItem item) const = 0;
  // The children of `item` in order (kNone: the top-level items).
  virtual std::vector<TreeItem> ItemChildren(WindowHandle tree, TreeItem item) const = 0;
  // The item's text and images; empty for no item.
  virtual TreeItemSpec Item(WindowHandle tree, TreeItem item) const = 0;
  virtual void SetItemText(WindowHandle tree, TreeItem item, std::string_view text) = 0;
  // Selects `item` (kNone: nothing); when the selection changes the listener hears
  // OnSelectionChanged before this returns.
  virtual void SelectItem(WindowHandle tree, TreeItem item) = 0;
  virtual TreeItem SelectedItem(WindowHandle tree) const = 0;
  virtual void ExpandItem(WindowHandle tree, TreeItem item) = 0;
  virtual bool IsExpanded(WindowHandle tree, TreeItem item) const = 0;
  // Opens the label editor on `item` with its text; the listener hears OnLabelEditEnded when
  // the user closes it.
  virtual void EditLabel(WindowHandle tree, TreeItem item) = 0;
  // Switches the tree's drawing off (false) around a batch of changes, and on again.
  virtual void SetRedraw(WindowHandle tree, bool on) = 0;
  // The item whose row holds `at`; kNone outside every row.
  virtual TreeItem HitTest(WindowHandle tree, TreePoint at) const = 0;
  // Shows `item` as the target of a drop (kNone: no item).
  virtual void SetDropHighlight(WindowHandle tree, TreeItem item) = 0;
  virtual TreeItem DropHighlight(WindowHandle tree) const = 0;
  // The drag image: a picture of `item` that follows the mouse from `at` while the mouse
  // cursor is hidden, until EndDragImage; hiding it lets the tree be hit-tested and drawn.
  virtual void BeginDragImage(WindowHandle tree, TreeItem item, TreePoint at) = 0;
  virtual void MoveDragImage(WindowHandle tree, TreePoint at) = 0;
  virtual void ShowDragImage(WindowHandle tree, bool shown) = 0;
  virtual void EndDragImage(WindowHandle tree) = 0;

 protected:
  ~TreeViews() = default;
};

}  // namespace ui
