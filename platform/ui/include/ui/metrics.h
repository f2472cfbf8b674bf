// Sizes the toolkit's own look decides, for layouts that follow it.
#pragma once

#include "ui/window.h"

namespace ui {

class Metrics {
 public:
  // The size of a button in a window's menu bar (the close box of a caption bar).
  virtual Size MenuBarButtonSize() const = 0;

 protected:
  ~Metrics() = default;
};

}  // namespace ui
