// A Base HTML view shown in a host window: how the frame's start page, the Tutorial window and
// the session windows show their pages. Page files are named by absolute paths and reach the
// view as percent-encoded file URLs.
#pragma once

#include <string>

#include "base/html_view.h"
#include "base/object_map.h"
#include "com/com_ptr.h"
#include "ui/key.h"
#include "ui/window.h"

namespace tessaron {

// The file URL of the page file `absolute_path` ("/p/a b/V#1/x.htm" gives
// "file:///p/a%20b/V%231/x.htm").
std::string PageUrl(const std::string& absolute_path);

// A new Base::ObjectMap; null when it cannot be created.
ComPtr<IObjectMap> NewObjectMap();

class PageView {
 public:
  // Creates the view; one that cannot be created stays null.
  PageView();

  // Shows the view's page in `host` from now on.
  void Attach(ui::WindowHandle host);
  // Navigates to `url`. Raises the view's error (E_POINTER without a view).
  void Navigate(const std::string& url);
  // Hands the page `map`; the answer is not checked.
  void SetScriptObjects(IObjectMap* map);
  // Offers a key event to the page; true when the page used it.
  bool OfferKey(const ui::KeyEvent& event) const;
  const ComPtr<IHtmlView>& view() const { return view_; }

 private:
  ComPtr<IHtmlView> view_;
};

}  // namespace tessaron
