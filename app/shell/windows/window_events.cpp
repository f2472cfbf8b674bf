/*
 * Shows a failed window event's error in an error box, using a COM error's description in place of
 * what().
 */
#include "shell/windows/window_events.h"

#include "com/error_info.h"
#include "ui/dialogs.h"
#include "ui/toolkit.h"

namespace tessaron {

void ShowEventError(const std::exception& error) {
  const auto* com = dynamic_cast<const ComError*>(&error);
  const std::string text = com ? com->description() : std::string(error.what());
  ui::Dialog().ShowMessageBox(
      {ui::WindowHandle::kNone, text, "Error", ui::MessageButtons::kOk, ui::MessageIcon::kError});
}

}  // namespace tessaron
