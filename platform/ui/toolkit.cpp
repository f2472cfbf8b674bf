#include "ui/toolkit.h"

#include "ui/headless.h"

namespace ui {
namespace {

Toolkit*& Installed() {
  static Toolkit* installed = nullptr;
  return installed;
}

// Kept to the end of the process on purpose: objects released at exit may still call it.
Toolkit& Default() {
  static Headless* const fallback = new Headless;
  return *fallback;
}

}  // namespace

Toolkit& Current() {
  Toolkit* t = Installed();
  return t ? *t : Default();
}

Toolkit* Install(Toolkit* toolkit) { return std::exchange(Installed(), toolkit); }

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
