// The words of a headless script line, and what they stand for: values handed to commands
// and page objects, and key chords. The grammar is in docs/headless.md.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com/variant.h"
#include "ui/key.h"

namespace tessaron {

struct ScriptWord {
  std::string text;
  bool quoted = false;  // written in double quotes: always a text
};

// The words of `line`: bare words end at blanks; a word starting with '"' is a quoted text
// with the escapes \\ \" \n \r \t \xHH. nullopt, with *error saying why, for a quoted word
// that is not closed or holds an unknown escape, or a quote that runs into a bare word.
std::optional<std::vector<ScriptWord>> SplitScriptWords(std::string_view line, std::string* error);

// The value a word stands for: a quoted word is a text; a bare word is a 32-bit integer
// ("-12"), a plain decimal ("1.5", "2e3"), true or false, else the text itself.
Variant ScriptValue(const ScriptWord& word);

// A value as the transcript writes it: texts quoted, numbers in the system's grammar, true,
// false, empty, null, or object.
std::string DescribeValue(const Variant& value);

// A key chord "Ctrl+Shift+F5": modifiers Ctrl, Shift and Alt (case ignored), each before '+',
// then one key name of ui::KeyFromName; nullopt for anything else.
struct KeyChord {
  ui::Key key = ui::Key::kNone;
  std::uint32_t modifiers = 0;
};
std::optional<KeyChord> ParseKeyChord(std::string_view chord);

}  // namespace tessaron
