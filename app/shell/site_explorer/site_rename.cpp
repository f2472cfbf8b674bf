// Renames and moves on disk, never replacing anything, with the open ratings inside the
// folder following it to its new place.
#include "fs/folder_tree.h"
#include "session/rating_owner.h"
#include "session/session.h"
#include "shell/site_explorer/site_window.h"
#include "shell/windows/window_host.h"
#include "ui/toolkit.h"

namespace tessaron {

namespace {

// True when `text` begins with `prefix`. Callers pass a prefix ending in '/', so a folder "/s/A"
// matches "/s/A/x" but not "/s/AB/x".
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// An unchanged name succeeds with no disk work. Otherwise the rename is refused while a rating
// inside is open elsewhere, for a bad name, outside the root, or when the target exists. The tree
// text changes only after the disk rename and the session paths.
bool CSiteWindow::EndRename(ui::TreeItem item, const std::string& text, bool rating) {
  const std::string current = ui::Trees().Item(tree_, item).text;
  if (text == current) return true;
  const std::string parent = ParentPath(item);
  const std::string old_path = parent + current;
  const std::string new_path = parent + text;
  if (RefuseOpenElsewhere(old_path, "UnableToRenameOpenElsewhere")) return false;
  if (!IsSiteItemName(text) || !InsideRoot(old_path) || !InsideRoot(new_path) ||
      !fs::RenameNoReplace(old_path, new_path)) {
    app_->ShowMessage(kError, "Error", rating ? "UnableToRenameFile" : "UnableToRenameFolder",
                      old_path);
    return false;
  }
  // Open sessions below the old folder get their new paths before the tabs are rebuilt, so the
  // rebuilt tabs show the new place.
  RepointSessions(old_path, new_path);
  if (MainFrame* frame = app_->Frame()) {
    if (rating) frame->Container().ActivateByPath(new_path + "/" + kRatingFile);
    frame->Container().RebuildTabs();
  }
  ui::Trees().SetItemText(tree_, item, text);
  return true;
}

bool CSiteWindow::MoveItem(const std::string& old_path, const std::string& new_path) {
  if (!app_) return false;
  if (new_path == old_path) return true;  // dropped where it is
  if (RefuseOpenElsewhere(old_path, "UnableToMoveOpenElsewhere")) return false;
  // A folder can't move into itself: moving "/s/A" to "/s/A/B/A" starts with "/s/A/" and is
  // refused before the disk is touched.
  if (!InsideRoot(old_path) || !InsideRoot(new_path) || StartsWith(new_path, old_path + "/") ||
      !fs::RenameNoReplace(old_path, new_path)) {
    app_->ShowMessage(kError, "Error", "UnableToMoveFile", old_path);
    return false;
  }
  RepointSessions(old_path, new_path);
  if (MainFrame* frame = app_->Frame()) {
    frame->Container().ActivateByPath(new_path + "/" + kRatingFile);
    frame->Container().RebuildTabs();
  }
  return true;
}

bool CSiteWindow::RefuseOpenElsewhere(const std::string& folder, const char* message_key) {
  const std::optional<RatingOpenElsewhere> held = FindRatingOpenElsewhere(folder);
  if (!held) return false;
  app_->ShowMessage(kError, "Error", message_key, folder, held->rating, held->holder);
  return true;
}

// Keeps the part after `old_folder`: with old "/s/A" and new "/s/B", "/s/A/r/x" becomes
// "/s/B/r/x". A path equal to the folder itself doesn't match the slash-ended prefix.
void CSiteWindow::RepointSessions(const std::string& old_folder, const std::string& new_folder) {
  const std::string inside = old_folder + "/";
  for (CSession* session : app_->Sessions().Sessions()) {
    const std::string& path = session->GetPath();
    if (StartsWith(path, inside)) session->SetPath(new_folder + path.substr(old_folder.size()));
  }
}

// Picks sessions by the same slash-ended prefix as RepointSessions, so a sibling such as "/s/AB"
// is left open.
void CSiteWindow::CloseSessionsInside(const std::string& folder) {
  const std::string inside = folder + "/";
  for (CSession* session : app_->Sessions().Sessions()) {
    if (StartsWith(session->GetPath(), inside)) app_->CloseSession(session);
  }
}

}  // namespace tessaron
