// Windows: the frame, windows of their own owned by another, and child windows, named by
// handles. A handle travels through COM calls as a LONG owner (ToLong, WindowFromLong); it
// is never reused within a process, so a stale handle names no window. Calls on a handle
// that names no window do nothing, and getters answer empty values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/types.h"

namespace ui {

struct KeyEvent;

enum class WindowHandle : std::int32_t { kNone = 0 };

constexpr LONG ToLong(WindowHandle w) { return static_cast<LONG>(w); }
constexpr WindowHandle WindowFromLong(LONG v) { return static_cast<WindowHandle>(v); }

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A position and size: in the parent's client area for a child, on the screen otherwise.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class WindowKind {
  kFrame,     // the program's main window: caption, sizing border, no owner
  kTopLevel,  // a window of its own with caption and sizing border, owned by `parent` if any
  kChild,     // a window inside its parent's client area
};

struct WindowSpec {
  WindowKind kind = WindowKind::kChild;
  WindowHandle parent = WindowHandle::kNone;  // a child's parent; a top-level window's owner
  std::string text;
  Rect rect;
  bool visible = true;
};

enum class ShowState { kHidden, kNormal, kMaximized };

enum class MouseButton { kLeft, kRight, kMiddle };

// A button pressed or released at a point of the window's client area.
struct MouseEvent {
  MouseButton button = MouseButton::kLeft;
  bool down = false;
  int x = 0;
  int y = 0;
};

// What a window tells the object behind it, on the user-interface thread; one listener may
// serve several windows. Every member does nothing unless overridden. A listener must
// outlive its windows (destroy them first).
class WindowListener {
 public:
  // The user asked to close window `w`; it stays until destroyed.
  virtual void OnCloseRequest(WindowHandle /*w*/) {}
  // The client area has a new size.
  virtual void OnSized(WindowHandle /*w*/, Size /*client*/) {}
  virtual void OnMouseButton(WindowHandle /*w*/, const MouseEvent& /*event*/) {}
  // A key event aimed at the window that the loop's key filter did not consume.
  virtual void OnKey(WindowHandle /*w*/, const KeyEvent& /*event*/) {}
  // The window is gone (its children and owned windows went before it).
  virtual void OnDestroyed(WindowHandle /*w*/) {}

 protected:
  ~WindowListener() = default;
};

class WindowSystem {
 public:
  // A new window; kNone when a child's parent names no window. A child's listener hears of
  // its own window only.
  virtual WindowHandle CreateWindow(const WindowSpec& desc, WindowListener* listener) = 0;
  // Destroys the window with its children and the windows it owns, deepest first.
  virtual void DestroyWindow(WindowHandle w) = 0;
  virtual bool IsWindow(WindowHandle w) const = 0;
  // A child's parent; kNone for a frame or top-level window.
  virtual WindowHandle ParentOf(WindowHandle w) const = 0;
  // A top-level window's owner; kNone for children and windows without owner.
  virtual WindowHandle OwnerOf(WindowHandle w) const = 0;
  virtual void SetText(WindowHandle w, std::string_view text) = 0;
  virtual std::string Text(WindowHandle w) const = 0;
  // Moves and sizes the window; its listener hears OnSized when the size changed.
  virtual void Move(WindowHandle w, const Rect& rect) = 0;
  virtual Rect Bounds(WindowHandle w) const = 0;
  virtual Size ClientSize(WindowHandle w) const = 0;
  // Shows or hides the window; a frame or top-level window shown for the first time has its
  // listener hear OnSized with its size.
  virtual void Show(WindowHandle w, ShowState state) = 0;
  virtual bool IsVisible(WindowHandle w) const = 0;
  virtual void SetFocus(WindowHandle w) = 0;
  virtual WindowHandle Focus() const = 0;
  // Makes the top-level window that holds `w` the active one.
  virtual void Activate(WindowHandle w) = 0;
  // The active top-level window; kNone when none.
  virtual WindowHandle Active() const = 0;
  // The wait cursor shows while at least one push is not yet popped.
  virtual void PushWaitCursor() = 0;
  virtual void PopWaitCursor() = 0;

 protected:
  ~WindowSystem() = default;
};

// True when `w` is `ancestor` or lies inside it (its parent chain reaches `ancestor`).
bool IsSelfOrDescendant(WindowHandle w, WindowHandle ancestor);

// Shows the wait cursor for its lifetime, putting the previous one back.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
