/*
 * Turns key names into Key values and back. A single character goes through CharKey, so a letter
 * reads in either case and is written back in upper case. Names from the fixed table match
 * ignoring case, and "F1" to "F24" map onto the run of keys from Key::kF1. KeyName tries the same
 * three ways in the same order, so every name it writes reads back as the same key.
 */
#include "ui/key.h"

#include <array>
#include <utility>

#include "text/ascii.h"

namespace ui {
namespace {

constexpr std::array<std::pair<const char*, Key>, 15> kNamedKeys{{
    {"Enter", Key::kEnter},
    {"Escape", Key::kEscape},
    {"Tab", Key::kTab},
    {"Space", Key::kSpace},
    {"Backspace", Key::kBackspace},
    {"Insert", Key::kInsert},
    {"Delete", Key::kDelete},
    {"Home", Key::kHome},
    {"End", Key::kEnd},
    {"PageUp", Key::kPageUp},
    {"PageDown", Key::kPageDown},
    {"Left", Key::kLeft},
    {"Up", Key::kUp},
    {"Right", Key::kRight},
    {"Down", Key::kDown},
}};

constexpr int kFunctionKeys = 24;

}  // namespace

std::optional<Key> KeyFromName(std::string_view name) {
  // Comes first so a one-character name never reaches the table or the F-key test. A character
  // that CharKey maps to kNone, such as "+", falls through and ends as nullopt.
  if (name.size() == 1 && CharKey(name[0]) != Key::kNone) return CharKey(name[0]);
  for (const auto& [text, key] : kNamedKeys) {
    if (text::EqualsIgnoreCase(name, text)) return key;
  }
  // Takes one or two digits after F or f. For "F12", n = 12 and the result is kF1 + 11. "F01" is
  // refused by the leading-zero test, and "F0" and "F25" by the range test.
  if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    for (const char c : name.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (name[1] != '0' && n >= 1 && n <= kFunctionKeys) {
      return static_cast<Key>(static_cast<int>(Key::kF1) + n - 1);
    }
  }
  return std::nullopt;
}

std::string KeyName(Key key) {
  const int code = static_cast<int>(key);
  // A character key's code is its character. The round trip through CharKey keeps other keys whose
  // code happens to lie below 128 from being written as characters.
  if (code > 0 && code < 128 && CharKey(static_cast<char>(code)) == key) {
    return std::string(1, static_cast<char>(code));
  }
  for (const auto& [text, named] : kNamedKeys) {
    if (named == key) return text;
  }
  // The reverse of the F-key arithmetic in KeyFromName, which relies on the F keys being
  // consecutive from kF1.
  const int f = code - static_cast<int>(Key::kF1);
  if (f >= 0 && f < kFunctionKeys) return "F" + std::to_string(f + 1);
  return {};
}

}  // namespace ui
