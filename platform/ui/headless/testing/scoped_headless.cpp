#include "ui_testing/scoped_headless.h"

#include <gtest/gtest.h>

namespace ui_testing {

ScopedHeadless::ScopedHeadless()
    : headless_(std::make_unique<ui::Headless>()), previous_(ui::Install(headless_.get())) {
  headless_->SetUnansweredHandler(
      [](const std::string& what) { ADD_FAILURE() << "left unanswered: " << what; });
}

ScopedHeadless::~ScopedHeadless() {
  // Its windows go while it is still installed: what they release may still call it.
  headless_.reset();
  ui::Install(previous_);
}

ui::WindowHandle ScopedHeadless::NewFrame() {
  return headless_->CreateWindow(
      {ui::WindowKind::kFrame, ui::WindowHandle::kNone, "", {0, 0, 800, 600}, true}, nullptr);
}

ui::WindowHandle ScopedHeadless::NewChild(ui::WindowHandle parent) {
  return headless_->CreateWindow({ui::WindowKind::kChild, parent, "", {0, 0, 10, 25}, true},
                                 nullptr);
}

}  // namespace ui_testing
