// The desktop toolkit as a module of its own, so that a program that never opens a display
// never maps GTK and WebKitGTK: the program loads the module (dlopen) only when it shows its
// windows, and reaches the toolkit through the one table the module hands out. A program
// linked with the toolkit reaches the same table by calling the entry directly.
#pragma once

#include <memory>
#include <string>

#include "ui_gtk/desktop.h"

namespace ui::gtk {

// Changed whenever the table or a type it passes changes, so that a module of another build
// is refused rather than called.
inline constexpr int kDesktopModuleVersion = 2;

struct DesktopModule {
  int version = kDesktopModuleVersion;
  // OpenDisplay (ui_gtk/desktop.h).
  bool (*open_display)() = nullptr;
  // MakeDesktop (ui_gtk/desktop.h).
  std::unique_ptr<Desktop> (*make_desktop)(DesktopOptions options) = nullptr;
  // RunPageScriptOnceLoaded (ui_gtk/page_driving.h).
  std::string (*run_page_script)(WebPage& page, const std::string& body, int timeout_ms) = nullptr;
};

// The name of the module's entry, as dlsym finds it.
inline constexpr char kDesktopModuleEntry[] = "TessaronDesktopModule";

}  // namespace ui::gtk

// The module's entry: its table, never null.
extern "C" const ui::gtk::DesktopModule* TessaronDesktopModule();
