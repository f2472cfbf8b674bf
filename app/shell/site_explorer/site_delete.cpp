// Deleting a folder or rating with everything in it, after asking.
#include "fs/folder_tree.h"
#include "shell/site_explorer/site_window.h"
#include "shell/windows/window_host.h"
#include "ui/message_box.h"
#include "ui/toolkit.h"

namespace tessaron {

void CSiteWindow::DeleteItem() {
  const ui::TreeItem item = ui::Trees().SelectedItem(tree_);
  if (item == ui::TreeItem::kNone || !app_ || root_.empty()) return;
  const SiteItem::Kind kind = KindOf(item);
  if (kind == SiteItem::Kind::kRoot) return;
  const bool folder = kind == SiteItem::Kind::kFolder;
  const std::string path = ItemPath(item);
  if (RefuseOpenElsewhere(path, "UnableToDeleteOpenElsewhere")) return;
  if (app_->ShowMessage(kWarning, folder ? "DeleteFolder" : "DeleteFile",
                        folder ? "QuestionDeleteThisFolder" : "QuestionDeleteThisFile") !=
      ui::kIdYes) {
    return;
  }
  const bool deleted = InsideRoot(path) && fs::DeleteTree(path);
  // What was inside may be gone even when something stayed behind.
  CloseSessionsInside(path);
  if (!deleted) {
    app_->ShowMessage(kError, "Error", folder ? "UnableToDeleteFolder" : "UnableToDeleteFile",
                      path);
    return;
  }
  RemoveItemToParent(item);
  ui::Windows().SetFocus(tree_);
}

}  // namespace tessaron
