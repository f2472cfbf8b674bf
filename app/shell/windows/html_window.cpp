/*
 * Shows one HTML page in its own window. Create makes the outer window and a child host that the
 * PageView draws into, and Navigate loads a page and hands it its script objects. The listener
 * callbacks keep the host filling the outer window and clear both handles once the window is gone.
 */
#include "shell/windows/html_window.h"

#include "shell/windows/window_events.h"
#include "ui/painting.h"
#include "ui/toolkit.h"

namespace tessaron {

CHtmlWindow::~CHtmlWindow() {
  if (ui::Windows().IsWindow(window_)) ui::Windows().DestroyWindow(window_);
}

bool CHtmlWindow::Create(const ui::WindowSpec& desc) {
  window_ = ui::Windows().CreateWindow(desc, this);
  if (window_ == ui::WindowHandle::kNone) return false;
  // The host starts at 10 x 25 and takes the window's client size only when OnSized first runs for
  // window_.
  host_ =
      ui::Windows().CreateWindow({ui::WindowKind::kChild, window_, "", {0, 0, 10, 25}, true}, this);
  if (host_ != ui::WindowHandle::kNone) view_.Attach(host_);
  return true;
}

void CHtmlWindow::Navigate(const std::string& url, IObjectMap* map) {
  const ui::UpdateLock lock(window_);
  const ui::WaitCursor wait;
  view_.Navigate(url);
  view_.SetScriptObjects(map);
}

void CHtmlWindow::OnSized(ui::WindowHandle w, ui::Size client) {
  if (w != window_) return;
  RunEventHandler([&] {
    // Runs on every size change of window_, so the host always covers the whole client area.
    ui::Windows().Move(host_, {0, 0, client.width, client.height});
    if (!ui::Windows().IsVisible(host_)) ui::Windows().Show(host_, ui::ShowState::kNormal);
  });
}

void CHtmlWindow::OnCloseRequest(ui::WindowHandle w) {
  if (w == window_) ui::Windows().DestroyWindow(window_);
}

void CHtmlWindow::OnDestroyed(ui::WindowHandle w) {
  if (w == host_) host_ = ui::WindowHandle::kNone;
  // Destroying window_ also destroys its child host, so both handles go back to kNone and Create
  // can make the window again.
  if (w == window_) window_ = host_ = ui::WindowHandle::kNone;
}

}  // namespace tessaron
