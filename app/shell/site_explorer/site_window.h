// CSiteWindow: the Site Explorer, the frame's left pane. It shows the site folder as a tree
// (the root "Sites", the folders below it and the ratings, a rating being a folder that
// holds "rating.tqdata") between three HTML panes of the Site Explorer folder: a top pane,
// a preview of the selected item and a bottom pane. It creates, renames, moves and deletes
// folders and ratings on disk; open ratings follow their folders and close with them.
//
// An item's kind is its image. Its path is the root folder, then "/" and the text of each
// item below the root down to it; its parent path is that without the item's own text,
// ending in "/" (the root's is the root folder). Every path an edit touches lies strictly
// inside the root folder, and every typed name is one plain path component.
//
// The members live in files by topic: site_window.cpp (the window, the tree, the panes and
// previews, the commands), site_new_items.cpp (new folders and ratings, and the start of a
// rename), site_label_edit.cpp (the end of a label edit), site_rename.cpp (renames and
// moves, with the open ratings that follow them), site_delete.cpp and site_drag_drop.cpp.
// Everything runs on the user-interface thread; a Base call that fails in a command raises
// its ComError to the command's caller, one in a tree notification is caught there.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "base/collection.h"
#include "com/com_ptr.h"
#include "fs/folder_tree.h"
#include "shell/windows/main_frame.h"
#include "shell/windows/page_view.h"
#include "shell/windows/site_pane.h"
#include "ui/tree_view.h"
#include "ui/window.h"

namespace tessaron {

class WindowHost;

// Whether `name` can name a folder or rating: one path component the file system takes (not
// empty, not "." or "..", no '/' or '\', at most NAME_MAX bytes) without control characters.
bool IsSiteItemName(const std::string& name);

class CSiteWindow final : public SitePane, ui::WindowListener, ui::TreeViewListener {
 public:
  // What the end of a label edit does: set by the command that starts the edit, reset when
  // the edit ends. kNone marks an edit the user started directly, which renames.
  enum class EditMode {
    kNone = 0,
    kNewFolder = 1,
    kNewRating = 2,
    kRenameFolder = 3,
    kRenameRating = 4
  };

  // The file that makes a folder a rating.
  static constexpr char kRatingFile[] = "rating.tqdata";

  // The tree's control identifier and window text; the command identifiers of the menu and
  // accelerator form.
  static constexpr int kTreeId = 1001;
  static constexpr char kTreeText[] = "SiteNodes";
  static constexpr int kCommandNewFolder = 1011;
  static constexpr int kCommandNewRating = 1012;
  static constexpr int kCommandDelete = 1013;
  static constexpr int kCommandRename = 1014;

  // Pane heights: the top and bottom panes, the preview open and closed.
  static constexpr int kTopPaneHeight = 60;
  static constexpr int kBottomPaneHeight = 165;
  static constexpr int kPreviewOpenHeight = 270;
  static constexpr int kPreviewClosedHeight = 24;

  // The tree's images by index: the program icons 215, 201, 202, 204 and 205.
  static constexpr int kRootImage = 0;
  static constexpr int kFolderImage = 1;
  static constexpr int kRatingImage = 3;
  static constexpr int kOpenFolderImage = 4;

  CSiteWindow();
  ~CSiteWindow() override;
  CSiteWindow(const CSiteWindow&) = delete;
  CSiteWindow& operator=(const CSiteWindow&) = delete;

  // Keeps `app` and takes the settings "View"/"SiteExplorer" (made when missing) with its
  // "ShowPreview" (default -1: open). Before Create.
  void Initialize(WindowHost& app) override;
  // Makes the window inside `parent` at `rect`: the three panes' hosts, the tree, the root
  // folder when it is missing ("UnableToCreateFolder" when that fails), then ReloadTree.
  // The window; kNone when none results.
  ui::WindowHandle Create(ui::WindowHandle parent, const ui::Rect& rect) override;
  ui::WindowHandle Window() const override { return window_; }
  ui::WindowHandle tree() const { return tree_; }
  // The host windows of the top, preview and bottom panes.
  ui::WindowHandle top_pane() const { return top_.host; }
  ui::WindowHandle preview_pane() const { return preview_.host; }
  ui::WindowHandle bottom_pane() const { return bottom_.host; }

  // The root folder: absolute, without a trailing '/'; "" when none was given.
  const std::string& root_folder() const { return root_; }
  EditMode edit_mode() const { return edit_mode_; }
  bool preview_open() const { return show_preview_ != 0; }

  // The path and the parent path of a tree item (see above), in O(depth).
  std::string ItemPath(ui::TreeItem item) const;
  std::string ParentPath(ui::TreeItem item) const;

  // Shows "SiteExplorer.htm", "DataInformation.htm" and "AppTasks.htm" in the three panes.
  void LoadPreviewPages() override;

  // ---- SiteExplorer ----
  // Takes `folder` (made absolute; "" for none, which shows "Sites" alone and edits
  // nothing) as the root and loads the tree again.
  void SetRootFolder(const std::string& folder) override;
  // Rebuilds the tree from the disk and selects the root. A folder is entered once per scan
  // (a link leading back is listed, not entered); a scan the user cancels leaves the folder
  // it reached without children and asks again at each further folder. A link to a folder
  // outside the root folder is listed and not entered: what lies behind it is listed one
  // folder at a time, as the user selects each.
  void ReloadTree() override;
  std::optional<SiteItem> SelectedItem() const override;
  void RefreshRatingPreview() override;
  void Run(SiteCommand command) override;

  // The menu and accelerator form of the commands (identifiers 1011 to 1014 with code 0);
  // false for anything else.
  bool HandleCommandId(int id, int code);

  // The previews: "DataInformation.htm" in the preview pane, for a rating with the
  // rating's settings as "Collection" (none when its file is missing or unreadable). The
  // folder preview also stands for the root's.
  void ShowRatingPreview(const std::string& rating_folder);
  void ShowFolderPreview(const std::string& folder);
  // Opens the selected rating; nothing for other items.
  void OpenSelectedItem();
  // Opens or closes the preview pane and stores the choice as "ShowPreview" (1 or 0).
  void TogglePreview();

  // ---- Editing ----
  // A new folder (rating) in the selected folder, or beside the selected rating, under the
  // first free name of "New Folder", "New Folder1", ... ("New Rating"...), whose label
  // editor is opened; the end of the edit makes it on disk.
  void AddFolder();
  void AddRating();
  // Opens the label editor on the selected folder or rating; its end renames it on disk.
  void RenameItem();
  // Asks, then deletes the selected folder or rating with everything in it and closes the
  // open ratings that lay inside it.
  void DeleteItem();
  // Moves the folder `old_path` to `new_path`, never replacing anything; the open ratings
  // inside follow it. False with "UnableToMoveFile" when it cannot be moved.
  bool MoveItem(const std::string& old_path, const std::string& new_path);

 private:
  struct Pane {
    std::string page;
    ui::WindowHandle host = ui::WindowHandle::kNone;
    PageView view;
    ComPtr<IObjectMap> map = NewObjectMap();
  };
  // The drag under way: the item dragged and the item it would be dropped on.
  struct Drag {
    bool dragging = false;
    ui::TreeItem item = ui::TreeItem::kNone;
    ui::TreeItem target = ui::TreeItem::kNone;
    ui::TreePoint last;
  };

  // ---- The tree (site_window.cpp) ----
  SiteItem::Kind KindOf(ui::TreeItem item) const;
  // The folder an item stands for as a folder to add into: the root folder or its path.
  std::string FolderPath(ui::TreeItem item) const;
  // Whether `path` lies strictly inside the root folder, with no "." or ".." part.
  bool InsideRoot(const std::string& path) const;
  // The folders a scan entered, by device and inode.
  using Visited = std::set<std::pair<std::uint64_t, std::uint64_t>>;
  // Lists `folder` under `parent`, and below that every folder inside the root folder. A
  // folder behind a link out of it, or below `folder` when `outside` (it lies there itself),
  // is listed without its contents and kept in unlisted_.
  void LoadFolder(ui::TreeItem parent, const std::string& folder, Visited& visited, bool outside);
  // Whether the link `path` leads to a folder outside the root folder, or nowhere it can
  // tell.
  bool LeavesRoot(const std::string& path) const;
  // Removes `item` and selects its parent, whose preview then shows.
  void RemoveItemToParent(ui::TreeItem item);
  void Layout();
  void ShowPreviewPage(Pane& pane, const std::string& page, ICollection* collection);
  void OnSelection(ui::TreeItem item);

  // ---- Editing (site_new_items.cpp, site_label_edit.cpp, site_rename.cpp) ----
  void AddItem(const char* base_name, int image, int selected_image, EditMode mode);
  void EndLabelEdit(ui::TreeItem item, std::string text, bool cancelled);
  void EndNewFolder(ui::TreeItem item, const std::string& text);
  void EndNewRating(ui::TreeItem item, const std::string& text);
  // A rename of the item to `text`; false when it failed (its message shown).
  bool EndRename(ui::TreeItem item, const std::string& text, bool rating);
  // When a rating at or below `folder` is open in another program, shows `message_key`
  // (the folder, the rating, its holder) and answers true: the folder is then neither
  // renamed, moved nor deleted. Ratings open in this program do not count.
  bool RefuseOpenElsewhere(const std::string& folder, const char* message_key);
  // Every open rating whose file lies inside `old_folder` gets the same place inside
  // `new_folder`.
  void RepointSessions(const std::string& old_folder, const std::string& new_folder);
  // Closes every open rating whose file lies inside `folder`.
  void CloseSessionsInside(const std::string& folder);

  // ---- Drag and drop (site_drag_drop.cpp) ----
  bool BeginDrag(ui::TreeItem item, ui::TreePoint at);
  void DragMove(ui::TreePoint at);
  void Drop();

  // ---- ui::WindowListener ----
  void OnSized(ui::WindowHandle w, ui::Size client) override;
  void OnDestroyed(ui::WindowHandle w) override;
  // ---- ui::TreeViewListener ----
  void OnSelectionChanged(ui::WindowHandle tree, ui::TreeItem item) override;
  void OnLabelEditEnded(ui::WindowHandle tree, ui::TreeItem item, const std::string& text,
                        bool cancelled) override;
  void OnDoubleClick(ui::WindowHandle tree, ui::TreeItem item) override;
  // Offers the pane's commands in a context menu on the item clicked, which is selected.
  void OnRightClick(ui::WindowHandle tree, ui::TreeItem item) override;
  bool OnDragBegin(ui::WindowHandle tree, ui::TreeItem item, ui::TreePoint at) override;
  void OnDragMove(ui::WindowHandle tree, ui::TreePoint at) override;
  void OnDragEnd(ui::WindowHandle tree, ui::TreePoint at) override;

  WindowHost* app_ = nullptr;
  Pane top_;
  Pane preview_;
  Pane bottom_;
  int show_preview_ = -1;
  ComPtr<ICollection> settings_;  // "View"/"SiteExplorer"
  std::string last_rating_;       // the rating the preview shows; "" while it shows a folder
  EditMode edit_mode_ = EditMode::kNone;
  std::string root_;
  std::string real_root_;  // root_ with its links resolved, as the last ReloadTree found it
  // Folder items whose contents are listed when the user selects them (see ReloadTree).
  std::set<ui::TreeItem> unlisted_;
  Drag drag_;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
  ui::WindowHandle tree_ = ui::WindowHandle::kNone;
};

}  // namespace tessaron
