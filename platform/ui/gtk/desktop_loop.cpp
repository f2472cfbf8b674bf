// The desktop toolkit's event loop: GLib's main loop with posted tasks and timers, the key
// filter ahead of every focused widget, close requests held back while a nested loop runs,
// and documents opened with xdg-open.
#include <gdk/gdkkeysyms.h>
#include <glib-unix.h>

#include <algorithm>

#include "desktop_toolkit.h"
#include "ui/launcher.h"

namespace ui::gtk {
namespace {

// The key of a key value without modifiers; kNone for keys the program does not name.
Key KeyOf(guint keyval) {
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return CharKey(static_cast<char>(keyval));
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return CharKey(static_cast<char>(keyval));
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return CharKey(static_cast<char>(keyval));
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) {
    return static_cast<Key>(static_cast<int>(Key::kF1) + static_cast<int>(keyval - GDK_KEY_F1));
  }
  switch (keyval) {
    case GDK_KEY_BackSpace:
      return Key::kBackspace;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
      return Key::kTab;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      return Key::kEnter;
    case GDK_KEY_Escape:
      return Key::kEscape;
    case GDK_KEY_space:
      return Key::kSpace;
    case GDK_KEY_Insert:
      return Key::kInsert;
    case GDK_KEY_Delete:
      return Key::kDelete;
    case GDK_KEY_Home:
      return Key::kHome;
    case GDK_KEY_End:
      return Key::kEnd;
    case GDK_KEY_Page_Up:
      return Key::kPageUp;
    case GDK_KEY_Page_Down:
      return Key::kPageDown;
    case GDK_KEY_Left:
      return Key::kLeft;
    case GDK_KEY_Up:
      return Key::kUp;
    case GDK_KEY_Right:
      return Key::kRight;
    case GDK_KEY_Down:
      return Key::kDown;
    default:
      return Key::kNone;
  }
}

}  // namespace

DesktopToolkit::Nested::Nested(DesktopToolkit& t) : t_(t) { ++t_.nesting_; }

DesktopToolkit::Nested::~Nested() {
  if (--t_.nesting_ == 0 && !t_.deferred_closes_.empty()) {
    t_.Post([&t = t_] { t.RunDeferredCloses(); });
  }
}

void DesktopToolkit::RunDeferredCloses() {
  if (nesting_ > 0) return;  // another loop began meanwhile; its end runs them
  const std::vector<WindowHandle> closes = std::move(deferred_closes_);
  deferred_closes_.clear();
  for (const WindowHandle w : closes) CloseRequested(w);
}

void DesktopToolkit::UserClose(WindowHandle w) { CloseRequested(w); }

void DesktopToolkit::CloseRequested(WindowHandle w) {
  Win* win = Find(w);
  if (!win) return;
  if (win->role == Role::kHtmlDialog) {
    // Closing a dialog answers it with FALSE.
    if (win->dialog_loop) g_main_loop_quit(win->dialog_loop);
    return;
  }
  if (nesting_ > 0) {
    // Destroying windows under a running dialog's or box's loop would pull them from under
    // it: the request waits until the loop has returned.
    if (std::find(deferred_closes_.begin(), deferred_closes_.end(), w) == deferred_closes_.end()) {
      deferred_closes_.push_back(w);
    }
    return;
  }
  DeliverClose(w);
  ArmIdle();
}

gboolean DesktopToolkit::OnDelete(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  t->CloseRequested(t->WindowOfWidget(widget));
  return TRUE;  // the program decides what a close does
}

gboolean DesktopToolkit::OnKeyEvent(GtkWidget* widget, GdkEventKey* event, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  // The key as the keyboard names it, whatever Shift makes of it.
  guint keyval = event->keyval;
  gdk_keymap_translate_keyboard_state(gdk_keymap_get_for_display(gtk_widget_get_display(widget)),
                                      event->hardware_keycode, static_cast<GdkModifierType>(0),
                                      event->group, &keyval, nullptr, nullptr, nullptr);
  KeyEvent key;
  key.key = KeyOf(keyval);
  if (key.key == Key::kNone) return FALSE;
  if (event->state & GDK_SHIFT_MASK) key.modifiers |= kShift;
  if (event->state & GDK_CONTROL_MASK) key.modifiers |= kCtrl;
  if (event->state & GDK_MOD1_MASK) key.modifiers |= kAlt;
  key.down = event->type == GDK_KEY_PRESS;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(widget));
  key.target = focus ? t->WindowOfWidget(focus) : t->WindowOfWidget(widget);
  // Consumed keys never reach the focused widget (the web view among them).
  return t->DeliverKeyEvent(key) ? TRUE : FALSE;
}

bool DesktopToolkit::DeliverKeyEvent(const KeyEvent& event) {
  ArmIdle();
  return DeliverKey(event);
}

int DesktopToolkit::Run() {
  quit_requested_ = false;
  exit_code_ = 0;
  g_main_loop_run(main_loop_);
  return exit_code_;
}

void DesktopToolkit::Quit(int exit_code) {
  exit_code_ = exit_code;
  quit_requested_ = true;
  g_main_loop_quit(main_loop_);
}

void DesktopToolkit::Post(std::function<void()> task) {
  auto* held = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  ArmIdle();
}

TimerId DesktopToolkit::StartTimer(int interval_ms, std::function<void()> tick) {
  const std::int32_t id = next_timer_++;
  struct Tick {
    DesktopToolkit* toolkit;
    std::function<void()> tick;
  };
  auto* held = new Tick{this, std::move(tick)};
  timers_[id] = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(std::max(interval_ms, 1)),
      [](gpointer data) -> gboolean {
        auto* t = static_cast<Tick*>(data);
        const auto tick = t->tick;  // the tick may stop its own timer
        t->toolkit->ArmIdle();
        tick();
        return G_SOURCE_CONTINUE;
      },
      held, [](gpointer data) { delete static_cast<Tick*>(data); });
  return static_cast<TimerId>(id);
}

void DesktopToolkit::StopTimer(TimerId timer) {
  const auto it = timers_.find(static_cast<std::int32_t>(timer));
  if (it == timers_.end()) return;
  g_source_remove(it->second);
  timers_.erase(it);
}

void DesktopToolkit::WatchInput(int fd, std::function<bool()> readable) {
  struct Watch {
    DesktopToolkit* toolkit;
    std::function<bool()> readable;
    guint source = 0;
  };
  auto* held = new Watch{this, std::move(readable)};
  held->source = g_unix_fd_add_full(
      G_PRIORITY_DEFAULT, fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
      [](gint, GIOCondition, gpointer data) -> gboolean {
        auto* w = static_cast<Watch*>(data);
        w->toolkit->ArmIdle();
        if (w->readable()) return G_SOURCE_CONTINUE;
        std::erase(w->toolkit->input_watches_, w->source);
        return G_SOURCE_REMOVE;
      },
      held, [](gpointer data) { delete static_cast<Watch*>(data); });
  input_watches_.push_back(held->source);
}

void DesktopToolkit::SetKeyFilter(std::function<bool(const KeyEvent&)> filter) {
  FilterKeys(std::move(filter));
}

void DesktopToolkit::SetIdleHandler(std::function<void()> idle) {
  idle_ = std::move(idle);
  ArmIdle();
}

void DesktopToolkit::ArmIdle() {
  // Once after the events now waiting; armed again by the next event the toolkit delivers.
  if (!idle_ || idle_source_) return;
  idle_source_ = g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        auto* t = static_cast<DesktopToolkit*>(data);
        t->idle_source_ = 0;
        if (t->idle_) {
          const auto idle = t->idle_;
          idle();
        }
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void DesktopToolkit::ProcessPending() {
  // Long work pumps events here: a close request now would destroy windows under it.
  const Nested nested(*this);
  GMainContext* context = g_main_context_default();
  // Only what waits now, so that a steady source of events cannot hold the work up.
  for (int n = 0; n < 1000 && g_main_context_pending(context); ++n) {
    g_main_context_iteration(context, FALSE);
  }
}

bool DesktopToolkit::OpenDocument(const std::string& path) { return OpenWithXdgOpen(path); }

}  // namespace ui::gtk
