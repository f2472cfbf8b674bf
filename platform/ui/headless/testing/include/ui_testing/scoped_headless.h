// A headless toolkit installed for one test: every box, chooser, form or dialog that no
// responder answers, or answers wrongly, fails the test with what it was.
#pragma once

#include <memory>

#include "ui_headless/headless.h"

namespace ui_testing {

class ScopedHeadless {
 public:
  ScopedHeadless();
  ~ScopedHeadless();
  ScopedHeadless(const ScopedHeadless&) = delete;
  ScopedHeadless& operator=(const ScopedHeadless&) = delete;

  // A new visible frame window, and a new visible child of `parent`, without listeners.
  ui::WindowHandle NewFrame();
  ui::WindowHandle NewChild(ui::WindowHandle parent);

  ui::Headless& operator*() { return *headless_; }
  ui::Headless* operator->() { return headless_.get(); }

 private:
  std::unique_ptr<ui::Headless> headless_;
  ui::Toolkit* previous_;
};

}  // namespace ui_testing
