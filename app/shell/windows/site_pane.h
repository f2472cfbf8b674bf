// The Site Explorer as the frame holds it: the pane at the left of the frame, 190 pixels
// wide. The frame makes it, initialises it, gives it its root folder, makes its window and
// loads its preview pages; the commands reach it as the SiteExplorer.
#pragma once

#include <memory>
#include <string>

#include "shell/windows/main_frame.h"
#include "ui/window.h"

namespace tessaron {

class WindowHost;

class SitePane : public SiteExplorer {
 public:
  static constexpr int kWidth = 190;

  // Takes the program whose settings, texts and commands the pane uses.
  virtual void Initialize(WindowHost& app) = 0;
  // Makes the pane's window in `parent` at `rect`; kNone when it cannot be made.
  virtual ui::WindowHandle Create(ui::WindowHandle parent, const ui::Rect& rect) = 0;
  virtual ui::WindowHandle Window() const = 0;
  // Loads the pages that preview the selected folder or rating.
  virtual void LoadPreviewPages() = 0;
};

// The pane the frame uses: the Site Explorer (site_explorer/site_window.h).
std::unique_ptr<SitePane> MakeSitePane();

}  // namespace tessaron
