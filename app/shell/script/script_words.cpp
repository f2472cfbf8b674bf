/*
 * Splits a script line into bare and quoted words, then turns a word into a Variant or a key
 * chord, and a Variant into the form the transcript writes. SplitScriptWords feeds RunLine.
 * ScriptValue and DescribeValue build and print page-action arguments, and ParseKeyChord serves
 * "key" lines.
 */
#include "shell/script/script_words.h"

#include <charconv>

#include "text/ascii.h"
#include "text/number.h"
#include "text/quoted.h"

namespace tessaron {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// from_chars refuses a leading '+', so it is dropped first. The whole text must parse, and values
// beyond 32 bits fail, so they fall through to a double.
std::optional<LONG> ParseLong(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  LONG v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

}  // namespace

// A quote may only start a word. A bare word keeps any quote inside it, so a"b is one word. An
// empty or all-blank line gives an empty list.
std::optional<std::vector<ScriptWord>> SplitScriptWords(std::string_view line, std::string* error) {
  std::vector<ScriptWord> words;
  std::size_t i = 0;
  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) return words;
    if (line[i] == '"') {
      std::string_view rest = line.substr(i);
      std::string text;
      if (!text::ReadQuoted(&rest, &text, text::RawTab::kAllowed)) {
        *error = "a quoted text is not closed or holds an unknown escape";
        return std::nullopt;
      }
      // The new position is the length that ReadQuoted consumed.
      i = line.size() - rest.size();
      if (i < line.size() && !IsBlank(line[i])) {
        *error = "a quoted text runs into the next word";
        return std::nullopt;
      }
      words.push_back({std::move(text), true});
      continue;
    }
    const std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    words.push_back({std::string(line.substr(start, i - start)), false});
  }
}

// Integers are tried before decimals, so "12" becomes an integer and "1.5" a double. true and
// false are checked only after the numbers fail.
Variant ScriptValue(const ScriptWord& word) {
  if (word.quoted) return Variant(word.text);
  if (const auto v = ParseLong(word.text)) return Variant(*v);
  if (const auto d = text::ParseDouble(word.text)) return Variant(*d);
  if (word.text == "true") return Variant(true);
  if (word.text == "false") return Variant(false);
  return Variant(word.text);
}

std::string DescribeValue(const Variant& value) {
  switch (value.vt()) {
    case VT_EMPTY:
      return "empty";
    case VT_NULL:
      return "null";
    case VT_BSTR:
      return text::Quoted(value.bstrVal());
    case VT_BOOL:
      return value.boolVal() != VARIANT_FALSE ? "true" : "false";
    case VT_R8:
      return text::FormatShortest(value.dblVal());
    case VT_DISPATCH:
      return value.pdispVal() ? "object" : "null";
    case VT_UNKNOWN:
      return value.punkVal() ? "object" : "null";
    default: {
      std::string s;
      // Other types go through VariantToString, and "?" is written when that conversion fails.
      return VariantToString(value, &s) == S_OK ? s : "?";
    }
  }
}

// Peels "Mod+" prefixes until no '+' is left or the '+' is the last character; the rest must be a
// key name. For "Ctrl++", "Ctrl" is peeled off, then "+" ends the loop and is read as the key
// name.
std::optional<KeyChord> ParseKeyChord(std::string_view chord) {
  KeyChord parsed;
  for (;;) {
    const std::size_t plus = chord.find('+');
    if (plus == std::string_view::npos || plus + 1 == chord.size()) break;
    const std::string_view part = chord.substr(0, plus);
    std::uint32_t bit = 0;
    if (text::EqualsIgnoreCase(part, "Ctrl")) bit = ui::kCtrl;
    if (text::EqualsIgnoreCase(part, "Shift")) bit = ui::kShift;
    if (text::EqualsIgnoreCase(part, "Alt")) bit = ui::kAlt;
    if (bit == 0 || (parsed.modifiers & bit)) return std::nullopt;
    parsed.modifiers |= bit;
    chord.remove_prefix(plus + 1);
  }
  const auto key = ui::KeyFromName(chord);
  if (!key) return std::nullopt;
  parsed.key = *key;
  return parsed;
}

}  // namespace tessaron
