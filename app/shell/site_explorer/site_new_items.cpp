// The commands that open the label editor: a new folder or rating under a free name, and a
// rename. The end of the edit does the work on disk (site_label_edit.cpp).

#include "fs/file_status.h"
#include "shell/site_explorer/site_window.h"
#include "ui/toolkit.h"

namespace tessaron {

namespace {}  // namespace

void CSiteWindow::AddFolder() {
  AddItem("New Folder", kFolderImage, kOpenFolderImage, EditMode::kNewFolder);
}

void CSiteWindow::AddRating() {
  AddItem("New Rating", kRatingImage, kRatingImage, EditMode::kNewRating);
}

void CSiteWindow::AddItem(const char* base_name, int image, int selected_image, EditMode mode) {
  ui::TreeViews& trees = ui::Trees();
  ui::TreeItem parent = trees.SelectedItem(tree_);
  if (parent == ui::TreeItem::kNone || root_.empty()) return;
  // Beside a rating: in the rating's own folder.
  if (KindOf(parent) == SiteItem::Kind::kRating) parent = trees.ItemParent(tree_, parent);
  const std::string folder = FolderPath(parent) + "/";
  std::string name = base_name;
  for (int n = 1; fs::Exists(folder + name); ++n) name = base_name + std::to_string(n);
  const ui::TreeItem item = trees.InsertItem(tree_, parent, {name, image, selected_image});
  trees.ExpandItem(tree_, parent);
  trees.SelectItem(tree_, item);
  ui::Windows().SetFocus(tree_);
  edit_mode_ = mode;
  trees.EditLabel(tree_, item);
}

void CSiteWindow::RenameItem() {
  const ui::TreeItem item = ui::Trees().SelectedItem(tree_);
  if (item == ui::TreeItem::kNone || root_.empty()) return;
  switch (KindOf(item)) {
    case SiteItem::Kind::kFolder:
      edit_mode_ = EditMode::kRenameFolder;
      break;
    case SiteItem::Kind::kRating:
      edit_mode_ = EditMode::kRenameRating;
      break;
    case SiteItem::Kind::kRoot:
      return;
  }
  ui::Trees().EditLabel(tree_, item);
}

}  // namespace tessaron
