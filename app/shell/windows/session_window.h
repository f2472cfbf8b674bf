// CSessionWindow: the window of one open rating. It creates the rating's session, draws a
// caption bar with the title of the current step and a close box, shows the current page of
// the rating from the views folder with the rating's script objects, and offers the six
// pages of the workflow on tabs at its bottom.
#pragma once

#include <string>

#include "base/html_view.h"
#include "base/object_map.h"
#include "com/com_ptr.h"
#include "session/session_view.h"
#include "shell/windows/main_frame.h"
#include "shell/windows/page_view.h"
#include "ui/painting.h"
#include "ui/tab_strip.h"
#include "ui/window.h"

namespace tessaron {

class CSessionWindowContainer;
class WindowHost;

class CSessionWindow final : public SessionWindow,
                             public SessionView,
                             ui::WindowListener,
                             ui::TabStripListener,
                             ui::PaintListener {
 public:
  static constexpr int kMargin = 4;
  static constexpr ui::Color kOrange{255, 165, 0};

  // Where the parts of a session window go in a client area of `client`, every size at
  // least 0.
  struct Layout {
    ui::Rect inner;      // the client area less the margin
    ui::Rect close_box;  // the inner rectangle's top right corner, a menu-bar button's size
    ui::Rect caption;    // the inner rectangle's top, down to the close box's bottom
    ui::Rect tabs;       // 1 pixel inside the rest on the left, right and bottom
    ui::Rect host;       // the rest less 4 pixels left, right and top, down to the tabs
  };
  static Layout ComputeLayout(ui::Size client, ui::Size close_button, int tab_height);

  // Makes the view and the object map (each null when it cannot be made); `container`
  // holds the window.
  CSessionWindow(WindowHost& app, CSessionWindowContainer& container);
  ~CSessionWindow() override;

  // Makes the window, 800 x 600 at the origin of `parent`, with its host window and its tab
  // strip, then its session (named by the Temp folder). Without a tab strip the window has
  // no session. False when the window itself cannot be made. Raises what the session list
  // raises.
  bool Create(ui::WindowHandle parent);
  // Six tabs; the first is selected and its page shown. Raises what ShowPage raises.
  void InitTabs();
  // Shows the page `name` of the views folder ("" for the current one; nothing without one)
  // with fresh script objects; "QuickStart", "InstantaneousQ" and "Analysis" check the steps
  // and run the analysis first. Raises the navigation's and the map's errors.
  void ShowPage(const std::string& name);
  // The caption title and the page of tab `index`; an index outside 0 to 5 shows nothing.
  void SelectTab(int index);
  // The rating's name, for its tab in the container; "(read only)" follows it while the
  // rating is read only.
  std::string GetTabLabel() const;
  // The page view, for the frame's keyboard filter.
  const PageView& GetHtmlView() const { return view_; }

  // ---- SessionWindow ----
  // SelectPage of a tab outside 0 to 5 changes nothing.
  CSession* Session() const override { return session_; }
  std::string CurrentPageName() const override;
  void ReShowPage() override { ShowPage(page_name_); }
  void SelectPage(int tab) override;
  void RefreshTexts() override;
  void Activate() override;

  // ---- SessionView ----
  // The session is going: the window destroys itself; the container frees it.
  void RequestClose() override;
  void SetTitle(const std::string& text) override;

  // What the window shows.
  ui::WindowHandle window() const { return window_; }
  ui::WindowHandle host() const { return host_; }
  ui::WindowHandle tab_strip() const { return strip_; }
  const std::string& title() const { return title_; }
  const Layout& layout() const { return layout_; }

 private:
  void SetTabTexts();
  void OnSized(ui::WindowHandle w, ui::Size client) override;
  void OnMouseButton(ui::WindowHandle w, const ui::MouseEvent& event) override;
  void OnCloseRequest(ui::WindowHandle w) override;
  void OnDestroyed(ui::WindowHandle w) override;
  void OnTabSelected(ui::WindowHandle strip, int index) override;
  void OnPaint(ui::WindowHandle w, ui::Canvas& canvas) override;

  WindowHost& app_;
  CSessionWindowContainer& container_;
  PageView view_;
  ComPtr<IObjectMap> map_;
  std::string title_;
  std::string page_name_;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
  ui::WindowHandle host_ = ui::WindowHandle::kNone;
  ui::WindowHandle strip_ = ui::WindowHandle::kNone;
  CSession* session_ = nullptr;  // the session list's; null once it is gone
  Layout layout_;
};

}  // namespace tessaron
