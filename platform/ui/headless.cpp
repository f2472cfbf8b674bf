// The headless toolkit: windows, the event loop and what the user does.
#include "ui/headless.h"

#include <algorithm>
#include <cstdio>

#include "headless_window.h"

namespace ui {

Headless::Headless() = default;

// Each round destroys the first window the table yields, along with its children and the windows
// it owns, so the loop ends once the table is empty.
Headless::~Headless() {
  // Let go of the pages' objects while the toolkit still answers their destructors' calls;
  // the listeners are not told, since the objects behind them may be gone by now.
  tearing_down_ = true;
  while (!windows_.empty()) DestroyWindow(static_cast<WindowHandle>(windows_.begin()->first));
}

// Add consults this function only for plain, tab strip and tree view windows; when it returns
// true, that creation yields WindowHandle::kNone.
void Headless::FailCreation(std::function<bool(const CreationRequest&)> fail) {
  fail_creation_ = std::move(fail);
}

void Headless::SetPageKeyHandler(std::function<bool(WindowHandle, const KeyEvent&)> handler) {
  page_keys_ = std::move(handler);
}

void Headless::SetUnansweredHandler(std::function<void(const std::string&)> handler) {
  unanswered_ = std::move(handler);
}

void Headless::Unanswered(const std::string& description) {
  if (unanswered_) {
    const auto handler = unanswered_;  // the handler may replace itself
    handler(description);
  } else {
    // With no handler set, the description is written to stderr so that it is still seen.
    std::fprintf(stderr, "headless: unanswered: %s\n", description.c_str());
  }
}

// Returns null for a handle never made or already destroyed; every other method goes through this
// lookup, so stale handles do nothing.
Headless::Window* Headless::Find(WindowHandle w) {
  const auto it = windows_.find(static_cast<std::int32_t>(w));
  return it == windows_.end() ? nullptr : it->second.get();
}

const Headless::Window* Headless::Find(WindowHandle w) const {
  const auto it = windows_.find(static_cast<std::int32_t>(w));
  return it == windows_.end() ? nullptr : it->second.get();
}

// Also null when the window exists but has a different role.
Headless::Window* Headless::Find(WindowHandle w, Role role) {
  Window* win = Find(w);
  return win && win->role == role ? win : nullptr;
}

const Headless::Window* Headless::Find(WindowHandle w, Role role) const {
  const Window* win = Find(w);
  return win && win->role == role ? win : nullptr;
}

// ---- WindowSystem ----

WindowHandle Headless::Add(const WindowSpec& desc, WindowListener* listener, Role role) {
  Window* parent = desc.kind == WindowKind::kChild ? Find(desc.parent) : nullptr;
  // A child whose parent is unknown fails before the test's failure function is asked.
  if (desc.kind == WindowKind::kChild && !parent) return WindowHandle::kNone;
  if (fail_creation_ &&
      (role == Role::kPlain || role == Role::kTabStrip || role == Role::kTreeView)) {
    const Control control = role == Role::kTabStrip   ? Control::kTabStrip
                            : role == Role::kTreeView ? Control::kTreeView
                                                      : Control::kWindow;
    const auto fail = fail_creation_;  // the test's function may replace itself
    if (fail({control, desc})) return WindowHandle::kNone;
  }
  auto win = std::make_unique<Window>();
  win->kind = desc.kind;
  win->role = role;
  win->text = desc.text;
  win->rect = desc.rect;
  win->show = desc.visible ? ShowState::kNormal : ShowState::kHidden;
  win->listener = listener;
  // A child records its parent; a top-level window whose desc.parent names an existing window
  // records it as its owner instead. Any other window gets neither.
  if (parent) {
    win->parent = desc.parent;
  } else if (desc.kind == WindowKind::kTopLevel && Find(desc.parent)) {
    win->owner = desc.parent;
  }
  // Handles come from a counter that only grows here.
  const auto handle = static_cast<WindowHandle>(next_handle_++);
  if (parent) parent->children.push_back(handle);
  windows_.emplace(static_cast<std::int32_t>(handle), std::move(win));
  // Only a visible window that is not a child becomes active; hidden windows and children leave
  // the active window unchanged.
  if (desc.kind != WindowKind::kChild && desc.visible) active_ = handle;
  return handle;
}

WindowHandle Headless::CreateWindow(const WindowSpec& desc, WindowListener* listener) {
  return Add(desc, listener, Role::kPlain);
}

void Headless::DestroyWindow(WindowHandle w) {
  if (!Find(w)) return;
  // The window, its children and the windows it owns, deepest first.
  std::vector<WindowHandle> order;
  // This is a stack walk. For example, w with child c and owned window o gives order w, o, c, and
  // the reversed loop destroys c, o, then w, so each window goes before the one that brought it
  // in.
  std::vector<WindowHandle> pending{w};
  while (!pending.empty()) {
    const WindowHandle h = pending.back();
    pending.pop_back();
    order.push_back(h);
    const Window* win = Find(h);
    pending.insert(pending.end(), win->children.begin(), win->children.end());
    // Owned windows are not listed on their owner, so each visited window scans the whole table
    // for windows whose owner field names it.
    for (const auto& [handle, other] : windows_) {
      if (other->owner == h) pending.push_back(static_cast<WindowHandle>(handle));
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto found = windows_.find(static_cast<std::int32_t>(*it));
    if (found == windows_.end()) continue;  // a listener destroyed it already
    // Out of the table before anything is told or released, so that what runs then (a
    // listener, a page object's destructor) sees the window gone.
    std::unique_ptr<Window> gone = std::move(found->second);
    windows_.erase(found);
    // This drops the handle from the parent's list, so ChildrenOf no longer reports it.
    if (Window* parent = Find(gone->parent)) std::erase(parent->children, *it);
    if (focus_ == *it) focus_ = WindowHandle::kNone;
    if (active_ == *it) active_ = gone->owner;  // activity goes back to the owner, if any
    // The listener is told only after removal, so a call it makes back sees the window gone.
    if (gone->listener && !tearing_down_) gone->listener->OnDestroyed(*it);
  }
}

bool Headless::IsWindow(WindowHandle w) const { return Find(w) != nullptr; }

WindowHandle Headless::ParentOf(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->parent : WindowHandle::kNone;
}

WindowHandle Headless::OwnerOf(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->owner : WindowHandle::kNone;
}

void Headless::SetText(WindowHandle w, std::string_view text) {
  if (Window* win = Find(w)) win->text = text;
}

std::string Headless::Text(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->text : std::string();
}

void Headless::Move(WindowHandle w, const Rect& rect) {
  Window* win = Find(w);
  if (!win) return;
  // A pure move tells the listener nothing; OnSized comes only when the width or height changes.
  const bool resized = win->rect.width != rect.width || win->rect.height != rect.height;
  win->rect = rect;
  if (resized && win->listener) win->listener->OnSized(w, {rect.width, rect.height});
}

Rect Headless::Bounds(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->rect : Rect{};
}

// The client size is the whole rect size, since no frame is subtracted.
Size Headless::ClientSize(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? Size{win->rect.width, win->rect.height} : Size{};
}

void Headless::Show(WindowHandle w, ShowState state) {
  Window* win = Find(w);
  if (!win) return;
  win->show = state;
  // Maximizing a non-child fills kScreen through Move, so the listener hears OnSized if the size
  // changed. A maximized child keeps its rect.
  if (state == ShowState::kMaximized && win->kind != WindowKind::kChild) {
    Move(w, {0, 0, kScreen.width, kScreen.height});
  }
}

bool Headless::IsVisible(WindowHandle w) const {
  const Window* win = Find(w);
  return win && win->show != ShowState::kHidden;
}

// Unknown handles leave the focus unchanged, and Focus reports kNone once the focused window is
// gone.
void Headless::SetFocus(WindowHandle w) {
  if (Find(w)) focus_ = w;
}

WindowHandle Headless::Focus() const { return Find(focus_) ? focus_ : WindowHandle::kNone; }

// The walk climbs from a child through its parents to the first non-child and activates that
// window. Owners are not followed, and an unknown handle changes nothing.
void Headless::Activate(WindowHandle w) {
  while (const Window* win = Find(w)) {
    if (win->kind != WindowKind::kChild) {
      active_ = w;
      return;
    }
    w = win->parent;
  }
}

WindowHandle Headless::Active() const { return Find(active_) ? active_ : WindowHandle::kNone; }

// wait_shows_ counts each time the depth rises from zero. For example, push, push, pop, pop, push
// gives 2. A pop at depth zero is ignored.
void Headless::PushWaitCursor() {
  if (wait_depth_++ == 0) ++wait_shows_;
}

void Headless::PopWaitCursor() {
  if (wait_depth_ > 0) --wait_depth_;
}

// ---- What the user would see ----

std::vector<WindowHandle> Headless::AllWindows() const {
  std::vector<WindowHandle> all;
  // The order is whatever order windows_ iterates in.
  for (const auto& [handle, win] : windows_) all.push_back(static_cast<WindowHandle>(handle));
  return all;
}

std::vector<WindowHandle> Headless::ChildrenOf(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->children : std::vector<WindowHandle>{};
}

WindowKind Headless::KindOf(WindowHandle w) const {
  const Window* win = Find(w);
  // An unknown handle reports kChild.
  return win ? win->kind : WindowKind::kChild;
}

ShowState Headless::ShowStateOf(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->show : ShowState::kHidden;
}

// These are the keys DeliverKey recorded, including any the listener then ignored; keys swallowed
// by the key filter are absent.
std::vector<KeyEvent> Headless::KeysDelivered(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->keys : std::vector<KeyEvent>{};
}

std::vector<std::string> Headless::ImagesOf(WindowHandle control) const {
  const Window* win = Find(control);
  return win ? win->images : std::vector<std::string>{};
}

// ---- Acting as the user ----

void Headless::Queue(std::function<void()> event) { queue_.push_back(std::move(event)); }

// User actions only run when the queue is delivered, by Run, DeliverAll, ProcessPending or
// AdvanceTime. The window is looked up again at that time because it may be gone.
void Headless::UserClose(WindowHandle w) {
  Queue([this, w] {
    const Window* win = Find(w);
    if (!win) return;
    // Progress windows close at once; any other window only asks its listener, which decides.
    if (win->role == Role::kProgress) {
      DestroyWindow(w);
    } else if (win->listener) {
      win->listener->OnCloseRequest(w);
    }
  });
}

// The position is kept and only the size changes, so the listener hears OnSized if the size
// differs.
void Headless::UserResize(WindowHandle w, Size client) {
  Queue([this, w, client] {
    if (const Window* win = Find(w))
      Move(w, {win->rect.x, win->rect.y, client.width, client.height});
  });
}

void Headless::UserMouse(WindowHandle w, const MouseEvent& event) {
  Queue([this, w, event] {
    if (const Window* win = Find(w); win && win->listener) win->listener->OnMouseButton(w, event);
  });
}

// This queues a press and then a release, as two separate events.
void Headless::UserKey(WindowHandle target, Key key, std::uint32_t modifiers) {
  UserKeyEvent({key, modifiers, true, target});
  UserKeyEvent({key, modifiers, false, target});
}

void Headless::UserKeyEvent(const KeyEvent& event) {
  Queue([this, event] { DeliverKey(event); });
}

// The filter sees the key first; if it returns true, the window neither records nor hears it.
void Headless::DeliverKey(const KeyEvent& event) {
  if (key_filter_) {
    const auto filter = key_filter_;  // the filter may replace itself
    if (filter(event)) return;
  }
  Window* win = Find(event.target);
  if (!win) return;
  win->keys.push_back(event);
  if (win->listener) win->listener->OnKey(event.target, event);
}

// This fires timers falling within the span in order of due time, draining the queue before each
// one. For example, a 10 ms timer started at 0 with AdvanceTime(25) ticks at 10 and 20, and the
// clock then ends at 25. A negative ms counts as zero.
void Headless::AdvanceTime(int ms) {
  const long long until = now_ms_ + std::max(ms, 0);
  for (;;) {
    DeliverAll();
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due_ms <= until &&
          (next == timers_.end() || it->second.due_ms < next->second.due_ms)) {
        next = it;
      }
    }
    if (next == timers_.end()) break;
    now_ms_ = next->second.due_ms;
    // The timer is rescheduled before its tick, at least 1 ms later, so a zero interval cannot
    // tick forever at the same moment.
    next->second.due_ms += std::max(next->second.interval_ms, 1);
    const auto tick = next->second.tick;  // the tick may stop its own timer
    tick();
  }
  now_ms_ = until;
}

void Headless::DeliverAll() {
  while (!queue_.empty()) DeliverOne();
}

void Headless::DeliverOne() {
  // The event is taken off the queue before it runs, so it may queue more events or clear the
  // queue.
  std::function<void()> event = std::move(queue_.front());
  queue_.pop_front();
  event();
}

// ---- EventLoop ----

int Headless::Run() {
  // The quit flag and exit code are reset, so a Quit from an earlier run does not end this one.
  quit_ = false;
  exit_code_ = 0;
  while (!quit_) {
    // The idle handler runs only when nothing waits. If it queues nothing, the loop ends with the
    // current exit code even though Quit was never called.
    if (queue_.empty() && idle_) {
      const auto idle = idle_;
      idle();
    }
    if (queue_.empty()) break;
    DeliverOne();
  }
  return exit_code_;
}

void Headless::Quit(int exit_code) {
  // Quit takes effect only after the current event; queued events stay queued for a later run.
  quit_ = true;
  exit_code_ = exit_code;
}

void Headless::Post(std::function<void()> task) { Queue(std::move(task)); }

TimerId Headless::StartTimer(int interval_ms, std::function<void()> tick) {
  const std::int32_t id = next_timer_++;
  // The first tick is due one interval after the current time, with at least 1 ms.
  timers_[id] = Timer{interval_ms, now_ms_ + std::max(interval_ms, 1), std::move(tick)};
  return static_cast<TimerId>(id);
}

// Erasing an unknown or already stopped id does nothing.
void Headless::StopTimer(TimerId timer) { timers_.erase(static_cast<std::int32_t>(timer)); }

void Headless::SetKeyFilter(std::function<bool(const KeyEvent&)> filter) {
  key_filter_ = std::move(filter);
}

void Headless::SetIdleHandler(std::function<void()> idle) { idle_ = std::move(idle); }

void Headless::ProcessPending() {
  // Only what waits now: events queued meanwhile wait for the next round.
  for (std::size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) DeliverOne();
}

}  // namespace ui
