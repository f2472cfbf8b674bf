// The program on the desktop: the Application run on the GTK toolkit, its pages in web
// views. Chosen at start when the program has a display and no "--headless".
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "ui_gtk/desktop_module.h"

namespace tessaron {

class Application;

// What the program offers its pages: the classes they may create (the two charts and the
// string list, by the names the pages use), the cross-section chart's click event, and the
// site images of the active rating.
ui::gtk::DesktopOptions PageOptions(Application& app);

// The file of site image `index` that a page with `objects` shows: the file-name part of its
// "FilePath" in the rating's folder. The rating is the one the page's "Collection" previews
// (its "Images", its folder from "SessionPath"), else the active one; nullopt without a
// rating, an image or a plain file name.
std::optional<std::string> SiteImagePath(Application& app, ui::ScriptObjects* objects, int index);

// A normal start on the desktop toolkit of `module` (the display is open): the class objects
// served, the registration written (failures ignored), the Application created and run until
// its frame is closed; driven by the script read from the file descriptor `script`
// (desktop_script.h) and transcribed to `transcript` when `script` is not -1. 0 after a normal
// close; 1 when the program could not start.
int RunDesktop(const ui::gtk::DesktopModule& module, int script, std::ostream& transcript);

}  // namespace tessaron
