// What every toolkit's windows share: the window ancestry test and the wait cursor's scope.
#include "ui/toolkit.h"

namespace ui {

bool IsSelfOrDescendant(WindowHandle w, WindowHandle ancestor) {
  if (ancestor == WindowHandle::kNone) return false;
  const WindowSystem& windows = Windows();
  for (; w != WindowHandle::kNone && windows.IsWindow(w); w = windows.ParentOf(w)) {
    if (w == ancestor) return true;
  }
  return false;
}

WaitCursor::WaitCursor() { Windows().PushWaitCursor(); }
WaitCursor::~WaitCursor() { Windows().PopWaitCursor(); }

}  // namespace ui
