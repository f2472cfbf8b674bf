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

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "com/com_ptr.h"
#include "com/dispatch.h"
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

// Arrays of numbers with their validity, as pages send and receive them ({"$array": [...],
// "$valid": [...]}), made and read by the program's own array class. Flags are one byte per
// value, bit 0 set for a valid one.
struct PageArrays {
  // A new array of `values` and `valid` (empty: all valid); null when none can be made.
  std::function<ComPtr<IDispatch>(std::span<const double> values,
                                  std::span<const std::uint8_t> valid)>
      make;
  // The values and flags of `object`, held by it, when it is an array; false otherwise.
  std::function<bool(IUnknown* object, std::span<const double>* values,
                     std::span<const std::uint8_t>* valid)>
      read;
};

struct DesktopOptions {
  // The web inspector in the pages: off in the program.
  bool developer_extras = false;
  std::vector<CreatableClass> creatable;
  std::vector<EventInterface> events;
  // Without them, a page's array is refused and a program's array reaches pages as an object.
  PageArrays arrays;
  // The file of site image `index` for a page with `objects` (null: none); nullopt when there
  // is none. Only a regular image file is served.
  std::function<std::optional<std::string>(ScriptObjects* objects, int index)> site_image;
};

// Opens the display the environment names and sets LC_NUMERIC back to "C" (GTK takes the
// whole locale from the environment, and numbers must never follow it). False when there is
// no display.
bool OpenDisplay();

// A page shown in a web view; driven through ui_gtk/page_driving.h.
class WebPage;

// The desktop toolkit, with what tests and the script channel do and see as the user would.
class Desktop : public Toolkit {
 public:
  // The user's close request on a top-level window, as its close box sends it.
  virtual void UserClose(WindowHandle w) = 0;
  // What the user does in the open label editor of `tree`: types `text` over what it holds
  // and presses Enter, or presses Escape (null). False when no editor is open.
  virtual bool UserEndLabelEdit(WindowHandle tree, const std::string* text) = 0;
  // The web page shown in `host` or in the running HTML dialog `host`; null for none.
  virtual WebPage* PageOf(WindowHandle host) = 0;
  // The running HTML dialog's window, the innermost first; kNone when none runs.
  virtual WindowHandle RunningDialog() const = 0;
  // How deep nested loops (dialogs, boxes, choosers, forms, event pumping) run now.
  virtual int nesting() const = 0;
  // Calls `readable` from the event loop, nested loops included, each time the file
  // descriptor `fd` has input or has ended, until it answers false or the toolkit goes: a
  // reader that reads once per call never holds the loop up waiting for input.
  virtual void WatchInput(int fd, std::function<bool()> readable) = 0;
};

// The desktop toolkit; OpenDisplay must have succeeded. Windows left at its destruction go
// without telling their listeners.
std::unique_ptr<Desktop> MakeDesktop(DesktopOptions options);

}  // namespace ui::gtk
