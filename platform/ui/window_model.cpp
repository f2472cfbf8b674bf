// The window model's windows: the handle table, the destroy order, activity, the wait cursor
// and what the user does to a window.
#include "ui/window_model.h"

#include <utility>

namespace ui {

WindowModel::~WindowModel() = default;

// A node in this window's items, keyed by the item's int32 value. Null when it is absent.
const WindowModel::Node* WindowModel::Record::NodeOf(TreeItem item) const {
  const auto it = items.find(static_cast<std::int32_t>(item));
  return it == items.end() ? nullptr : &it->second;
}

// Records are owned through unique_ptr in the table keyed by handle, so a Record* stays valid
// until that window is destroyed.
WindowModel::Record* WindowModel::Find(WindowHandle w) {
  const auto it = windows_.find(static_cast<std::int32_t>(w));
  return it == windows_.end() ? nullptr : it->second.get();
}

const WindowModel::Record* WindowModel::Find(WindowHandle w) const {
  const auto it = windows_.find(static_cast<std::int32_t>(w));
  return it == windows_.end() ? nullptr : it->second.get();
}

// Null both for an unknown handle and for a window of another role.
WindowModel::Record* WindowModel::Find(WindowHandle w, Role role) {
  Record* win = Find(w);
  return win && win->role == role ? win : nullptr;
}

const WindowModel::Record* WindowModel::Find(WindowHandle w, Role role) const {
  const Record* win = Find(w);
  return win && win->role == role ? win : nullptr;
}

// A snapshot, so a caller can destroy windows while going through it.
std::vector<WindowHandle> WindowModel::Handles() const {
  std::vector<WindowHandle> all;
  all.reserve(windows_.size());
  for (const auto& [handle, win] : windows_) all.push_back(static_cast<WindowHandle>(handle));
  return all;
}

// A child needs an existing parent. A top-level window whose given parent exists becomes owned by
// it instead. MayCreate can refuse any window. Handles come from a counter that only grows, so a
// destroyed window's handle is never given out again. A visible window that is not a child becomes
// the active one.
WindowModel::Record* WindowModel::Add(const WindowSpec& desc, WindowListener* listener, Role role) {
  Record* parent = desc.kind == WindowKind::kChild ? Find(desc.parent) : nullptr;
  if (desc.kind == WindowKind::kChild && !parent) return nullptr;
  if (!MayCreate(desc, role)) return nullptr;
  std::unique_ptr<Record> win = NewWindow();
  win->kind = desc.kind;
  win->role = role;
  win->text = desc.text;
  win->rect = desc.rect;
  // The client size starts as the whole rectangle's size.
  win->client = {desc.rect.width, desc.rect.height};
  win->show = desc.visible ? ShowState::kNormal : ShowState::kHidden;
  win->listener = listener;
  if (parent) {
    win->parent = desc.parent;
  } else if (desc.kind == WindowKind::kTopLevel && Find(desc.parent)) {
    win->owner = desc.parent;
  }
  const auto handle = static_cast<WindowHandle>(next_handle_++);
  win->self = handle;
  if (parent) parent->children.push_back(handle);
  Record* made = win.get();
  windows_.emplace(static_cast<std::int32_t>(handle), std::move(win));
  if (desc.kind != WindowKind::kChild && desc.visible) active_ = handle;
  return made;
}

WindowHandle WindowModel::CreateWindow(const WindowSpec& desc, WindowListener* listener) {
  Record* win = Add(desc, listener, Role::kPlain);
  if (!win) return WindowHandle::kNone;
  // The record is already in the table when the backend is asked to make the window.
  DoCreateWindow(*win);
  return win->self;
}

void WindowModel::DestroyWindow(WindowHandle w) {
  if (!Find(w)) return;
  // The window, its children and the windows it owns, deepest first.
  std::vector<WindowHandle> order;
  // A depth-first walk that records each window before its children and owned windows. If w has
  // child c and owns t, the order is [w, t, c], and it is destroyed as c, t, w.
  std::vector<WindowHandle> pending{w};
  while (!pending.empty()) {
    const WindowHandle h = pending.back();
    pending.pop_back();
    order.push_back(h);
    const Record* win = Find(h);
    pending.insert(pending.end(), win->children.begin(), win->children.end());
    // Owned windows are not linked from their owner, so the whole table is scanned for them.
    for (const auto& [handle, other] : windows_) {
      if (other->owner == h) pending.push_back(static_cast<WindowHandle>(handle));
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto found = windows_.find(static_cast<std::int32_t>(*it));
    if (found == windows_.end()) continue;  // a listener destroyed it already
    // Out of the table before anything is told or released, so that what runs then (a
    // listener, a page object's destructor) sees the window gone.
    std::unique_ptr<Record> gone = std::move(found->second);
    windows_.erase(found);
    if (Record* parent = Find(gone->parent)) std::erase(parent->children, *it);
    if (active_ == *it) active_ = gone->owner;  // activity goes back to the owner, if any
    if (gone->listener && !tearing_down_) gone->listener->OnDestroyed(*it);
    // The second argument is true only for the window the caller asked to destroy.
    DoDestroy(*gone, *it == w);
  }
}

void WindowModel::DestroyAll() {
  // The listeners are not told: the objects behind them may be gone by now.
  tearing_down_ = true;
  while (!windows_.empty()) DestroyWindow(static_cast<WindowHandle>(windows_.begin()->first));
}

bool WindowModel::IsWindow(WindowHandle w) const { return Find(w) != nullptr; }

WindowHandle WindowModel::ParentOf(WindowHandle w) const {
  const Record* win = Find(w);
  return win ? win->parent : WindowHandle::kNone;
}

WindowHandle WindowModel::OwnerOf(WindowHandle w) const {
  const Record* win = Find(w);
  return win ? win->owner : WindowHandle::kNone;
}

void WindowModel::SetText(WindowHandle w, std::string_view text) {
  Record* win = Find(w);
  if (!win) return;
  win->text = text;
  DoSetText(*win);
}

std::string WindowModel::Text(WindowHandle w) const {
  const Record* win = Find(w);
  return win ? win->text : std::string();
}

void WindowModel::Move(WindowHandle w, const Rect& rect) {
  Record* win = Find(w);
  if (!win) return;
  const Size size{rect.width, rect.height};
  // Compared with the client size, not the old rectangle. A move that keeps the size reaches the
  // backend but not the listener.
  const bool resized = win->client != size;
  win->rect = rect;
  DoMove(*win, resized);
  if (!resized) return;
  win->client = size;
  win->sized = true;
  if (win->listener) win->listener->OnSized(w, size);
}

Rect WindowModel::Bounds(WindowHandle w) const {
  const Record* win = Find(w);
  return win ? win->rect : Rect{};
}

Size WindowModel::ClientSize(WindowHandle w) const {
  const Record* win = Find(w);
  return win ? win->client : Size{};
}

void WindowModel::Show(WindowHandle w, ShowState state) {
  Record* win = Find(w);
  if (!win) return;
  win->show = state;
  DoShow(*win);
  // A frame or top-level window shown for the first time lays itself out at its size: its
  // listener hears it, even when a size came while it was being made or hidden.
  if (win = Find(w);
      win && !win->shown && win->kind != WindowKind::kChild && state != ShowState::kHidden) {
    win->shown = win->sized = true;
    if (win->listener) win->listener->OnSized(w, win->client);
  }
}

bool WindowModel::IsVisible(WindowHandle w) const {
  const Record* win = Find(w);
  return win && win->show != ShowState::kHidden;
}

void WindowModel::Activate(WindowHandle w) {
  // Climbs through parents to the first window that is not a child, so activating a control
  // activates its frame or top-level window.
  for (Record* win = Find(w); win; win = Find(win->parent)) {
    if (win->kind != WindowKind::kChild) {
      active_ = win->self;
      DoActivate(*win);
      return;
    }
  }
}

// active_ can still name a destroyed window, such as an owner that is gone. Such a window reads as
// none.
WindowHandle WindowModel::Active() const { return Find(active_) ? active_ : WindowHandle::kNone; }

void WindowModel::PushWaitCursor() {
  // Nested pushes count, and only the first one reaches the backend.
  if (wait_depth_++ == 0) DoWaitCursor(true);
}

void WindowModel::PopWaitCursor() {
  // A pop with nothing pushed is ignored. Only the pop that brings the count back to zero turns
  // the cursor off.
  if (wait_depth_ == 0 || --wait_depth_ > 0) return;
  DoWaitCursor(false);
}

// ---- What the user did ----

void WindowModel::DeliverClose(WindowHandle w) {
  const Record* win = Find(w);
  if (!win) return;
  // A progress window closes at once. Any other window only asks its listener, which decides.
  if (win->role == Role::kProgress) {
    DestroyWindow(w);
  } else if (win->listener) {
    win->listener->OnCloseRequest(w);
  }
}

void WindowModel::DeliverSize(WindowHandle w, Size size) {
  Record* win = Find(w);
  // A repeat of the current size is dropped once the window has been sized. The first report
  // always passes, even when it matches the initial client size.
  if (!win || (win->sized && win->client == size)) return;
  win->client = size;
  win->sized = true;
  if (win->listener) win->listener->OnSized(w, size);
}

bool WindowModel::DeliverMouse(WindowHandle w, const MouseEvent& event) {
  const Record* win = Find(w);
  // Tells the caller whether a listener took the event.
  if (!win || !win->listener) return false;
  win->listener->OnMouseButton(w, event);
  return true;
}

bool WindowModel::DeliverKey(const KeyEvent& event) {
  if (key_filter_) {
    const auto filter = key_filter_;  // the filter may replace itself
    // A filter that returns true consumes the key, and the window never sees it.
    if (filter(event)) return true;
  }
  Record* win = Find(event.target);
  if (!win) return false;
  DoKeyReached(*win, event);
  if (win->listener) win->listener->OnKey(event.target, event);
  // A key that reached the window still counts as not consumed.
  return false;
}

}  // namespace ui
