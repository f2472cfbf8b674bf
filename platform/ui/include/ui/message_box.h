// Message boxes: a text under a caption with OK or Yes and No, and an icon.
#pragma once

#include <string>

#include "ui/window.h"

namespace ui {

// The answers of a message box, as the program's callers count them.
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

enum class MessageButtons { kOk, kYesNo };
enum class MessageIcon { kNone, kWarning, kError };

struct MessageBoxRequest {
  WindowHandle owner = WindowHandle::kNone;  // kNone: a box of its own
  std::string text;
  std::string caption;
  MessageButtons buttons = MessageButtons::kOk;
  MessageIcon icon = MessageIcon::kNone;
};

}  // namespace ui
