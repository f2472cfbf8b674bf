// CMainFrame: the program's one top-level window. Its client area holds the Site Explorer at
// the left and, in the rest, the start page while no rating is open and the session container
// while one is. It owns the Tutorial window, the user-interface manager with its items and
// keyboard accelerator tables, and it is the key filter of the event loop.
#pragma once

#include <memory>
#include <string>

#include "base/commander.h"
#include "base/object_map.h"
#include "base/ui_manager.h"
#include "com/com_ptr.h"
#include "shell/windows/html_window.h"
#include "shell/windows/main_frame.h"
#include "shell/windows/page_view.h"
#include "shell/windows/session_window_container.h"
#include "shell/windows/site_pane.h"
#include "ui/window.h"

namespace tessaron {

class WindowHost;

class CMainFrame final : public MainFrame, ui::WindowListener {
 public:
  static constexpr ui::Size kTutorialSize{500, 700};

  // Makes the start page's view and map, the user-interface manager (E_POINTER when it cannot
  // be made) initialised with `commander`, its two accelerator tables, and initialises
  // `site` (the Site Explorer when null) with the program. Raises the manager's errors.
  CMainFrame(WindowHost& app, ICommander* commander, std::unique_ptr<SitePane> site = nullptr);
  ~CMainFrame() override;

  // ---- MainFrame ----
  // Refreshes the items, then loads the first table from the accelerators folder's
  // "Global.acc" (a file that does not load binds nothing); the second is not loaded.
  void LoadAccelerators() override;
  // Makes the frame with the Site Explorer, the Tutorial, the start page ("Start") and the
  // container. False when the frame's window cannot be made.
  bool Create() override;
  ui::WindowHandle Window() const override { return window_; }
  // Navigates the start page to the views folder's `name` + ".htm" and hands it
  // "Application" and "Commander". Raises the navigation's error.
  void ShowPage(const std::string& name) override;
  void ShowPanePagesAgain() override;
  // The Site Explorer at the left, full height; the start page and the container take the
  // rest, the container shown while it holds a window.
  void UpdateLayout() override;
  void RefreshUi() override;
  // F12 pressed is consumed; a key the tables bind runs its command; a key aimed at the
  // active session's page view (or inside it) is offered to that page.
  bool PreTranslateKey(const ui::KeyEvent& event) override;
  void ShowTutorial() override;
  void HideTutorial() override;
  CSessionWindowContainer& Container() override { return container_; }
  SiteExplorer& Explorer() override { return *site_; }

  SitePane& Site() { return *site_; }
  const CHtmlWindow& Tutorial() const { return tutorial_; }
  ui::WindowHandle StartPageHost() const { return start_host_; }

 private:
  void OnCloseRequest(ui::WindowHandle w) override;
  void OnSized(ui::WindowHandle w, ui::Size client) override;
  void OnDestroyed(ui::WindowHandle w) override;
  void CreateTutorial();
  void ShowTutorialPage();
  LONG ItemCount();

  WindowHost& app_;
  ComPtr<ICommander> commander_;
  ComPtr<IObjectMap> start_map_;
  ComPtr<IUIManager> ui_manager_;
  ComPtr<IUIItems> items_;
  ComPtr<IAcceleratorTable> accelerators_[2];
  CHtmlWindow tutorial_;
  std::unique_ptr<SitePane> site_;
  ui::WindowHandle start_host_ = ui::WindowHandle::kNone;
  PageView start_page_;
  CSessionWindowContainer container_;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
};

// The MainFrameFactory of the program.
std::unique_ptr<MainFrame> MakeMainFrame(WindowHost& app, ICommander* commander);

}  // namespace tessaron
