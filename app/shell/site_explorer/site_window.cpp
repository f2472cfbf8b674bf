/*
 * Shows the site root folder as a tree of folders and ratings, between three HTML panes: a top
 * page, a preview and a bottom page. Initialize must come first, since it stores the host and the
 * preview setting that Create, menus and messages use. SetRootFolder and Create both reload the
 * tree, and only the reload that finds the tree window fills it. Each item's disk path is its tree
 * text joined onto `root_` through its parents, and its kind comes from its image. Each tree
 * notification goes through GuardNotification, so an exception is written to standard error
 * instead of leaving the handler.
 */
#include "shell/site_explorer/site_window.h"

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "base/progress.h"
#include "com/error_info.h"
#include "common/base_calls.h"
#include "fs/file_status.h"
#include "session/session.h"
#include "shell/files.h"
#include "shell/windows/window_host.h"
#include "ui/image_list.h"
#include "ui/toolkit.h"

namespace tessaron {

namespace {

// Both the empty preview and the folder and rating previews show this page, with a different
// "Collection" each time.
constexpr char kDataInformationPage[] = "DataInformation.htm";

// Runs the work of a tree notification. A notification is no command that could report a
// failure to its caller: what fails is written to standard error and the work ends there.
template <class F>
bool GuardNotification(const char* what, F&& work) {
  // Only std::exception is caught. The result tells OnSelectionChanged whether it still has to
  // fall back to the plain page.
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    std::cerr << "Site Explorer: " << what << " failed: " << e.what() << "\n";
    return false;
  }
}

}  // namespace

CSiteWindow::CSiteWindow() = default;

// The IsWindow check skips a window the parent already destroyed; OnDestroyed has cleared the
// handle in that case.
CSiteWindow::~CSiteWindow() {
  if (ui::Windows().IsWindow(window_)) ui::Windows().DestroyWindow(window_);
}

// The preview flag lives under View/SiteExplorer/ShowPreview and defaults to -1. Layout treats any
// nonzero value as open, so a new setting starts open, and TogglePreview turns -1 into 0.
void CSiteWindow::Initialize(WindowHost& app) {
  app_ = &app;
  ComPtr<ICollection> settings = app.GetSettings();
  if (!settings) return;
  settings_ = base_calls::Child(base_calls::Child(settings.get(), "View").get(), "SiteExplorer");
  LONG flag = -1;
  VariantToLong(base_calls::Get(settings_.get(), "ShowPreview", Variant::I2(-1)), &flag);
  show_preview_ = static_cast<int>(flag);
}

// Returns kNone when the main window can't be made, and creates nothing else then. The pane hosts
// and the tree start at a placeholder 10x10 size, and Layout gives them their real places.
ui::WindowHandle CSiteWindow::Create(ui::WindowHandle parent, const ui::Rect& rect) {
  window_ = ui::Windows().CreateWindow({ui::WindowKind::kChild, parent, "", rect, true}, this);
  if (window_ == ui::WindowHandle::kNone) return window_;
  for (Pane* pane : {&top_, &preview_, &bottom_}) {
    pane->host = ui::Windows().CreateWindow(
        {ui::WindowKind::kChild, window_, "", {0, 0, 10, 10}, true}, nullptr);
    pane->view.Attach(pane->host);
  }
  tree_ = ui::Trees().CreateTreeView(window_, {0, 0, 10, 10}, true, this);
  ui::Windows().SetText(tree_, kTreeText);
  ui::Trees().SetTreeImages(tree_, ui::IconImages({215, 201, 202, 204, 205}));
  // A missing root folder is made here. When that fails, the message needs `app_`, and the tree
  // still loads with the items it can find.
  if (!root_.empty() && !fs::FolderExists(root_) && !fs::MakeFolder(root_) && app_) {
    app_->ShowMessage(kError, "Error", "UnableToCreateFolder", root_);
  }
  ReloadTree();
  Layout();
  return window_;
}

// Names the page of each pane. ShowPreviewPage keeps that name, so later calls can redraw the
// preview with another collection.
void CSiteWindow::LoadPreviewPages() {
  ShowPreviewPage(top_, "SiteExplorer.htm", nullptr);
  ShowPreviewPage(preview_, kDataInformationPage, nullptr);
  ShowPreviewPage(bottom_, "AppTasks.htm", nullptr);
}

// ---- The tree ----

void CSiteWindow::SetRootFolder(const std::string& folder) {
  // `root_` is cleared first, so a path that can't be made absolute leaves no root. Trailing
  // slashes are cut but a lone "/" stays: "sites/./a/" under the working folder "/w" becomes
  // "/w/sites/a".
  root_.clear();
  if (!folder.empty()) {
    std::error_code error;
    std::string absolute = std::filesystem::absolute(folder, error).lexically_normal().string();
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    if (!error) root_ = std::move(absolute);
  }
  ReloadTree();
}

// The top "Sites" item is always inserted, even without a root. The root's device and inode are
// put in `visited` first, so a link back to the root is not loaded again. `real_root_` is the
// resolved root that LeavesRoot compares against, or `root_` as it stands when it can't be
// resolved.
void CSiteWindow::ReloadTree() {
  if (!ui::Windows().IsWindow(tree_)) return;
  const ui::WaitCursor wait;
  ui::TreeViews& trees = ui::Trees();
  trees.ClearItems(tree_);
  unlisted_.clear();
  const ui::TreeItem root =
      trees.InsertItem(tree_, ui::TreeItem::kNone, {"Sites", kRootImage, kRootImage});
  if (!root_.empty()) {
    Visited visited;
    if (const auto id = fs::FolderIdOf(root_)) visited.insert({id->device, id->inode});
    std::error_code error;
    real_root_ = std::filesystem::canonical(root_, error).string();
    if (error) real_root_ = root_;
    LoadFolder(root, root_, visited, false);
  }
  trees.ExpandItem(tree_, root);
  trees.SelectItem(tree_, root);
}

// A subfolder holding a rating file becomes a rating item and is not descended into. Any other
// subfolder becomes a folder item. It is loaded now only on the first visit of its device and
// inode, which ends cycles through links. It is left in `unlisted_` instead when loading on demand
// (`outside`) or when it is a link that resolves outside the root. Cancelling is checked once, as
// each folder starts.
void CSiteWindow::LoadFolder(ui::TreeItem parent, const std::string& folder, Visited& visited,
                             bool outside) {
  ComPtr<IProgressMonitor> monitor = app_ ? app_->GetProgressMonitor() : nullptr;
  const auto progress = QueryAs<IProgressWindow>(monitor.get());
  const auto cancel = QueryAs<ICancelQuery>(monitor.get());
  const std::string status = "Loading '" + folder + "' ...";
  if (progress) progress->SetStatusText(status);
  VARIANT_BOOL cancelled = VARIANT_FALSE;
  if (cancel && cancel->IsCancelled(0, &cancelled) == S_OK && cancelled) return;
  ui::TreeViews& trees = ui::Trees();
  for (const fs::Subfolder& sub : fs::ListSubfolders(folder)) {
    // No separator is added when `folder` already ends in '/', which happens when the root is "/".
    // `folder` is never empty here, because the root is set.
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + sub.name;
    if (FileExists(path + "/" + kRatingFile)) {
      trees.InsertItem(tree_, parent, {sub.name, kRatingImage, kRatingImage});
      continue;
    }
    const ui::TreeItem item =
        trees.InsertItem(tree_, parent, {sub.name, kFolderImage, kOpenFolderImage});
    if (outside || (sub.link && LeavesRoot(path))) {
      unlisted_.insert(item);
    } else if (visited.insert({sub.id.device, sub.id.inode}).second) {
      LoadFolder(item, path, visited, false);
    }
    // The status is set again because the recursive load above overwrote it with a child's name.
    if (progress) progress->SetStatusText(status);
  }
}

// An unresolvable path counts as leaving the root, and a root of "/" holds everything. The added
// '/' keeps siblings apart: with `real_root_` "/w/s", "/w/s" and "/w/s/a" stay inside, but "/w/sx"
// leaves.
bool CSiteWindow::LeavesRoot(const std::string& path) const {
  std::error_code error;
  const std::string target = std::filesystem::canonical(path, error).string();
  if (error) return true;
  if (real_root_ == "/") return false;
  return target != real_root_ && target.compare(0, real_root_.size() + 1, real_root_ + "/") != 0;
}

// The kind is read back from the item's image, so each item must keep the image it was inserted
// with. Any image other than the folder or rating image counts as the root.
SiteItem::Kind CSiteWindow::KindOf(ui::TreeItem item) const {
  switch (ui::Trees().Item(tree_, item).image) {
    case kFolderImage:
      return SiteItem::Kind::kFolder;
    case kRatingImage:
      return SiteItem::Kind::kRating;
    default:
      return SiteItem::Kind::kRoot;
  }
}

// Collects the item and its ancestors, then skips the topmost item, the "Sites" root, and joins
// the rest. Sites > A > B with `root_` "/w/s" gives "/w/s/A/B", and the root item itself gives
// `root_`.
std::string CSiteWindow::ItemPath(ui::TreeItem item) const {
  const ui::TreeViews& trees = ui::Trees();
  std::vector<ui::TreeItem> chain;
  for (ui::TreeItem i = item; i != ui::TreeItem::kNone; i = trees.ItemParent(tree_, i)) {
    chain.push_back(i);
  }
  std::string path = root_;
  // The top of the chain is the root, which stands for the root folder itself.
  for (auto it = chain.rbegin() + (chain.empty() ? 0 : 1); it != chain.rend(); ++it) {
    if (path.empty() || path.back() != '/') path += '/';
    path += trees.Item(tree_, *it).text;
  }
  return path;
}

// Ends in '/' whenever the item has a parent, so callers can append a name. A child of the root
// with `root_` "/w/s" gives "/w/s/".
std::string CSiteWindow::ParentPath(ui::TreeItem item) const {
  const ui::TreeItem parent = ui::Trees().ItemParent(tree_, item);
  if (parent == ui::TreeItem::kNone) return root_;
  std::string path = ItemPath(parent);
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string CSiteWindow::FolderPath(ui::TreeItem item) const { return ItemPath(item); }

// Accepts only paths strictly below the root that are already in normal form. With root "/w/s",
// "/w/s" itself fails on length, "/w/s/a/../b" fails because it normalizes to "/w/s/b", and
// "/w/s/a" passes. An empty root accepts nothing.
bool CSiteWindow::InsideRoot(const std::string& path) const {
  if (root_.empty()) return false;
  const std::string prefix = root_ == "/" ? root_ : root_ + "/";
  if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0) return false;
  return std::filesystem::path(path).lexically_normal().string() == path;
}

std::optional<SiteItem> CSiteWindow::SelectedItem() const {
  const ui::TreeItem item = ui::Trees().SelectedItem(tree_);
  if (item == ui::TreeItem::kNone) return std::nullopt;
  return SiteItem{ItemPath(item), KindOf(item)};
}

// ---- Panes and previews ----

void CSiteWindow::RemoveItemToParent(ui::TreeItem item) {
  // The parent is read before the removal, because the removed item can no longer be asked for it.
  const ui::TreeItem parent = ui::Trees().ItemParent(tree_, item);
  ui::Trees().RemoveItem(tree_, item);
  ui::Trees().SelectItem(tree_, parent);
}

// The panes are placed top to bottom: the top pane at 0, the bottom pane against the lower edge
// and the preview just above it. The tree gets the height left between the top pane and the
// preview, never less than 0.
void CSiteWindow::Layout() {
  if (!ui::Windows().IsWindow(window_)) return;
  const ui::Size client = ui::Windows().ClientSize(window_);
  const int preview = show_preview_ != 0 ? kPreviewOpenHeight : kPreviewClosedHeight;
  const int bottom_y = client.height - kBottomPaneHeight;
  const int preview_y = bottom_y - preview;
  ui::Windows().Move(top_.host, {0, 0, client.width, kTopPaneHeight});
  ui::Windows().Move(bottom_.host, {0, bottom_y, client.width, kBottomPaneHeight});
  ui::Windows().Move(preview_.host, {0, preview_y, client.width, preview});
  ui::Windows().Move(tree_,
                     {0, kTopPaneHeight, client.width, std::max(preview_y - kTopPaneHeight, 0)});
  for (const Pane* pane : {&top_, &preview_, &bottom_}) {
    if (!ui::Windows().IsVisible(pane->host)) {
      ui::Windows().Show(pane->host, ui::ShowState::kNormal);
    }
  }
}

// An empty `page` keeps the pane's last page. The page is navigated before the script objects are
// set, and `collection` may be null. A missing object map throws, which the notification guards
// catch.
void CSiteWindow::ShowPreviewPage(Pane& pane, const std::string& page, ICollection* collection) {
  if (!page.empty()) pane.page = page;
  if (!app_) return;
  pane.view.Navigate(PageUrl(app_->GetSiteExplorerFolder() + pane.page));
  if (!pane.map) throw ComError(E_POINTER, IObjectMap::kIid, "no object map");
  IObjectMap& map = *pane.map;
  Check<IObjectMap>(map.Add("Application", app_->Automation()));
  Check<IObjectMap>(map.Add("Language", app_->LanguageTexts()));
  Check<IObjectMap>(map.Add("Commander", app_->GetCommander().get()));
  Check<IObjectMap>(map.putref_Item("Collection", collection));
  pane.view.SetScriptObjects(&map);
  Layout();
}

// Clearing `last_rating_` keeps RefreshRatingPreview from showing a rating that is no longer
// selected.
void CSiteWindow::ShowFolderPreview(const std::string&) {
  last_rating_.clear();
  ShowPreviewPage(preview_, kDataInformationPage, nullptr);
}

// Opens the rating file in a short-lived session only to read its settings for the page. If the
// file is missing or won't open, the page gets no collection, though `last_rating_` is still set
// for refreshing.
void CSiteWindow::ShowRatingPreview(const std::string& rating_folder) {
  last_rating_ = rating_folder;
  ComPtr<ICollection> settings;
  const std::string file = rating_folder + "/" + kRatingFile;
  if (app_ && FileExists(file)) {
    CSession session(nullptr, nullptr);
    session.SetColumnSettings(base_calls::Child(app_->GetSettings().get(), "Columns").get());
    session.SetName(app_->GetTempFolder());
    if (session.Open(file, false)) {
      settings = session.GetSettings();
      session.UpdateSessionPath();
    }
  }
  ShowPreviewPage(preview_, kDataInformationPage, settings.get());
}

void CSiteWindow::RefreshRatingPreview() {
  if (!last_rating_.empty()) ShowRatingPreview(last_rating_);
}

void CSiteWindow::TogglePreview() {
  // Any nonzero value, including the default -1, becomes 0, and 0 becomes 1. The value is stored
  // as a 2-byte integer like its default.
  show_preview_ = show_preview_ == 0 ? 1 : 0;
  if (settings_) {
    Check<ICollection>(settings_->put_Item(Variant("ShowPreview"),
                                           Variant::I2(static_cast<SHORT>(show_preview_))));
  }
  Layout();
}

void CSiteWindow::OpenSelectedItem() {
  const auto item = SelectedItem();
  // Only rating items open. Folders and the root do nothing here, which is also what a double
  // click on them does.
  if (!app_ || !item || item->kind != SiteItem::Kind::kRating) return;
  app_->OpenDataSession(item->path + "/" + kRatingFile);
}

// ---- Commands ----

void CSiteWindow::Run(SiteCommand command) {
  switch (command) {
    case SiteCommand::kAddFolder:
      return AddFolder();
    case SiteCommand::kAddData:
      return AddRating();
    case SiteCommand::kRenameItem:
      return RenameItem();
    case SiteCommand::kEditItem:
      SelectedItem();  // reads the selection, nothing more
      return;
    case SiteCommand::kDeleteItem:
      return DeleteItem();
    case SiteCommand::kRefresh:
      return ReloadTree();
    case SiteCommand::kOpenSelectedItem:
      return OpenSelectedItem();
    case SiteCommand::kShowPreview:
      return TogglePreview();
  }
}

// Only notifications with code 0 are handled. Any other code, or an unknown id, returns false so
// the caller can pass it on.
bool CSiteWindow::HandleCommandId(int id, int code) {
  if (code != 0) return false;
  switch (id) {
    case kCommandNewFolder:
      AddFolder();
      return true;
    case kCommandNewRating:
      AddRating();
      return true;
    case kCommandDelete:
      DeleteItem();
      return true;
    case kCommandRename:
      RenameItem();
      return true;
    default:
      return false;
  }
}

// ---- Notifications ----

void CSiteWindow::OnSized(ui::WindowHandle w, ui::Size) {
  if (w == window_) Layout();
}

void CSiteWindow::OnDestroyed(ui::WindowHandle w) {
  if (w != window_) return;
  // All handles are cleared together, so the IsWindow checks in the destructor, ReloadTree and
  // Layout skip them.
  window_ = tree_ = top_.host = preview_.host = bottom_.host = ui::WindowHandle::kNone;
}

void CSiteWindow::OnSelection(ui::TreeItem item) {
  if (item == ui::TreeItem::kNone) return;
  ui::TreeViews& trees = ui::Trees();
  trees.SetRedraw(tree_, false);
  // An unlisted folder is loaded on its first selection with a fresh `visited` set and `outside`
  // true. Only its direct subfolders appear, each unlisted again until it is selected.
  if (unlisted_.erase(item) != 0) {
    Visited visited;
    LoadFolder(item, ItemPath(item), visited, true);
  }
  trees.ExpandItem(tree_, item);
  trees.SetRedraw(tree_, true);
  switch (KindOf(item)) {
    case SiteItem::Kind::kFolder:
      return ShowFolderPreview(ItemPath(item));
    case SiteItem::Kind::kRating:
      return ShowRatingPreview(ItemPath(item));
    case SiteItem::Kind::kRoot:
      return ShowFolderPreview(root_);
  }
}

void CSiteWindow::OnSelectionChanged(ui::WindowHandle, ui::TreeItem item) {
  // When the selection work throws, the plain information page replaces a half-built preview; a
  // second failure is only logged.
  if (GuardNotification("the preview", [&] { OnSelection(item); })) return;
  GuardNotification("the preview",
                    [&] { ShowPreviewPage(preview_, kDataInformationPage, nullptr); });
}

void CSiteWindow::OnLabelEditEnded(ui::WindowHandle, ui::TreeItem item, const std::string& text,
                                   bool cancelled) {
  GuardNotification("the end of a label edit", [&] { EndLabelEdit(item, text, cancelled); });
}

void CSiteWindow::OnRightClick(ui::WindowHandle, ui::TreeItem item) {
  // The pane's commands, on the item clicked.
  struct Entry {
    const char* key;
    const char* english;
    SiteCommand command;
  };
  // The menu's indexes follow this table's order: ShowMenu answers the chosen index, and a
  // negative value means nothing was chosen.
  static constexpr Entry kMenu[] = {
      {"SiteOpen", "Open", SiteCommand::kOpenSelectedItem},
      {"SiteNewFolder", "New folder", SiteCommand::kAddFolder},
      {"SiteNewRating", "New rating", SiteCommand::kAddData},
      {"SiteRename", "Rename", SiteCommand::kRenameItem},
      {"SiteDelete", "Delete", SiteCommand::kDeleteItem},
      {"SiteRefresh", "Refresh", SiteCommand::kRefresh},
  };
  GuardNotification("the context menu", [&] {
    if (item != ui::TreeItem::kNone) ui::Trees().SelectItem(tree_, item);
    ui::MenuRequest menu{window_, {}};
    for (const Entry& e : kMenu) {
      const std::string text = app_ ? app_->GetString(e.key) : std::string();
      // A key with no text in the language falls back to the English label.
      menu.items.push_back(text.empty() ? e.english : text);
    }
    const int chosen = ui::Dialog().ShowMenu(menu);
    if (chosen >= 0) Run(kMenu[chosen].command);
  });
}

void CSiteWindow::OnDoubleClick(ui::WindowHandle, ui::TreeItem) {
  GuardNotification("a double click", [&] { OpenSelectedItem(); });
}

bool CSiteWindow::OnDragBegin(ui::WindowHandle, ui::TreeItem item, ui::TreePoint at) {
  bool taken = false;
  // Stays false when the work throws, so a failed start declines the drag.
  GuardNotification("a drag", [&] { taken = BeginDrag(item, at); });
  return taken;
}

void CSiteWindow::OnDragMove(ui::WindowHandle, ui::TreePoint at) {
  GuardNotification("a drag", [&] { DragMove(at); });
}

void CSiteWindow::OnDragEnd(ui::WindowHandle, ui::TreePoint) {
  // The target is where the last move left it: a release without a move drops on nothing.
  GuardNotification("a drop", [&] { Drop(); });
}

// Hands out a new, not yet initialized CSiteWindow; Initialize and Create are the caller's to run.
std::unique_ptr<SitePane> MakeSitePane() { return std::make_unique<CSiteWindow>(); }

}  // namespace tessaron
