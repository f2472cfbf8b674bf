// Keys and key events. A key is named by its own code (letters and digits by their upper-case
// character), never by a toolkit's or a window system's number.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/window.h"

namespace ui {

enum class Key : std::int32_t {
  kNone = 0,
  kBackspace = 8,
  kTab = 9,
  kEnter = 13,
  kEscape = 27,
  kSpace = 32,
  // '0'..'9' and 'A'..'Z' are the keys of those characters (CharKey).
  kF1 = 0x100,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
  kF13,
  kF14,
  kF15,
  kF16,
  kF17,
  kF18,
  kF19,
  kF20,
  kF21,
  kF22,
  kF23,
  kF24,
  kInsert = 0x200,
  kDelete,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kLeft,
  kUp,
  kRight,
  kDown,
};

// The key of a letter (either case) or digit; kNone for any other character.
constexpr Key CharKey(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<Key>(c);
  return Key::kNone;
}

// Modifier bits of a key event.
enum Modifier : std::uint32_t { kShift = 1, kCtrl = 2, kAlt = 4 };

struct KeyEvent {
  Key key = Key::kNone;
  std::uint32_t modifiers = 0;                // Modifier bits held
  bool down = true;                           // pressed (true) or released
  WindowHandle target = WindowHandle::kNone;  // the window with the keyboard focus
};

// The key called `name`, ignoring case: "A".."Z", "0".."9", "F1".."F24", "Enter", "Escape",
// "Tab", "Space", "Backspace", "Insert", "Delete", "Home", "End", "PageUp", "PageDown",
// "Left", "Up", "Right", "Down"; nullopt for anything else.
std::optional<Key> KeyFromName(std::string_view name);
// The name of a key as KeyFromName reads it; empty for kNone or an unknown code.
std::string KeyName(Key key);

}  // namespace ui
