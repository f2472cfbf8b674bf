/*
 * Hands out, through an unmangled C entry point, one static table pairing the module version with
 * three function pointers.
 */
#include "ui_gtk/desktop_module.h"

#include "ui_gtk/page_driving.h"

extern "C" const ui::gtk::DesktopModule* TessaronDesktopModule() {
  static const ui::gtk::DesktopModule module{ui::gtk::kDesktopModuleVersion, &ui::gtk::OpenDisplay,
                                             &ui::gtk::MakeDesktop,
                                             &ui::gtk::RunPageScriptOnceLoaded};
  return &module;
}
