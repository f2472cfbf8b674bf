// The end of a label edit: what the edit mode asks for is done on disk with the typed name.
#include <limits.h>
#include <unistd.h>

#include <utility>

#include "common/base_calls.h"
#include "fs/folders.h"
#include "session/session.h"
#include "shell/files.h"
#include "shell/site_explorer/info_file.h"
#include "shell/site_explorer/site_window.h"
#include "shell/windows/window_host.h"
#include "ui/toolkit.h"

namespace tessaron {

namespace {

// Reads the four display items into "DisplayInformation" of `settings`, leaving them there
// with their defaults: the item's name, and nothing yet of its number, location and
// description.
void AddDisplayInformation(ICollection* settings, const std::string& name) {
  if (!settings) return;
  const ComPtr<ICollection> display = base_calls::Child(settings, "DisplayInformation");
  base_calls::Get(display.get(), "Name", Variant(name));
  for (const char* item : {"Number", "Location", "Description"}) {
    base_calls::Get(display.get(), item, Variant(""));
  }
}

}  // namespace

bool IsSiteItemName(const std::string& name) {
  if (!fs::IsPlainName(name) || name.size() > NAME_MAX) return false;
  for (const unsigned char c : name) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  return true;
}

void CSiteWindow::EndLabelEdit(ui::TreeItem item, std::string text, bool cancelled) {
  const EditMode mode = std::exchange(edit_mode_, EditMode::kNone);
  const ui::TreeItemSpec shown = ui::Trees().Item(tree_, item);
  if (shown.text.empty()) return;  // the item is gone
  // An abandoned editor leaves the item's own text; a new item it abandons is not made.
  if (cancelled) text = shown.text;
  const bool new_item = mode == EditMode::kNewFolder || mode == EditMode::kNewRating;
  if (root_.empty() || !app_ || (new_item && cancelled)) {
    if (new_item) RemoveItemToParent(item);
    return;
  }
  switch (mode) {
    case EditMode::kNewFolder:
      return EndNewFolder(item, text);
    case EditMode::kNewRating:
      return EndNewRating(item, text);
    case EditMode::kRenameFolder:
    case EditMode::kRenameRating:
      EndRename(item, text, mode == EditMode::kRenameRating);
      return;
    case EditMode::kNone:
      // An edit the user started directly renames by the item's kind; the root keeps its
      // text.
      if (KindOf(item) != SiteItem::Kind::kRoot) {
        EndRename(item, text, KindOf(item) == SiteItem::Kind::kRating);
      }
      return;
  }
}

void CSiteWindow::EndNewFolder(ui::TreeItem item, const std::string& text) {
  const std::string path = ParentPath(item) + text;
  if (!IsSiteItemName(text) || !InsideRoot(path) || !fs::MakeFolder(path)) {
    app_->ShowMessage(kError, "Error", "UnableToCreateFolder", path);
    RemoveItemToParent(item);
    return;
  }
  CInfoFile info;
  AddDisplayInformation(info.GetSettings().get(), text);
  const std::string file = path + "/folder.tqinfo";
  if (!info.SaveAs(file)) {
    // A folder is made with its information file or not at all, as a rating with its file.
    app_->ShowMessage(kError, "Error", CSession::SaveErrorKey(info.GetFailure()), file);
    RemoveItemToParent(item);
    ::rmdir(path.c_str());
    return;
  }
  ui::Trees().SetItemText(tree_, item, text);
  ShowFolderPreview(path);
}

void CSiteWindow::EndNewRating(ui::TreeItem item, const std::string& text) {
  const std::string path = ParentPath(item) + text;
  const std::string file = path + "/" + kRatingFile;
  if (!IsSiteItemName(text) || !InsideRoot(path) || !fs::MakeFolder(path) || FileExists(file)) {
    app_->ShowMessage(kError, "Error", "UnableToCreateFileAlreadyExists");
    RemoveItemToParent(item);
    return;
  }
  bool saved = false;
  ErrorRecord error;
  {
    CSession session(nullptr, nullptr);
    session.SetColumnSettings(base_calls::Child(app_->GetSettings().get(), "Columns").get());
    session.SetName(app_->GetTempFolder());
    AddDisplayInformation(session.GetSettings().get(), text);
    saved = session.Save(file);
    error = session.GetError();
  }
  if (!saved) {
    // No rating stands where its file could not be written: the folder goes with the item.
    app_->ShowMessage(kError, "Error", error.key, error.param1, error.param2, error.param3);
    RemoveItemToParent(item);
    ::rmdir(path.c_str());
    return;
  }
  ui::Trees().SetItemText(tree_, item, text);
  app_->OpenDataSession(file);
  ShowRatingPreview(path);
}

}  // namespace tessaron
