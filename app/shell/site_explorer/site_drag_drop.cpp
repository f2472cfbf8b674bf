// Drag and drop in the tree: a folder or rating is moved into the folder (or the root) it is
// dropped on.
#include <utility>

#include "shell/site_explorer/site_window.h"
#include "ui/toolkit.h"

namespace tessaron {

bool CSiteWindow::BeginDrag(ui::TreeItem item, ui::TreePoint at) {
  const SiteItem::Kind kind = KindOf(item);
  if (root_.empty() || (kind != SiteItem::Kind::kFolder && kind != SiteItem::Kind::kRating)) {
    return false;
  }
  // No target yet: a release before any move drops on nothing.
  drag_ = {true, item, ui::TreeItem::kNone, at};
  ui::Trees().BeginDragImage(tree_, item, at);
  return true;
}

void CSiteWindow::DragMove(ui::TreePoint at) {
  if (!drag_.dragging) return;
  drag_.last = at;
  ui::TreeViews& trees = ui::Trees();
  trees.MoveDragImage(tree_, {at.x, at.y + 2});
  trees.ShowDragImage(tree_, false);
  drag_.target = trees.HitTest(tree_, at);
  trees.SetDropHighlight(tree_, drag_.target);
  trees.ShowDragImage(tree_, true);
}

void CSiteWindow::Drop() {
  if (!drag_.dragging) return;
  const Drag drag = std::exchange(drag_, {});
  ui::TreeViews& trees = ui::Trees();
  trees.EndDragImage(tree_);
  trees.SelectItem(tree_, ui::TreeItem::kNone);
  trees.SetDropHighlight(tree_, ui::TreeItem::kNone);
  // No target, or one the tree no longer holds.
  if (trees.Item(tree_, drag.target).text.empty()) return;
  const SiteItem::Kind kind = KindOf(drag.target);
  if (kind == SiteItem::Kind::kRating) return;
  const std::string folder = kind == SiteItem::Kind::kRoot ? root_ : ItemPath(drag.target);
  const std::string old_path = ItemPath(drag.item);
  const std::string new_path = folder + "/" + trees.Item(tree_, drag.item).text;
  MoveItem(old_path, new_path);
  ReloadTree();
}

}  // namespace tessaron
