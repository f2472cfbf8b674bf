// CHtmlWindow: a window that shows one HTML page in its host window and hands the page its
// script objects; the frame's Tutorial window.
#pragma once

#include <string>

#include "base/object_map.h"
#include "shell/windows/page_view.h"
#include "ui/window.h"

namespace tessaron {

class CHtmlWindow final : ui::WindowListener {
 public:
  // Creates the view (null when it cannot be created); the window comes with Create.
  CHtmlWindow() = default;
  ~CHtmlWindow();
  CHtmlWindow(const CHtmlWindow&) = delete;
  CHtmlWindow& operator=(const CHtmlWindow&) = delete;

  // Makes the window as `desc` says, with its host window (10 x 25 at the origin until the
  // first size change) carrying the view. False when no window results; a host that cannot
  // be made leaves the view without one.
  bool Create(const ui::WindowSpec& desc);
  // Navigates the view to `url` under the wait cursor with the window's updates locked, then
  // hands the page `map`. Raises the navigation's error (E_POINTER without a view).
  void Navigate(const std::string& url, IObjectMap* map);

  // The window and its host; kNone when there is none (never made, or closed).
  ui::WindowHandle window() const { return window_; }
  ui::WindowHandle host() const { return host_; }

 private:
  void OnSized(ui::WindowHandle w, ui::Size client) override;
  void OnCloseRequest(ui::WindowHandle w) override;
  void OnDestroyed(ui::WindowHandle w) override;

  PageView view_;
  ui::WindowHandle window_ = ui::WindowHandle::kNone;
  ui::WindowHandle host_ = ui::WindowHandle::kNone;
};

}  // namespace tessaron
