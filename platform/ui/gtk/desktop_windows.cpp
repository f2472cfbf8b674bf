// The desktop toolkit's windows: a frame or top-level window is a GtkWindow holding a
// GtkLayout as its client area; a child window is a GtkLayout placed in its parent's at its
// rectangle. GtkLayout asks for no size of its own, so children never stretch their parent.
#include <clocale>
#include <cstdio>

#include "desktop_toolkit.h"

namespace ui::gtk {
namespace {

constexpr char kWindowKey[] = "tessaron-window";
constexpr Size kDefaultTopLevel{800, 600};

void Tag(GtkWidget* widget, WindowHandle w) {
  g_object_set_data(G_OBJECT(widget), kWindowKey, GINT_TO_POINTER(static_cast<int>(w)));
}

}  // namespace

bool OpenDisplay() {
  const bool opened = gtk_init_check(nullptr, nullptr);
  // GTK has set every category of the locale from the environment; numbers that the program
  // or a library formats with printf or reads with strtod must keep '.'.
  std::setlocale(LC_NUMERIC, "C");
  return opened;
}

std::unique_ptr<Toolkit> MakeDesktop(DesktopOptions options) {
  return std::make_unique<DesktopToolkit>(std::move(options));
}

DesktopToolkit::DesktopToolkit(DesktopOptions options) : options_(std::move(options)) {
  web_ = std::make_unique<WebSetup>(options_);
  main_loop_ = g_main_loop_new(nullptr, FALSE);
  wait_cursor_ = gdk_cursor_new_from_name(gdk_display_get_default(), "wait");
}

DesktopToolkit::~DesktopToolkit() {
  tearing_down_ = true;
  while (!windows_.empty()) DestroyWindow(static_cast<WindowHandle>(windows_.begin()->first));
  for (const auto& [id, source] : timers_) g_source_remove(source);
  if (idle_source_) g_source_remove(idle_source_);
  if (wait_cursor_) g_object_unref(wait_cursor_);
  g_main_loop_unref(main_loop_);
  web_.reset();
}

DesktopToolkit::Win* DesktopToolkit::Find(WindowHandle w) {
  const auto it = windows_.find(static_cast<std::int32_t>(w));
  return it == windows_.end() ? nullptr : it->second.get();
}

const DesktopToolkit::Win* DesktopToolkit::Find(WindowHandle w) const {
  const auto it = windows_.find(static_cast<std::int32_t>(w));
  return it == windows_.end() ? nullptr : it->second.get();
}

DesktopToolkit::Win* DesktopToolkit::Find(WindowHandle w, Role role) {
  Win* win = Find(w);
  return win && win->role == role ? win : nullptr;
}

const DesktopToolkit::Win* DesktopToolkit::Find(WindowHandle w, Role role) const {
  const Win* win = Find(w);
  return win && win->role == role ? win : nullptr;
}

WindowHandle DesktopToolkit::WindowOfWidget(GtkWidget* widget) const {
  for (; widget; widget = gtk_widget_get_parent(widget)) {
    const auto h =
        static_cast<WindowHandle>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kWindowKey)));
    if (h != WindowHandle::kNone && Find(h)) return h;
  }
  return WindowHandle::kNone;
}

GtkWindow* DesktopToolkit::GtkWindowOf(WindowHandle w) {
  Win* win = Find(w);
  return win && win->top ? GTK_WINDOW(win->top) : nullptr;
}

GtkWindow* DesktopToolkit::OwnerGtkWindow(WindowHandle owner) {
  // The top-level window that holds `owner`.
  for (Win* win = Find(owner); win; win = Find(win->parent)) {
    if (win->top) return GTK_WINDOW(win->top);
  }
  return nullptr;
}

DesktopToolkit::Win* DesktopToolkit::Add(const WindowSpec& desc, WindowListener* listener,
                                         Role role) {
  Win* parent = desc.kind == WindowKind::kChild ? Find(desc.parent) : nullptr;
  if (desc.kind == WindowKind::kChild && (!parent || !parent->client)) return nullptr;
  auto win = std::make_unique<Win>();
  win->kind = desc.kind;
  win->role = role;
  win->text = desc.text;
  win->rect = desc.rect;
  win->show = desc.visible ? ShowState::kNormal : ShowState::kHidden;
  win->listener = listener;
  const auto handle = static_cast<WindowHandle>(next_handle_++);
  win->self = handle;
  if (parent) {
    win->parent = desc.parent;
    parent->children.push_back(handle);
  } else if (desc.kind == WindowKind::kTopLevel && Find(desc.parent)) {
    win->owner = desc.parent;
  }
  Win* made = win.get();
  windows_.emplace(static_cast<std::int32_t>(handle), std::move(win));
  return made;
}

WindowHandle DesktopToolkit::HandleOf(const Win* win) { return win->self; }

void DesktopToolkit::MakeTopLevel(Win& win) {
  const WindowHandle handle = HandleOf(&win);
  win.top = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  Tag(win.top, handle);
  gtk_window_set_title(GTK_WINDOW(win.top), win.text.c_str());
  const int width = win.rect.width > 0 ? win.rect.width : kDefaultTopLevel.width;
  const int height = win.rect.height > 0 ? win.rect.height : kDefaultTopLevel.height;
  gtk_window_set_default_size(GTK_WINDOW(win.top), width, height);
  win.client_size = {width, height};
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
  win.client = gtk_layout_new(nullptr, nullptr);
  Tag(win.client, handle);
  gtk_widget_add_events(win.client, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(win.client, "size-allocate", G_CALLBACK(&DesktopToolkit::OnClientAllocate),
                   this);
  g_signal_connect(win.client, "button-press-event", G_CALLBACK(&DesktopToolkit::OnButton), this);
  g_signal_connect(win.client, "button-release-event", G_CALLBACK(&DesktopToolkit::OnButton), this);
  gtk_container_add(GTK_CONTAINER(win.top), win.client);
  gtk_widget_show(win.client);
}

void DesktopToolkit::PlaceChild(Win& win, GtkWidget* outer) {
  Win* parent = Find(win.parent);
  win.outer = outer;
  Tag(outer, HandleOf(&win));
  gtk_layout_put(GTK_LAYOUT(parent->client), outer, win.rect.x, win.rect.y);
  gtk_widget_set_size_request(outer, std::max(win.rect.width, 0), std::max(win.rect.height, 0));
  win.client_size = {win.rect.width, win.rect.height};
  if (win.show != ShowState::kHidden) gtk_widget_show(outer);
}

WindowHandle DesktopToolkit::CreateWindow(const WindowSpec& desc, WindowListener* listener) {
  Win* win = Add(desc, listener, Role::kPlain);
  if (!win) return WindowHandle::kNone;
  const WindowHandle handle = HandleOf(win);
  if (desc.kind == WindowKind::kChild) {
    win->client = gtk_layout_new(nullptr, nullptr);
    gtk_widget_add_events(win->client, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(win->client, "button-press-event", G_CALLBACK(&DesktopToolkit::OnButton),
                     this);
    g_signal_connect(win->client, "button-release-event", G_CALLBACK(&DesktopToolkit::OnButton),
                     this);
    PlaceChild(*win, win->client);
  } else {
    MakeTopLevel(*win);
    if (desc.visible) {
      gtk_widget_show(win->top);
      active_ = handle;
    }
  }
  return handle;
}

void DesktopToolkit::DestroyWindow(WindowHandle w) {
  if (!Find(w)) return;
  // The window, its children and the windows it owns, deepest first.
  std::vector<WindowHandle> order;
  std::vector<WindowHandle> pending{w};
  while (!pending.empty()) {
    const WindowHandle h = pending.back();
    pending.pop_back();
    order.push_back(h);
    const Win* win = Find(h);
    pending.insert(pending.end(), win->children.begin(), win->children.end());
    for (const auto& [handle, other] : windows_) {
      if (other->owner == h) pending.push_back(static_cast<WindowHandle>(handle));
    }
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const auto found = windows_.find(static_cast<std::int32_t>(*it));
    if (found == windows_.end()) continue;  // a listener destroyed it already
    // Out of the table before anything is told or released, so that what runs then sees
    // the window gone.
    std::unique_ptr<Win> gone = std::move(found->second);
    windows_.erase(found);
    if (Win* parent = Find(gone->parent)) std::erase(parent->children, *it);
    if (active_ == *it) active_ = gone->owner;
    if (gone->dialog_loop) g_main_loop_quit(gone->dialog_loop);
    if (gone->listener && !tearing_down_) gone->listener->OnDestroyed(*it);
    gone->page.reset();
    if (gone->drag_image) gtk_widget_destroy(gone->drag_image);
    if (gone->store) {
      for (auto& [id, node] : gone->items) gtk_tree_row_reference_free(node.row);
      g_object_unref(gone->store);
    }
    // A child's widget goes with its parent's unless it is the first destroyed.
    if (gone->top) {
      gtk_widget_destroy(gone->top);
    } else if (gone->outer && (*it == w || !Find(gone->parent))) {
      gtk_widget_destroy(gone->outer);
    }
  }
}

bool DesktopToolkit::IsWindow(WindowHandle w) const { return Find(w) != nullptr; }

WindowHandle DesktopToolkit::ParentOf(WindowHandle w) const {
  const Win* win = Find(w);
  return win ? win->parent : WindowHandle::kNone;
}

WindowHandle DesktopToolkit::OwnerOf(WindowHandle w) const {
  const Win* win = Find(w);
  return win ? win->owner : WindowHandle::kNone;
}

void DesktopToolkit::SetText(WindowHandle w, std::string_view text) {
  Win* win = Find(w);
  if (!win) return;
  win->text = text;
  if (win->top) gtk_window_set_title(GTK_WINDOW(win->top), win->text.c_str());
}

std::string DesktopToolkit::Text(WindowHandle w) const {
  const Win* win = Find(w);
  return win ? win->text : std::string();
}

void DesktopToolkit::Move(WindowHandle w, const Rect& rect) {
  Win* win = Find(w);
  if (!win) return;
  const Size size{rect.width, rect.height};
  const bool resized = win->client_size != size;
  win->rect = rect;
  if (win->top) {
    gtk_window_move(GTK_WINDOW(win->top), rect.x, rect.y);
    if (rect.width > 0 && rect.height > 0) {
      gtk_window_resize(GTK_WINDOW(win->top), rect.width, rect.height);
    }
  } else if (win->outer) {
    gtk_layout_move(GTK_LAYOUT(gtk_widget_get_parent(win->outer)), win->outer, rect.x, rect.y);
    gtk_widget_set_size_request(win->outer, std::max(rect.width, 0), std::max(rect.height, 0));
  }
  if (!resized) return;
  win->client_size = size;
  if (win->page) {
    gtk_widget_set_size_request(win->page->widget(), std::max(rect.width, 1),
                                std::max(rect.height, 1));
  }
  if (win->listener) win->listener->OnSized(w, size);
}

Rect DesktopToolkit::Bounds(WindowHandle w) const {
  const Win* win = Find(w);
  if (!win) return {};
  if (win->top) {
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(GTK_WINDOW(win->top), &x, &y);
    gtk_window_get_size(GTK_WINDOW(win->top), &width, &height);
    return {x, y, width, height};
  }
  return win->rect;
}

Size DesktopToolkit::ClientSize(WindowHandle w) const {
  const Win* win = Find(w);
  return win ? win->client_size : Size{};
}

void DesktopToolkit::Show(WindowHandle w, ShowState state) {
  Win* win = Find(w);
  if (!win) return;
  win->show = state;
  GtkWidget* widget = win->top ? win->top : win->outer;
  if (!widget) return;
  if (state == ShowState::kHidden) {
    gtk_widget_hide(widget);
    return;
  }
  if (win->top && state == ShowState::kMaximized) {
    // Without a window manager nothing maximises: the window takes the monitor's work area.
    GdkDisplay* display = gtk_widget_get_display(win->top);
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) {
      GdkRectangle area{};
      gdk_monitor_get_workarea(monitor, &area);
      Move(w, {area.x, area.y, area.width, area.height});
    }
    gtk_window_maximize(GTK_WINDOW(win->top));
  } else if (win->top) {
    gtk_window_unmaximize(GTK_WINDOW(win->top));
  }
  gtk_widget_show(widget);
  if (win->top) active_ = w;
}

bool DesktopToolkit::IsVisible(WindowHandle w) const {
  const Win* win = Find(w);
  return win && win->show != ShowState::kHidden;
}

void DesktopToolkit::SetFocus(WindowHandle w) {
  Win* win = Find(w);
  if (!win) return;
  GtkWidget* widget = win->page    ? win->page->widget()
                      : win->tree  ? win->tree
                      : win->outer ? win->outer
                                   : win->client;
  if (!widget) return;
  gtk_widget_set_can_focus(widget, TRUE);
  gtk_widget_grab_focus(widget);
}

WindowHandle DesktopToolkit::Focus() const {
  const Win* active = Find(active_);
  if (!active || !active->top) return WindowHandle::kNone;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(active->top));
  return focus ? WindowOfWidget(focus) : active_;
}

void DesktopToolkit::Activate(WindowHandle w) {
  for (Win* win = Find(w); win; win = Find(w = win->parent)) {
    if (win->top) {
      gtk_window_present(GTK_WINDOW(win->top));
      active_ = w;
      return;
    }
  }
}

WindowHandle DesktopToolkit::Active() const {
  return Find(active_) ? active_ : WindowHandle::kNone;
}

void DesktopToolkit::PushWaitCursor() {
  if (wait_depth_++ > 0) return;
  for (const auto& [handle, win] : windows_) {
    if (win->top && gtk_widget_get_window(win->top)) {
      gdk_window_set_cursor(gtk_widget_get_window(win->top), wait_cursor_);
    }
  }
}

void DesktopToolkit::PopWaitCursor() {
  if (wait_depth_ == 0 || --wait_depth_ > 0) return;
  for (const auto& [handle, win] : windows_) {
    if (win->top && gtk_widget_get_window(win->top)) {
      gdk_window_set_cursor(gtk_widget_get_window(win->top), nullptr);
    }
  }
}

void DesktopToolkit::OnClientAllocate(GtkWidget* widget, GdkRectangle* allocation, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  const WindowHandle w = t->WindowOfWidget(widget);
  Win* win = t->Find(w);
  if (!win) return;
  const Size size{allocation->width, allocation->height};
  if (win->page) gtk_widget_set_size_request(win->page->widget(), size.width, size.height);
  if (win->client_size == size) return;
  win->client_size = size;
  if (win->listener) win->listener->OnSized(w, size);
}

gboolean DesktopToolkit::OnButton(GtkWidget* widget, GdkEventButton* event, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  const WindowHandle w = t->WindowOfWidget(widget);
  Win* win = t->Find(w);
  if (!win || !win->listener || event->type == GDK_2BUTTON_PRESS ||
      event->type == GDK_3BUTTON_PRESS) {
    return FALSE;
  }
  MouseEvent mouse;
  mouse.button = event->button == 3   ? MouseButton::kRight
                 : event->button == 2 ? MouseButton::kMiddle
                                      : MouseButton::kLeft;
  mouse.down = event->type == GDK_BUTTON_PRESS;
  mouse.x = static_cast<int>(event->x);
  mouse.y = static_cast<int>(event->y);
  win->listener->OnMouseButton(w, mouse);
  t->ArmIdle();
  return TRUE;
}

gboolean DesktopToolkit::OnFocusIn(GtkWidget* widget, GdkEvent*, gpointer self) {
  auto* t = static_cast<DesktopToolkit*>(self);
  if (const WindowHandle w = t->WindowOfWidget(widget); w != WindowHandle::kNone) t->active_ = w;
  return FALSE;
}

}  // namespace ui::gtk
