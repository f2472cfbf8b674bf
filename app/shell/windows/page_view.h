// A Base HTML view shown in a host window, with the object map its pages see: how the frame's
// start page, the Tutorial window and the session windows show their pages.
#pragma once

#include <string>

#include "base/html_view.h"
#include "base/object_map.h"
#include "com/com_ptr.h"
#include "ui/window.h"

namespace tessaron {

class PageView {
 public:
  // Creates the view and the map; one that cannot be created stays null.
  PageView();

  // Shows the view's page in `host` from now on.
  void Attach(ui::WindowHandle host);
  // Navigates to the page file `path` (an absolute path), then hands the page the map.
  // Raises the view's error (E_POINTER without a view or map).
  void Navigate(const std::string& path);
  // The map the pages see; raises E_POINTER without one.
  IObjectMap& Map();

 private:
  ComPtr<IHtmlView> view_;
  ComPtr<IObjectMap> map_;
};

}  // namespace tessaron
