// The headless toolkit: windows, the event loop and what the user does.
#include "ui_headless/headless.h"

#include <algorithm>
#include <cstdio>

#include "headless_window.h"

namespace ui {

Headless::Headless() = default;

Headless::~Headless() {
  // Let go of the pages' objects while the toolkit still answers their destructors' calls.
  DestroyAll();
}

// An empty function, as a test passes to undo it, lets every creation through again.
void Headless::FailCreation(std::function<bool(const CreationRequest&)> fail) {
  fail_creation_ = std::move(fail);
}

void Headless::SetPageKeyHandler(std::function<bool(WindowHandle, const KeyEvent&)> handler) {
  page_keys_ = std::move(handler);
}

void Headless::SetUnansweredHandler(std::function<void(const std::string&)> handler) {
  unanswered_ = std::move(handler);
}

// With no handler set, the description goes to stderr and the caller falls back on its own default
// answer.
void Headless::Unanswered(const std::string& description) {
  if (unanswered_) {
    const auto handler = unanswered_;  // the handler may replace itself
    handler(description);
  } else {
    std::fprintf(stderr, "headless: unanswered: %s\n", description.c_str());
  }
}

// The downcast relies on records coming from NewWindow below, which makes a Window.
Headless::Window* Headless::Find(WindowHandle w) {
  return static_cast<Window*>(WindowModel::Find(w));
}

const Headless::Window* Headless::Find(WindowHandle w) const {
  return static_cast<const Window*>(WindowModel::Find(w));
}

// These overloads also give null when the window has another role, which the control files use to
// ignore handles of the wrong kind.
Headless::Window* Headless::Find(WindowHandle w, Role role) {
  return static_cast<Window*>(WindowModel::Find(w, role));
}

const Headless::Window* Headless::Find(WindowHandle w, Role role) const {
  return static_cast<const Window*>(WindowModel::Find(w, role));
}

// ---- The window model ----

std::unique_ptr<WindowModel::Record> Headless::NewWindow() { return std::make_unique<Window>(); }

// Only plain windows, tab strips and tree views can be refused; other roles, and every request
// while no predicate is set, are allowed. A true answer from the predicate means the creation
// fails.
bool Headless::MayCreate(const WindowSpec& desc, Role role) {
  if (!fail_creation_ ||
      (role != Role::kPlain && role != Role::kTabStrip && role != Role::kTreeView)) {
    return true;
  }
  const Control control = role == Role::kTabStrip   ? Control::kTabStrip
                          : role == Role::kTreeView ? Control::kTreeView
                                                    : Control::kWindow;
  const auto fail = fail_creation_;  // the test's function may replace itself
  return !fail({control, desc});
}

// Maximizing a non-child window makes it cover kScreen from the origin; other cases keep their
// geometry.
void Headless::DoShow(Record& win) {
  if (win.show == ShowState::kMaximized && win.kind != WindowKind::kChild) {
    Move(win.self, {0, 0, kScreen.width, kScreen.height});
  }
}

// Only showings are counted, for wait_cursor_shows.
void Headless::DoWaitCursor(bool shown) {
  if (shown) ++wait_shows_;
}

void Headless::DoKeyReached(Record& win, const KeyEvent& event) {
  static_cast<Window&>(win).keys.push_back(event);
}

void Headless::SetFocus(WindowHandle w) {
  if (Find(w)) focus_ = w;
}

// Checked on each read, so a destroyed focused window reads as kNone without focus_ being cleared.
WindowHandle Headless::Focus() const { return Find(focus_) ? focus_ : WindowHandle::kNone; }

// ---- What the user would see ----

std::vector<WindowHandle> Headless::AllWindows() const { return Handles(); }

std::vector<WindowHandle> Headless::ChildrenOf(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->children : std::vector<WindowHandle>{};
}

WindowKind Headless::KindOf(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->kind : WindowKind::kChild;
}

ShowState Headless::ShowStateOf(WindowHandle w) const {
  const Window* win = Find(w);
  return win ? win->show : ShowState::kHidden;
}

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

void Headless::UserClose(WindowHandle w) {
  Queue([this, w] { DeliverClose(w); });
}

// The position is read at delivery, so a move queued earlier is kept; the client size becomes the
// whole rectangle's size.
void Headless::UserResize(WindowHandle w, Size client) {
  Queue([this, w, client] {
    if (const Window* win = Find(w))
      Move(w, {win->rect.x, win->rect.y, client.width, client.height});
  });
}

void Headless::UserMouse(WindowHandle w, const MouseEvent& event) {
  Queue([this, w, event] { DeliverMouse(w, event); });
}

// Down and up are two events, so a key filter sees both and may swallow one alone.
void Headless::UserKey(WindowHandle target, Key key, std::uint32_t modifiers) {
  UserKeyEvent({key, modifiers, true, target});
  UserKeyEvent({key, modifiers, false, target});
}

void Headless::UserKeyEvent(const KeyEvent& event) {
  Queue([this, event] { DeliverKey(event); });
}

// Drains the queue, then runs each timer due by the target in due order, draining again before
// each tick. Timers of 30 and 50 with ms 100 tick at 30, 50, 60 and 90; the tick due at 120 is
// left and the clock ends at 100.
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
    // Set before the tick so a timer started inside it counts from this moment.
    now_ms_ = next->second.due_ms;
    // At least 1, so a zero interval cannot tick forever at one instant.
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
  // The event leaves the queue before it runs, so what it queues goes behind the rest.
  std::function<void()> event = std::move(queue_.front());
  queue_.pop_front();
  event();
}

// ---- EventLoop ----

int Headless::Run() {
  // Reset on each call, so a Quit from an earlier run does not end this one.
  quit_ = false;
  exit_code_ = 0;
  while (!quit_) {
    // The idle handler runs only on an empty queue; if it queues nothing the loop ends with exit
    // code 0.
    if (queue_.empty() && idle_) {
      const auto idle = idle_;
      idle();
    }
    if (queue_.empty()) break;
    // Quit is checked after each event, so events behind the quitting one stay for later.
    DeliverOne();
  }
  return exit_code_;
}

void Headless::Quit(int exit_code) {
  quit_ = true;
  exit_code_ = exit_code;
}

void Headless::Post(std::function<void()> task) { Queue(std::move(task)); }

TimerId Headless::StartTimer(int interval_ms, std::function<void()> tick) {
  const std::int32_t id = next_timer_++;
  timers_[id] = Timer{interval_ms, now_ms_ + std::max(interval_ms, 1), std::move(tick)};
  return static_cast<TimerId>(id);
}

void Headless::StopTimer(TimerId timer) { timers_.erase(static_cast<std::int32_t>(timer)); }

void Headless::SetKeyFilter(std::function<bool(const KeyEvent&)> filter) {
  FilterKeys(std::move(filter));
}

void Headless::SetIdleHandler(std::function<void()> idle) { idle_ = std::move(idle); }

// The empty check in the loop stops early if a delivered event drained the queue itself.
void Headless::ProcessPending() {
  // Only what waits now: events queued meanwhile wait for the next round.
  for (std::size_t n = queue_.size(); n > 0 && !queue_.empty(); --n) DeliverOne();
}

}  // namespace ui
