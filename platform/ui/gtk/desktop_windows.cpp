// The desktop toolkit's windows: a frame or top-level window is a GtkWindow holding a
// GtkLayout as its client area; a child window is a GtkLayout placed in its parent's at its
// rectangle. GtkLayout asks for no size of its own, so children never stretch their parent.
#include <clocale>
#include <cstdio>

#include "desktop_toolkit.h"

namespace ui::gtk {
namespace {

// Each tagged widget stores its window's handle under this key as a pointer-sized integer;
// WindowOfWidget reads it back.
constexpr char kWindowKey[] = "tessaron-window";
// Used for a top-level window's width or height when its rectangle gives zero or less.
constexpr Size kDefaultTopLevel{800, 600};

void Tag(GtkWidget* widget, WindowHandle w) {
  g_object_set_data(G_OBJECT(widget), kWindowKey, GINT_TO_POINTER(static_cast<int>(w)));
}

}  // namespace

// gtk_init_check returns false when no display opens rather than exiting, and the numeric locale
// is reset either way.
bool OpenDisplay() {
  const bool opened = gtk_init_check(nullptr, nullptr);
  // GTK has set every category of the locale from the environment; numbers that the program
  // or a library formats with printf or reads with strtod must keep '.'.
  std::setlocale(LC_NUMERIC, "C");
  return opened;
}

std::unique_ptr<Desktop> MakeDesktop(DesktopOptions options) {
  return std::make_unique<DesktopToolkit>(std::move(options));
}

DesktopToolkit::DesktopToolkit(DesktopOptions options) : options_(std::move(options)) {
  // The web setup is made before any window, since pages need it; the destructor releases it last.
  web_ = std::make_unique<WebSetup>(options_);
  main_loop_ = g_main_loop_new(nullptr, FALSE);
  // The cursor can be null when the theme lacks it; the destructor and DoWaitCursor cope with
  // that.
  wait_cursor_ = gdk_cursor_new_from_name(gdk_display_get_default(), "wait");
}

DesktopToolkit::~DesktopToolkit() {
  // Windows, with their pages and widgets, go first; then every timer, idle, size and input source
  // is removed, so none can fire into a destroyed toolkit.
  DestroyAll();
  for (const auto& [id, source] : timers_) g_source_remove(source);
  if (idle_source_) g_source_remove(idle_source_);
  if (size_source_) g_source_remove(size_source_);
  for (const guint watch : input_watches_) g_source_remove(watch);
  if (wait_cursor_) g_object_unref(wait_cursor_);
  g_main_loop_unref(main_loop_);
  web_.reset();
}

// Every record comes from NewWindow, which makes a Win, so these downcasts hold for any record
// Find returns.
DesktopToolkit::Win* DesktopToolkit::Find(WindowHandle w) {
  return static_cast<Win*>(WindowModel::Find(w));
}

const DesktopToolkit::Win* DesktopToolkit::Find(WindowHandle w) const {
  return static_cast<const Win*>(WindowModel::Find(w));
}

DesktopToolkit::Win* DesktopToolkit::Find(WindowHandle w, Role role) {
  return static_cast<Win*>(WindowModel::Find(w, role));
}

const DesktopToolkit::Win* DesktopToolkit::Find(WindowHandle w, Role role) const {
  return static_cast<const Win*>(WindowModel::Find(w, role));
}

std::unique_ptr<WindowModel::Record> DesktopToolkit::NewWindow() { return std::make_unique<Win>(); }

// Top-level kinds are always allowed. A child needs an existing parent with a client area; a
// progress window has none, so it can hold no children.
bool DesktopToolkit::MayCreate(const WindowSpec& desc, Role) {
  const Win* parent = desc.kind == WindowKind::kChild ? Find(desc.parent) : nullptr;
  return desc.kind != WindowKind::kChild || (parent && parent->client_area);
}

// Climbs from the widget through its ancestors to the nearest one tagged with a window that still
// exists. For example, a web view inside a child's layout yields that child.
WindowHandle DesktopToolkit::WindowOfWidget(GtkWidget* widget) const {
  for (; widget; widget = gtk_widget_get_parent(widget)) {
    const auto h =
        static_cast<WindowHandle>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kWindowKey)));
    if (h != WindowHandle::kNone && Find(h)) return h;
  }
  return WindowHandle::kNone;
}

// Follows parent links until a window with a GtkWindow is found; null when the chain has none.
GtkWindow* DesktopToolkit::OwnerGtkWindow(WindowHandle owner) {
  // The top-level window that holds `owner`.
  for (Win* win = Find(owner); win; win = Find(win->parent)) {
    if (win->top) return GTK_WINDOW(win->top);
  }
  return nullptr;
}

void DesktopToolkit::MakeTopLevel(Win& win) {
  win.top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  Tag(win.top, win.self);
  gtk_window_set_title(GTK_WINDOW(win.top), win.text.c_str());
  const int width = win.rect.width > 0 ? win.rect.width : kDefaultTopLevel.width;
  const int height = win.rect.height > 0 ? win.rect.height : kDefaultTopLevel.height;
  gtk_window_set_default_size(GTK_WINDOW(win.top), width, height);
  // The client size is set now, so the model has a size before GTK allocates one.
  win.client = {width, height};
  // A (0, 0) position leaves the placement to GTK and the window manager.
  if (win.rect.x != 0 || win.rect.y != 0)
    gtk_window_move(GTK_WINDOW(win.top), win.rect.x, win.rect.y);
  if (GtkWindow* owner = OwnerGtkWindow(win.owner)) {
    gtk_window_set_transient_for(GTK_WINDOW(win.top), owner);
  }
  g_signal_connect(win.top, "delete-event", G_CALLBACK(&DesktopToolkit::OnDelete), this);
  g_signal_connect(win.top, "key-press-event", G_CALLBACK(&DesktopToolkit::OnKeyEvent), this);
  g_signal_connect(win.top, "key-release-event", G_CALLBACK(&DesktopToolkit::OnKeyEvent), this);
  g_signal_connect(win.top, "focus-in-event", G_CALLBACK(&DesktopToolkit::OnFocusIn), this);
  if (win.role == Role::kProgress) return;  // its widgets are its own
  win.client_area = gtk_layout_new(nullptr, nullptr);
  Tag(win.client_area, win.self);
  // GtkLayout does not get button events unless they are added to its event mask.
  gtk_widget_add_events(win.client_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(win.client_area, "size-allocate", G_CALLBACK(&DesktopToolkit::OnClientAllocate),
                   this);
  g_signal_connect(win.client_area, "button-press-event", G_CALLBACK(&DesktopToolkit::OnButton),
                   this);
  g_signal_connect(win.client_area, "button-release-event", G_CALLBACK(&DesktopToolkit::OnButton),
                   this);
  gtk_container_add(GTK_CONTAINER(win.top), win.client_area);
  gtk_widget_show(win.client_area);
}

void DesktopToolkit::PlaceChild(Win& win, GtkWidget* outer) {
  Win* parent = Find(win.parent);
  win.outer = outer;
  Tag(outer, win.self);
  // The parent exists and has a client area, since MayCreate allowed the child.
  gtk_layout_put(GTK_LAYOUT(parent->client_area), outer, win.rect.x, win.rect.y);
  // A negative width or height asks for 0; a child stays unshown until DoShow when it starts
  // hidden.
  gtk_widget_set_size_request(outer, std::max(win.rect.width, 0), std::max(win.rect.height, 0));
  if (win.show != ShowState::kHidden) gtk_widget_show(outer);
}

void DesktopToolkit::DoCreateWindow(Record& record) {
  Win& win = static_cast<Win&>(record);
  // A child's GtkLayout is both its client area and its outer widget, so it can hold children
  // itself. No size-allocate handler is connected, so only top-level client areas report sizes
  // through OnClientAllocate.
  if (win.kind == WindowKind::kChild) {
    win.client_area = gtk_layout_new(nullptr, nullptr);
    gtk_widget_add_events(win.client_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(win.client_area, "button-press-event", G_CALLBACK(&DesktopToolkit::OnButton),
                     this);
    g_signal_connect(win.client_area, "button-release-event", G_CALLBACK(&DesktopToolkit::OnButton),
                     this);
    PlaceChild(win, win.client_area);
  } else {
    MakeTopLevel(win);
    if (win.show != ShowState::kHidden) gtk_widget_show(win.top);
  }
}

void DesktopToolkit::DoDestroy(Record& record, bool first) {
  Win& gone = static_cast<Win&>(record);
  // Quitting the dialog's loop lets whatever is running it return.
  if (gone.dialog_loop) g_main_loop_quit(gone.dialog_loop);
  // The page goes before the widgets that hold it are destroyed.
  gone.page.reset();
  if (gone.drag_image) gtk_widget_destroy(gone.drag_image);
  if (gone.store) {
    // Row references are freed while the store they point into is still alive.
    for (auto& [id, row] : gone.rows) gtk_tree_row_reference_free(row);
    g_object_unref(gone.store);
  }
  // A child's widget goes with its parent's unless it is the first destroyed.
  if (gone.top) {
    gtk_widget_destroy(gone.top);
  } else if (gone.outer && (first || !Find(gone.parent))) {
    gtk_widget_destroy(gone.outer);
  }
}

void DesktopToolkit::DoSetText(Record& record) {
  const Win& win = static_cast<Win&>(record);
  if (win.top) gtk_window_set_title(GTK_WINDOW(win.top), win.text.c_str());
}

void DesktopToolkit::DoMove(Record& record, bool resized) {
  Win& win = static_cast<Win&>(record);
  const Rect& rect = win.rect;
  if (win.top) {
    gtk_window_move(GTK_WINDOW(win.top), rect.x, rect.y);
    // A zero or negative size moves the top-level window but keeps its current size.
    if (rect.width > 0 && rect.height > 0) {
      gtk_window_resize(GTK_WINDOW(win.top), rect.width, rect.height);
    }
  } else if (win.outer) {
    // The child is moved within the layout that actually holds it.
    gtk_layout_move(GTK_LAYOUT(gtk_widget_get_parent(win.outer)), win.outer, rect.x, rect.y);
    gtk_widget_set_size_request(win.outer, std::max(rect.width, 0), std::max(rect.height, 0));
  }
  // The page gets a size request of at least 1x1, even for an empty rectangle.
  if (resized && win.page) {
    gtk_widget_set_size_request(win.page->widget(), std::max(rect.width, 1),
                                std::max(rect.height, 1));
  }
}

Rect DesktopToolkit::Bounds(WindowHandle w) const {
  const Win* win = Find(w);
  // Children and unknown handles get the model's rectangle; top-level windows get GTK's actual
  // position and size.
  if (!win || !win->top) return WindowModel::Bounds(w);
  int x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(win->top), &x, &y);
  gtk_window_get_size(GTK_WINDOW(win->top), &width, &height);
  return {x, y, width, height};
}

void DesktopToolkit::DoShow(Record& record) {
  Win& win = static_cast<Win&>(record);
  GtkWidget* widget = win.top ? win.top : win.outer;
  if (!widget) return;
  if (win.show == ShowState::kHidden) {
    gtk_widget_hide(widget);
    return;
  }
  // The window is first moved to the work area, so it fills the monitor even where
  // gtk_window_maximize has no effect.
  if (win.top && win.show == ShowState::kMaximized) {
    // Without a window manager nothing maximises: the window takes the monitor's work area.
    GdkDisplay* display = gtk_widget_get_display(win.top);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
      GdkRectangle area{};
      gdk_monitor_get_workarea(monitor, &area);
      Move(win.self, {area.x, area.y, area.width, area.height});
    }
    gtk_window_maximize(GTK_WINDOW(win.top));
  } else if (win.top) {
    gtk_window_unmaximize(GTK_WINDOW(win.top));
  }
  gtk_widget_show(widget);
  // Showing a top-level window also makes it the active one.
  if (win.top) SetActive(win.self);
  // A focus asked for while the window, or one it lies in, was hidden is given now.
  for (const Win* w = Find(focus_wanted_); w; w = InParent(*w)) {
    if (w == &win) {
      SetFocus(focus_wanted_);
      break;
    }
  }
}

const DesktopToolkit::Win* DesktopToolkit::InParent(const Win& win) const {
  return win.kind == WindowKind::kChild ? Find(win.parent) : nullptr;
}

// Searches depth first in children order and skips hidden children and non-child windows. For
// example, in a frame with a hidden child A and a shown child B that holds a page, the result is
// B's web view. Whether `win` itself is hidden is left to the caller.
GtkWidget* DesktopToolkit::KeyboardWidget(const Win& win) const {
  if (win.page) return win.page->widget();
  if (win.tree) return win.tree;
  if (win.role == Role::kTabStrip) return win.outer;
  for (const WindowHandle child : win.children) {
    const Win* c = Find(child);
    if (!c || c->kind != WindowKind::kChild || c->show == ShowState::kHidden) continue;
    if (GtkWidget* widget = KeyboardWidget(*c)) return widget;
  }
  return nullptr;
}

bool DesktopToolkit::Showing(const Win& win) const {
  // For a top-level window, InParent is null, so only its own state counts.
  for (const Win* w = &win; w; w = InParent(*w)) {
    if (w->show == ShowState::kHidden) return false;
  }
  return true;
}

void DesktopToolkit::SetFocus(WindowHandle w) {
  // Cleared first, so a later call replaces an earlier pending request.
  focus_wanted_ = WindowHandle::kNone;
  const Win* win = Find(w);
  if (!win) return;
  if (!Showing(*win)) {
    focus_wanted_ = w;
    return;
  }
  if (GtkWidget* widget = KeyboardWidget(*win)) gtk_widget_grab_focus(widget);
}

WindowHandle DesktopToolkit::Focus() const {
  const WindowHandle active = Active();
  const Win* win = Find(active);
  if (!win || !win->top) return WindowHandle::kNone;
  // The focused widget is mapped to its window through the tags. With no focused widget the active
  // window itself is returned; with no active top-level window, kNone.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(win->top));
  return focus ? WindowOfWidget(focus) : active;
}

void DesktopToolkit::DoActivate(Record& record) {
  const Win& win = static_cast<Win&>(record);
  if (win.top) gtk_window_present(GTK_WINDOW(win.top));
}

void DesktopToolkit::DoWaitCursor(bool shown) {
  for (const WindowHandle w : Handles()) {
    const Win* win = Find(w);
    // Only realized top-level windows, those with a GdkWindow, can take a cursor; a null cursor
    // restores the default.
    if (win->top && gtk_widget_get_window(win->top)) {
      gdk_window_set_cursor(gtk_widget_get_window(win->top), shown ? wait_cursor_ : nullptr);
    }
  }
}

void DesktopToolkit::OnClientAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  const WindowHandle w = t->WindowOfWidget(widget);
  Win* win = t->Find(w);
  if (!win) return;
  // What the new size makes the program do (children moved, pages resized) changes size
  // requests, which GTK forgets when they come during its own allocation: the size is told
  // once the allocation has ended.
  t->allocated_[w] = {allocation->width, allocation->height};
  // One idle source delivers all pending sizes, and the map keeps the last size of each window.
  // Allocations of 640x480 and then 800x600 before the idle runs deliver only 800x600.
  if (t->size_source_) return;
  t->size_source_ = g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer self) {
        auto* t = static_cast<DesktopToolkit*>(self);
        // The source is cleared and the map emptied before delivering, so an allocation caused by
        // a delivery arms a new idle.
        t->size_source_ = 0;
        for (const auto& [w, size] : std::exchange(t->allocated_, {})) {
          Win* win = t->Find(w);
          if (!win) continue;
          if (win->page) gtk_widget_set_size_request(win->page->widget(), size.width, size.height);
          t->DeliverSize(w, size);
        }
        return G_SOURCE_REMOVE;
      },
      t, nullptr);
}

gboolean DesktopToolkit::OnButton(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  // GTK sends a plain press before each double or triple press event, so only plain presses and
  // releases are delivered.
  if (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS) return FALSE;
  MouseEvent mouse;
  // Button 3 maps to right, button 2 to middle and any other button to left.
  mouse.button = event->button == 3   ? MouseButton::kRight
                 : event->button == 2 ? MouseButton::kMiddle
                                      : MouseButton::kLeft;
  mouse.down = event->type == GDK_BUTTON_PRESS;
  mouse.x = static_cast<int>(event->x);
  mouse.y = static_cast<int>(event->y);
  // An event the model leaves unused returns FALSE, so GTK keeps passing it on.
  if (!t->DeliverMouse(t->WindowOfWidget(widget), mouse)) return FALSE;
  t->ArmIdle();
  return TRUE;
}

gboolean DesktopToolkit::OnFocusIn(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  // A top-level window gaining the keyboard becomes the model's active window; GTK still handles
  // the event.
  if (const WindowHandle w = t->WindowOfWidget(widget); w != WindowHandle::kNone) t->SetActive(w);
  return FALSE;
}

}  // namespace ui::gtk
