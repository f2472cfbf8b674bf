// Pages: HTML pages shown in a window or run as a modal dialog, whose script reaches named
// objects. The pages come from the program's Resources folder only (resource_url.h); a page's
// script calls its objects by name through their dispatch tables (script_call.h).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "com/com_ptr.h"
#include "com/dispatch.h"
#include "ui/key.h"
#include "ui/window.h"

namespace ui {

// The named objects a page's script sees, looked up at the moment of each call, so that an
// object handed over after the page was shown is seen.
class ScriptObjects {
 public:
  virtual ~ScriptObjects() = default;
  // The object called `name`, or null when there is none.
  virtual ComPtr<IDispatch> Find(std::string_view name) = 0;
  // The names there are objects for now, sorted ignoring ASCII case.
  virtual std::vector<std::string> Names() { return {}; }
};

class PageHosts {
 public:
  // Shows the page at `url` (a resolved Resources URL) in window `host`, replacing what it
  // showed; the window keeps `objects` while it shows the page.
  virtual void ShowPage(WindowHandle host, const std::string& url,
                        std::shared_ptr<ScriptObjects> objects) = 0;
  // Runs the page at `url` as a modal dialog with `caption` over `owner` (kNone: none) and
  // answers what its script answered; false when it was closed without an answer.
  virtual bool RunHtmlDialog(WindowHandle owner, const std::string& caption, const std::string& url,
                             std::shared_ptr<ScriptObjects> objects) = 0;
  // The page shown in `host` was handed its objects anew (they are looked up at each call
  // all the same): a page may now be told that they are ready.
  virtual void ObjectsHanded(WindowHandle host) = 0;
  // Offers a key event to the page shown in `host` before its window gets it, as the page's
  // own shortcuts would take it; true when the page used it.
  virtual bool OfferKey(WindowHandle host, const KeyEvent& event) = 0;

 protected:
  ~PageHosts() = default;
};

}  // namespace ui
