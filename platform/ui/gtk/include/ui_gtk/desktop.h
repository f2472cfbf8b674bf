// The desktop toolkit: every user-interface interface on GTK3, with pages in WebKitGTK web
// views. Windows are GTK windows (a child window is a GtkLayout inside its parent's), tab
// strips GtkNotebooks, tree views GtkTreeViews, boxes, forms and choosers GTK dialogs; a page
// runs in a WebKitWebView whose script reaches its named objects through one bridge
// (docs/bridge.md) and sees charts and site images through the "tessaron:" URI scheme.
//
// Pages load only files of the Resources folder and the URI scheme: a content filter blocks
// every other load, the navigation policy refuses other documents and every new window, file
// URLs get no file or universal access, and the web process runs in its sandbox.
//
// One toolkit per process, on the thread that opened the display.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "com/guid.h"
#include "com/types.h"
#include "ui/toolkit.h"

namespace ui::gtk {

// A class pages may create by name (Tessaron.create).
struct CreatableClass {
  std::string name;
  CLSID clsid;
};

// The events of one outgoing dispatch interface that pages may listen to (Tessaron.on).
struct EventInterface {
  IID iid;
  std::vector<std::pair<DISPID, std::string>> events;  // dispatch id and event name
};

struct DesktopOptions {
  // The web inspector in the pages: off in the program.
  bool developer_extras = false;
  std::vector<CreatableClass> creatable;
  std::vector<EventInterface> events;
  // The file of site image `index` for a page with `objects` (null: none); nullopt when there
  // is none. Only a regular image file is served.
  std::function<std::optional<std::string>(ScriptObjects* objects, int index)> site_image;
};

// Opens the display the environment names and sets LC_NUMERIC back to "C" (GTK takes the
// whole locale from the environment, and numbers must never follow it). False when there is
// no display.
bool OpenDisplay();

// The desktop toolkit; OpenDisplay must have succeeded. Windows left at its destruction go
// without telling their listeners.
std::unique_ptr<Toolkit> MakeDesktop(DesktopOptions options);

}  // namespace ui::gtk
