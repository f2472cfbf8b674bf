/*
 * Locks a window's updates for as long as an UpdateLock lives.
 */
#include "ui/painting.h"

#include "ui/toolkit.h"

namespace ui {

UpdateLock::UpdateLock(WindowHandle w) : window_(w) { Paint().LockUpdates(w); }
UpdateLock::~UpdateLock() { Paint().UnlockUpdates(window_); }

}  // namespace ui
