// Form dialogs: a few labelled text fields (right-aligned, each with a unit label behind it),
// OK as the default button and Cancel, centred over the owner.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/window.h"

namespace ui {

struct FormField {
  std::string label;  // in front of the field
  std::string text;   // the field's initial text
  std::string unit;   // behind the field
};

// Why a form's texts cannot be taken: the field at fault and the message shown beside it.
struct FormRefusal {
  int field = 0;
  std::string message;
};

struct FormRequest {
  WindowHandle owner = WindowHandle::kNone;
  std::string caption;
  std::vector<FormField> fields;
  // Reads the texts of OK; a refusal keeps the form open with its message beside the field
  // (a toolkit that cannot keep it open answers as Cancel). Null takes every text.
  std::function<std::optional<FormRefusal>(const std::vector<std::string>&)> check;
};

}  // namespace ui
