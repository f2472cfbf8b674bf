// The user-interface toolkit of the process: one implementation of every user-interface
// interface, chosen at start. The headless implementation (ui_headless/headless.h) serves tests and
// runs without a display; a desktop implementation lives in a library of its own.
#pragma once

#include "ui/dialogs.h"
#include "ui/event_loop.h"
#include "ui/launcher.h"
#include "ui/metrics.h"
#include "ui/page_host.h"
#include "ui/painting.h"
#include "ui/progress_window.h"
#include "ui/tab_strip.h"
#include "ui/tree_view.h"
#include "ui/window.h"

namespace ui {

class Toolkit {
 public:
  virtual ~Toolkit() = default;
  virtual WindowSystem& windows() = 0;
  virtual TabStrips& tab_strips() = 0;
  virtual TreeViews& tree_views() = 0;
  virtual PageHosts& pages() = 0;
  virtual Dialogs& dialogs() = 0;
  virtual ProgressWindows& progress() = 0;
  virtual EventLoop& loop() = 0;
  virtual Launcher& launcher() = 0;
  virtual Painting& painting() = 0;
  virtual Metrics& metrics() = 0;
};

// The installed toolkit; until one is installed, a headless one that answers every box and
// dialog with its default (ui_headless/headless.h).
Toolkit& Current();
// Installs `toolkit` (null: back to the default) and answers the one installed before. The
// caller keeps it alive while it is installed.
Toolkit* Install(Toolkit* toolkit);

inline WindowSystem& Windows() { return Current().windows(); }
inline TabStrips& Tabs() { return Current().tab_strips(); }
inline TreeViews& Trees() { return Current().tree_views(); }
inline PageHosts& Pages() { return Current().pages(); }
inline Dialogs& Dialog() { return Current().dialogs(); }
inline ProgressWindows& Progress() { return Current().progress(); }
inline EventLoop& Loop() { return Current().loop(); }
inline Launcher& Launch() { return Current().launcher(); }
inline Painting& Paint() { return Current().painting(); }
inline Metrics& Metric() { return Current().metrics(); }

}  // namespace ui
