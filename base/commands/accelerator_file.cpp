/*
 * Parses an accelerator file into a map from chord code to command name. The text is split at each
 * '\n' and every line is trimmed; empty lines and lines starting with '#' are skipped. Any other
 * line must have an '='. The text before the first '=' goes to ParseChord, which turns it into
 * modifier bits and a key, and the trimmed text after it must be a command name. The first bad
 * line stops the parse, and the error names its line number, counting from 1.
 */
#include "commands/accelerator_file.h"

#include "text/ascii.h"

namespace base {
namespace {

constexpr std::size_t kMaxCommandName = 64;

// A command name is 1 to 64 ASCII letters, digits, '_' or '.'.
bool IsCommandName(std::string_view s) {
  if (s.empty() || s.size() > kMaxCommandName) return false;
  for (const char c : s) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// "Ctrl+Shift+F5" -> the chord code; nullopt with *why.
std::optional<std::uint64_t> ParseChord(std::string_view text, std::string* why) {
  // Every '+'-separated part before the last must be a different modifier, and the last part is
  // the key. "Ctrl+Shift+F5" sets kCtrl, then kShift, then looks up "F5". "Ctrl+" and
  // "Ctrl+Ctrl+A" fail.
  std::uint32_t modifiers = 0;
  for (;;) {
    const std::size_t plus = text.find('+');
    const std::string_view part =
        text::TrimBlanks(plus == std::string_view::npos ? text : text.substr(0, plus));
    if (part.empty()) {
      *why = "a key or modifier is missing";
      return std::nullopt;
    }
    if (plus == std::string_view::npos) {
      const auto key = ui::KeyFromName(part);
      if (!key) {
        *why = "\"" + std::string(part) + "\" is no key name";
        return std::nullopt;
      }
      return ChordCode(*key, modifiers);
    }
    std::uint32_t bit = 0;
    if (text::EqualsIgnoreCase(part, "Ctrl")) bit = ui::kCtrl;
    if (text::EqualsIgnoreCase(part, "Shift")) bit = ui::kShift;
    if (text::EqualsIgnoreCase(part, "Alt")) bit = ui::kAlt;
    if (bit == 0) {
      *why = "\"" + std::string(part) + "\" is no modifier (Ctrl, Shift, Alt)";
      return std::nullopt;
    }
    if (modifiers & bit) {
      *why = "\"" + std::string(part) + "\" is given twice";
      return std::nullopt;
    }
    modifiers |= bit;
    text = text.substr(plus + 1);
  }
}

}  // namespace

std::optional<AcceleratorBindings> ParseAccelerators(std::string_view text, std::string* error) {
  if (text.size() > kMaxAcceleratorFileBytes) {
    *error = "larger than " + std::to_string(kMaxAcceleratorFileBytes) + " bytes";
    return std::nullopt;
  }
  AcceleratorBindings bindings;
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view raw = text.substr(start, end - start);
    // After the last line, start passes the size and ends the loop.
    start = end + 1;
    ++number;
    const auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return std::nullopt;
    };
    if (raw.find('\0') != std::string_view::npos) return fail("a NUL byte");
    const std::string_view line = text::TrimBlanks(raw);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return fail("no \"=\" between the key and the command");
    std::string why;
    const auto chord = ParseChord(line.substr(0, equals), &why);
    if (!chord) return fail(why);
    const std::string_view command = text::TrimBlanks(line.substr(equals + 1));
    if (!IsCommandName(command)) {
      return fail("\"" + std::string(command) + "\" is no command name");
    }
    // try_emplace keeps the first binding. "Shift+Ctrl+F5" after "Ctrl+Shift+F5" gives the same
    // chord code, because the modifier bits are OR'ed, so it fails as bound twice.
    if (!bindings.try_emplace(*chord, command).second) {
      return fail("the key \"" + std::string(text::TrimBlanks(line.substr(0, equals))) +
                  "\" is bound twice");
    }
  }
  // The error is cleared only on success.
  error->clear();
  return bindings;
}

}  // namespace base
