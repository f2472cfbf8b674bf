// The desktop toolkit's module: a file of the build's naming in the folder of the program's own
// executable (never a file found by a search path), loaded when the program is to show its
// windows on a display. A program that runs headless never loads it, nor GTK and WebKitGTK.
#pragma once

#include <string>

#include "ui_gtk/desktop_module.h"

namespace tessaron {

// The module's table, the module loaded on the first call and kept for the process; null
// with `*why` (the file and what failed) when it cannot be loaded or is of another build.
const ui::gtk::DesktopModule* LoadDesktopModule(std::string* why);

}  // namespace tessaron
