// The program's windows as the Application and its commands reach them: the main frame, the
// container of the session windows, the session windows and the Site Explorer. Everything
// else about them is their own (main_frame_window.h and the files it includes).
//
// All members run on the user-interface thread. A member that calls a COM object raises its
// ComError.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/key.h"
#include "ui/window.h"

struct ICommander;

namespace tessaron {

class Application;
class CSession;

// The window of one open rating: its caption bar, its six pages on tabs and its session.
class SessionWindow {
 public:
  virtual ~SessionWindow() = default;
  // The session the window shows; null when it has none.
  virtual CSession* Session() const = 0;
  // The page of the selected tab ("QuickStart", "SiteInformation", "Stage-Area", ...); ""
  // when none is selected.
  virtual std::string CurrentPageName() const = 0;
  // Shows the page again with fresh script objects.
  virtual void ReShowPage() = 0;
  // Selects tab `tab` (0 to 5) and shows its page.
  virtual void SelectPage(int tab) = 0;
  // Takes the caption title, the tab texts and the current page afresh from the language.
  virtual void RefreshTexts() = 0;
  // Makes the window the active window.
  virtual void Activate() = 0;
};

// The right-hand pane that holds the session windows, one shown at a time.
class SessionWindowContainer {
 public:
  virtual ~SessionWindowContainer() = default;
  // The window of the selected tab; null when no rating is open.
  virtual SessionWindow* ActiveSessionWindow() const = 0;
  // The windows in the order they were opened.
  virtual std::vector<SessionWindow*> Windows() const = 0;
  // A new window whose session reads the rating file `path` ("" for none, with the pages when
  // `load_pages`); made the active one when `activate`. Null, after telling the user, when
  // no window with a session results or the file is no readable rating.
  virtual SessionWindow* OpenSession(bool activate, const std::string& path, bool load_pages) = 0;
  // Activates the first window whose rating file is exactly `path`.
  virtual void ActivateByPath(const std::string& path) = 0;
  // Takes the window out and destroys it; the first window left becomes the active one.
  virtual void RemoveWindow(SessionWindow* window) = 0;
  // Sets every tab's text to its rating's name again (after a rating folder was renamed or
  // moved).
  virtual void RebuildTabs() {}
};

// An item of the Site Explorer's tree.
struct SiteItem {
  enum class Kind { kRoot = 0, kFolder = 1, kRating = 3 };
  std::string path;
  Kind kind = Kind::kRoot;
};

// The commands the Site Explorer handles.
enum class SiteCommand {
  kAddFolder,
  kAddData,
  kRenameItem,
  kEditItem,
  kDeleteItem,
  kRefresh,
  kOpenSelectedItem,
  kShowPreview,
};

// The left pane: the site folder as a tree of folders and ratings, with its preview.
class SiteExplorer {
 public:
  virtual ~SiteExplorer() = default;
  // Takes `folder` as the root and loads the tree again.
  virtual void SetRootFolder(const std::string& folder) = 0;
  virtual void ReloadTree() = 0;
  // The selected item; nullopt when nothing is selected.
  virtual std::optional<SiteItem> SelectedItem() const = 0;
  // Reads the rating the preview shows again (after a change saved to its file); nothing
  // while the preview shows a folder.
  virtual void RefreshRatingPreview() = 0;
  virtual void Run(SiteCommand command) = 0;
};

// The program's one top-level window.
class MainFrame {
 public:
  virtual ~MainFrame() = default;
  // Loads the keyboard accelerators (the accelerators folder's "Global.acc"); before Create.
  virtual void LoadAccelerators() = 0;
  // Creates the window with its panes and shows the start page; false when no window results.
  virtual bool Create() = 0;
  // The frame's window; kNone before Create.
  virtual ui::WindowHandle Window() const = 0;
  // Shows the page `name` of the views folder as the start page.
  virtual void ShowPage(const std::string& name) = 0;
  // Shows the pages of the frame's own panes again (the Site Explorer's and the Tutorial's),
  // as after a language change.
  virtual void ShowPanePagesAgain() = 0;
  virtual void UpdateLayout() = 0;
  // Brings the user-interface items up to date; after every command.
  virtual void RefreshUi() = 0;
  // Sees every key event first; true when it was consumed (F12, an accelerator).
  virtual bool PreTranslateKey(const ui::KeyEvent& event) = 0;
  virtual void ShowTutorial() = 0;
  virtual void HideTutorial() = 0;
  virtual SessionWindowContainer& Container() = 0;
  virtual SiteExplorer& Explorer() = 0;
};

// Makes the frame of `app`, whose user-interface items run commands through `commander`.
using MainFrameFactory =
    std::function<std::unique_ptr<MainFrame>(Application& app, ICommander* commander)>;

}  // namespace tessaron
