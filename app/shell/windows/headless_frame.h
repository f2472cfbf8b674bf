// The program's windows until the desktop ones exist: made through platform/ui, so that the
// headless toolkit holds what they show. The frame has its start page, the Tutorial window,
// the keyboard accelerators of "Global.acc" and the user-interface items; the container
// holds session windows, each with its caption title, its six tabs and its page; the Site
// Explorer keeps its root folder and shows no tree.
#pragma once

#include <memory>
#include <string>

#include "base/commander.h"
#include "com/com_ptr.h"
#include "session/session_view.h"
#include "shell/windows/main_frame.h"
#include "shell/windows/page_view.h"
#include "ui/tab_strip.h"
#include "ui/window.h"

namespace tessaron {

// The MainFrameFactory of the headless windows.
std::unique_ptr<MainFrame> MakeHeadlessFrame(Application& app, ICommander* commander);

// A session window: it creates its session through the Application's session list, shows
// the page of the selected tab in its view and takes its texts from the language.
class HeadlessSessionWindow final : public SessionWindow,
                                    public SessionView,
                                    ui::WindowListener,
                                    ui::TabStripListener {
 public:
  explicit HeadlessSessionWindow(Application& app);
  ~HeadlessSessionWindow() override;

  // Makes the window inside `parent` with its view and its tab strip, then its session
  // (named by the Temp folder). Raises what the session list raises.
  void Create(ui::WindowHandle parent);
  // Six tabs; the first is selected and shown.
  void InitTabs();

  // ---- SessionWindow ----
  CSession* Session() const override { return session_; }
  std::string CurrentPageName() const override;
  void ReShowPage() override { ShowPage(page_name_); }
  void SelectPage(int tab) override;
  void RefreshTexts() override;
  void Activate() override;

  // ---- SessionView ----
  // The session is going: the window destroys itself.
  void RequestClose() override;
  void SetTitle(const std::string& text) override;

  // What the window shows.
  ui::WindowHandle window() const { return window_; }
  ui::WindowHandle tab_strip() const { return strip_; }
  const std::string& title() const { return title_; }

 private:
  void SelectTab(int index);
  void ShowPage(const std::string& name);
  void SetTabTexts();
  void OnTabSelected(ui::WindowHandle strip, int index) override;
  void OnDestroyed(ui::WindowHandle w) override;

  Application& app_;
  PageView page_;
  std::string title_;
  std::string page_name_;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
  ui::WindowHandle host_ = ui::WindowHandle::kNone;
  ui::WindowHandle strip_ = ui::WindowHandle::kNone;
  CSession* session_ = nullptr;  // the session list's; null once it is gone
};

}  // namespace tessaron
