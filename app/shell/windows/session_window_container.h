// CSessionWindowContainer: the right-hand pane of the frame while a rating is open. It holds
// one session window per open rating, a tab strip with one tab per window at its top, and
// shows the window of the selected tab below it; the selected window is the active one that
// the commands work on.
//
// A window leaving the container is freed only once no handler of the container or of its
// windows is running (the close box's handler closes its own window), or later from the
// event loop when it left outside any (a page's command).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/windows/main_frame.h"
#include "shell/windows/session_window.h"
#include "ui/painting.h"
#include "ui/tab_strip.h"
#include "ui/window.h"

namespace tessaron {

class WindowHost;

class CSessionWindowContainer final : public SessionWindowContainer,
                                      ui::WindowListener,
                                      ui::TabStripListener,
                                      ui::PaintListener {
 public:
  static constexpr ui::Color kBackground{120, 120, 120};
  static constexpr int kTabImage = 3;  // icon 204 of the image list

  // Marks a handler of the container or of one of its windows as running.
  class HandlerScope {
   public:
    explicit HandlerScope(CSessionWindowContainer& container);
    ~HandlerScope();
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

   private:
    CSessionWindowContainer& container_;
  };

  CSessionWindowContainer();
  ~CSessionWindowContainer() override;
  CSessionWindowContainer(const CSessionWindowContainer&) = delete;
  CSessionWindowContainer& operator=(const CSessionWindowContainer&) = delete;

  // Makes the container's window in `parent` at `rect` ("View", hidden until a rating opens)
  // with its tab strip and the tabs' icons. False when the window cannot be made.
  bool Create(ui::WindowHandle parent, const ui::Rect& rect);
  void SetApplication(WindowHost& app) { app_ = &app; }
  // The frame's start page, which the layout shows while no rating is open.
  void SetStartPage(ui::WindowHandle host) { start_page_ = host; }

  int GetWindowCount() const { return static_cast<int>(windows_.size()); }
  // Makes window `index` the active one and shows it; an index outside the list does nothing.
  void Activate(int index);

  void UpdateLayout();
  // The window at `index`; null outside the list.
  CSessionWindow* WindowAt(int index) const;
  int active_index() const { return active_; }

  // ---- SessionWindowContainer ----
  CSessionWindow* ActiveSessionWindow() const override { return WindowAt(active_); }
  std::vector<SessionWindow*> Windows() const override;
  // Opens `path` ("" for none) in a new window, its tab appended. When the window has no
  // session, or the rating cannot be read, shows "UnableToOpenFile" with the path, lets the
  // session list destroy the session and answers null, adding no tab.
  SessionWindow* OpenSession(bool activate, const std::string& path, bool load_pages) override;
  // Activates the first window whose rating file is exactly `path`.
  void ActivateByPath(const std::string& path) override;
  // Takes the window out; the first window left becomes the active one.
  void RemoveWindow(SessionWindow* window) override;
  // Tabs for every window with its label and icon; the strip shows while any window does.
  // The frame's title then says whether the active rating is read only.
  void RebuildTabs() override;

  // The window of `window` was destroyed: it leaves the list.
  void WindowDestroyed(CSessionWindow* window);

  ui::WindowHandle window() const { return window_; }
  ui::WindowHandle tab_strip() const { return strip_; }

 private:
  // Takes the window at `index` out of the list, to be freed when no handler runs.
  void TakeOut(std::size_t index);
  void FreeRemoved();
  // The program's title, with "(read only)" while the active rating is read only.
  void UpdateFrameTitle();
  void OnSized(ui::WindowHandle w, ui::Size client) override;
  void OnDestroyed(ui::WindowHandle w) override;
  void OnTabSelected(ui::WindowHandle strip, int index) override;
  void OnPaint(ui::WindowHandle w, ui::Canvas& canvas) override;

  WindowHost* app_ = nullptr;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
  ui::WindowHandle strip_ = ui::WindowHandle::kNone;
  ui::WindowHandle start_page_ = ui::WindowHandle::kNone;
  std::vector<std::unique_ptr<CSessionWindow>> windows_;
  int active_ = -1;
  std::vector<std::unique_ptr<CSessionWindow>> removed_;
  int handler_depth_ = 0;
  bool free_posted_ = false;
  // Expires with the container, so that a posted free finds it gone.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

}  // namespace tessaron
