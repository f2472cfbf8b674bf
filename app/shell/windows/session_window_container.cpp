/*
 * Keeps the session windows of the open ratings, the tab strip above them and the index of the
 * active window. OpenSession makes a window and its session, opens the file, sets up the window's
 * tabs and appends it. UpdateLayout sizes the strip, stacks every window below it with only the
 * active one visible, and ends in RebuildTabs, which resyncs the tab labels and the frame's title.
 * A window leaves through RemoveWindow or WindowDestroyed into TakeOut, which only moves it to
 * removed_. FreeRemoved destroys it when the outermost HandlerScope ends, or a posted event-loop
 * task does so when no handler is running.
 */
#include "shell/windows/session_window_container.h"

#include <algorithm>

#include "session/session.h"
#include "shell/windows/main_frame.h"
#include "shell/windows/window_events.h"
#include "shell/windows/window_host.h"
#include "ui/image_list.h"
#include "ui/toolkit.h"

namespace tessaron {

CSessionWindowContainer::HandlerScope::HandlerScope(CSessionWindowContainer& container)
    : container_(container) {
  // Scopes nest: each handler in the call chain adds one, and only the outermost one, on reaching
  // 0, frees the removed windows.
  ++container_.handler_depth_;
}

CSessionWindowContainer::HandlerScope::~HandlerScope() {
  if (--container_.handler_depth_ == 0) container_.FreeRemoved();
}

CSessionWindowContainer::CSessionWindowContainer() = default;

CSessionWindowContainer::~CSessionWindowContainer() {
  // alive_ is reset first, so a free task still posted to the loop sees it expired and leaves this
  // object alone.
  alive_.reset();
  // The session windows are destroyed while the container still exists, before its own window
  // goes.
  windows_.clear();
  removed_.clear();
  if (ui::Windows().IsWindow(window_)) {
    ui::Paint().SetPainter(window_, nullptr);
    ui::Windows().DestroyWindow(std::exchange(window_, ui::WindowHandle::kNone));
  }
}

bool CSessionWindowContainer::Create(ui::WindowHandle parent, const ui::Rect& rect) {
  // Created hidden; UpdateLayout shows it once a rating is open.
  window_ = ui::Windows().CreateWindow({ui::WindowKind::kChild, parent, "View", rect, false}, this);
  if (window_ == ui::WindowHandle::kNone) return false;
  ui::Paint().SetPainter(window_, this);
  strip_ = ui::Tabs().CreateTabStrip(window_, {0, 0, 100, 25}, false, this);
  // Without a strip the container still counts as made; later strip calls get kNone.
  if (strip_ == ui::WindowHandle::kNone) return true;
  ui::Tabs().SetTabImages(strip_, ui::IconImages({215, 201, 202, 204, 205}));
  ui::Windows().Show(strip_, ui::ShowState::kNormal);
  return true;
}

CSessionWindow* CSessionWindowContainer::WindowAt(int index) const {
  return index >= 0 && index < static_cast<int>(windows_.size()) ? windows_[index].get() : nullptr;
}

std::vector<SessionWindow*> CSessionWindowContainer::Windows() const {
  std::vector<SessionWindow*> all;
  all.reserve(windows_.size());
  for (const auto& w : windows_) all.push_back(w.get());
  return all;
}

SessionWindow* CSessionWindowContainer::OpenSession(bool activate, const std::string& path,
                                                    bool load_pages) {
  // Without SetApplication no window can be made, and nothing is reported.
  if (!app_) return nullptr;
  auto window = std::make_unique<CSessionWindow>(*app_, *this);
  // A failed Create and a window without a session both leave session null and fall into the error
  // below.
  CSession* session = window->Create(window_) ? window->Session() : nullptr;
  bool opened = session != nullptr;
  if (opened && !path.empty()) {
    try {
      opened = session->Open(path, load_pages);
    } catch (const std::exception&) {
      opened = false;
    }
  }
  if (!opened) {
    // No rating stands in for one that cannot be read: the file stays as it is.
    if (session) app_->Sessions().RemoveSession(session);
    window.reset();
    app_->ShowMessage(kError, "Error", "UnableToOpenFile", path);
    return nullptr;
  }
  try {
    window->InitTabs();
  } catch (...) {
    // If InitTabs raises, the session is removed and the error passes on; the unique_ptr frees the
    // window, and no tab is added.
    app_->Sessions().RemoveSession(session);
    throw;
  }
  windows_.push_back(std::move(window));
  CSessionWindow* added = windows_.back().get();
  ui::Tabs().AddTab(strip_, added->GetTabLabel(), kTabImage);
  if (activate) {
    // The new window is last, so it becomes active. Without activate, active_ stays as it was and
    // UpdateLayout keeps the new window hidden.
    Activate(static_cast<int>(windows_.size()) - 1);
    ui::Windows().SetFocus(added->window());
  }
  UpdateLayout();
  return added;
}

void CSessionWindowContainer::Activate(int index) {
  CSessionWindow* window = WindowAt(index);
  if (!window) return;
  ui::Windows().SetFocus(window->window());
  ui::Windows().Show(window->window(), ui::ShowState::kNormal);
  // active_ is set after the window is shown; UpdateLayout then hides every other window.
  active_ = index;
  ui::Tabs().SelectTab(strip_, index);
  UpdateLayout();
}

void CSessionWindowContainer::ActivateByPath(const std::string& path) {
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    const CSession* session = windows_[i]->Session();
    // The comparison is exact string equality, so paths that differ only in letter case do not
    // match. With no match, nothing changes.
    if (session && session->GetPath() == path) return Activate(static_cast<int>(i));
  }
}

void CSessionWindowContainer::RemoveWindow(SessionWindow* window) {
  const auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const auto& w) { return w.get() == window; });
  // With more than one window, the first is activated before the lookup, even if `window` is not
  // in the list. TakeOut then makes index 0 active again.
  if (windows_.size() > 1) Activate(0);
  if (it == windows_.end()) return;
  TakeOut(static_cast<std::size_t>(it - windows_.begin()));
}

void CSessionWindowContainer::WindowDestroyed(CSessionWindow* window) {
  const auto it = std::find_if(windows_.begin(), windows_.end(),
                               [&](const auto& w) { return w.get() == window; });
  if (it != windows_.end()) TakeOut(static_cast<std::size_t>(it - windows_.begin()));
}

void CSessionWindowContainer::TakeOut(std::size_t index) {
  removed_.push_back(std::move(windows_[index]));
  windows_.erase(windows_.begin() + static_cast<std::ptrdiff_t>(index));
  // Whichever window left, the first remaining one becomes active: closing B of A, B, C leaves A
  // active.
  active_ = windows_.empty() ? -1 : 0;
  UpdateLayout();
  // free_posted_ allows only one pending task at a time.
  if (handler_depth_ > 0 || free_posted_) return;  // freed when the outermost handler ends
  // Outside the windows' handlers (a page's command, say): freed once the event is done.
  free_posted_ = true;
  // The weak_ptr lets the task see whether the container was destroyed before the loop ran it.
  ui::Loop().Post([this, alive = std::weak_ptr<const char>(alive_)] {
    if (alive.expired()) return;
    free_posted_ = false;
    // If a handler is running when the task runs, its scope does the freeing instead.
    if (handler_depth_ == 0) FreeRemoved();
  });
}

void CSessionWindowContainer::FreeRemoved() {
  // Destroying a window may remove another: take the list first.
  while (!removed_.empty()) {
    // Moving the list out first means windows removed while these are destroyed land in a fresh
    // removed_, which the loop then frees.
    std::vector<std::unique_ptr<CSessionWindow>> gone = std::move(removed_);
    removed_.clear();
    gone.clear();
  }
}

void CSessionWindowContainer::RebuildTabs() {
  // While the frame is destroyed the strip may go before the windows it shows.
  if (!ui::Windows().IsWindow(strip_)) return;
  const int count = static_cast<int>(windows_.size());
  // The strip is trimmed from the end or padded with blank tabs until it has one tab per window;
  // every label is then set from scratch.
  while (ui::Tabs().TabCount(strip_) > count) {
    ui::Tabs().RemoveTab(strip_, ui::Tabs().TabCount(strip_) - 1);
  }
  while (ui::Tabs().TabCount(strip_) < count) ui::Tabs().AddTab(strip_, "", kTabImage);
  for (int i = 0; i < count; ++i) {
    ui::Tabs().SetTab(strip_, i, windows_[i]->GetTabLabel(), kTabImage);
  }
  // active_ is -1 with no windows, which selects no tab.
  ui::Tabs().SelectTab(strip_, active_);
  ui::Windows().Show(strip_, count > 0 ? ui::ShowState::kNormal : ui::ShowState::kHidden);
  UpdateFrameTitle();
}

void CSessionWindowContainer::UpdateFrameTitle() {
  const MainFrame* frame = app_ ? app_->Frame() : nullptr;
  if (!frame || !ui::Windows().IsWindow(frame->Window())) return;
  const CSessionWindow* active = ActiveSessionWindow();
  const CSession* session = active ? active->Session() : nullptr;
  std::string title = app_->ProgramTitle();
  if (session && session->IsReadOnly()) title += " " + app_->GetString("ReadOnly");
  // The frame's text is set only when it would change.
  if (ui::Windows().Text(frame->Window()) != title) ui::Windows().SetText(frame->Window(), title);
}

void CSessionWindowContainer::UpdateLayout() {
  const bool open = !windows_.empty();
  if (app_) {
    // The start page and the container's pane swap visibility only once an application is set.
    ui::Windows().Show(start_page_, open ? ui::ShowState::kHidden : ui::ShowState::kNormal);
    ui::Windows().Show(window_, open ? ui::ShowState::kNormal : ui::ShowState::kHidden);
  }
  const ui::Size client = ui::Windows().ClientSize(window_);
  // For a 600 x 400 client and a 25-pixel preferred height, the strip is {0,0,600,25} and every
  // window gets {0,25,600,375}; a client shorter than 25 gives the strip the whole height.
  const int tab_height = std::min(ui::Tabs().PreferredHeight(strip_), client.height);
  ui::Windows().Move(strip_, {0, 0, client.width, tab_height});
  ui::Windows().Show(strip_, open ? ui::ShowState::kNormal : ui::ShowState::kHidden);
  // With an empty client, the windows keep their old place and visibility.
  if (open && client.width > 0 && client.height > 0) {
    const ui::Rect below{0, tab_height, client.width, client.height - tab_height};
    for (std::size_t i = 0; i < windows_.size(); ++i) {
      const ui::WindowHandle w = windows_[i]->window();
      ui::Windows().Move(w, below);
      const bool active = static_cast<int>(i) == active_;
      if (active != ui::Windows().IsVisible(w)) {
        ui::Windows().Show(w, active ? ui::ShowState::kNormal : ui::ShowState::kHidden);
      }
    }
  }
  // RebuildTabs comes last, so every layout change also resyncs the tab labels and the frame
  // title.
  RebuildTabs();
}

// ---- Events ----

void CSessionWindowContainer::OnSized(ui::WindowHandle w, ui::Size) {
  if (w != window_) return;
  const HandlerScope scope(*this);
  RunEventHandler([&] { UpdateLayout(); });
}

void CSessionWindowContainer::OnDestroyed(ui::WindowHandle w) {
  if (w == strip_) strip_ = ui::WindowHandle::kNone;
  if (w == window_) window_ = strip_ = ui::WindowHandle::kNone;
}

void CSessionWindowContainer::OnTabSelected(ui::WindowHandle, int index) {
  const HandlerScope scope(*this);
  const int previous = active_;
  // If Activate raises, the strip goes back to the tab that was active before.
  if (!RunEventHandler([&] { Activate(index); })) ui::Tabs().SelectTab(strip_, previous);
}

void CSessionWindowContainer::OnPaint(ui::WindowHandle w, ui::Canvas& canvas) {
  const ui::Size client = ui::Windows().ClientSize(w);
  const ui::Rect all{0, 0, client.width, client.height};
  // Only the edge is drawn over the fill; the strip and the active window cover the rest.
  canvas.Fill(all, kBackground);
  canvas.Edge(all, ui::kBlack, ui::kWhite);
}

}  // namespace tessaron
