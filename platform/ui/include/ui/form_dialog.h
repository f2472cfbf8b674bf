// Form dialogs: a few labelled text fields (right-aligned, each with a unit label behind it),
// OK as the default button and Cancel, centred over the owner.
#pragma once

#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

struct FormField {
  std::string label;  // in front of the field
  std::string text;   // the field's initial text
  std::string unit;   // behind the field
};

struct FormRequest {
  WindowHandle owner = WindowHandle::kNone;
  std::string caption;
  std::vector<FormField> fields;
};

}  // namespace ui
