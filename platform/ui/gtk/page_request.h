// A page's message as bridge.js sends it: JSON text (RFC 8259) of one request, or of a list of
// the requests the page issued together, read into a tree of values. The text is outside
// input: it is refused at once, with the reason, when it is larger or nested deeper than the
// bounds below, which a real page never meets (its requests are a few hundred bytes, four
// levels deep); parsing takes time linear in the text and a stack of at most kMaxRequestDepth
// frames.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ui::gtk {

inline constexpr std::size_t kMaxRequestBytes = std::size_t{1} << 20;
inline constexpr int kMaxRequestDepth = 32;

// One JSON value. Numbers are doubles as JSON.parse reads them; strings UTF-8, an escaped
// lone surrogate as U+FFFD; an object's members in their order, names as written.
struct JsonValue {
  using Array = std::vector<JsonValue>;
  using Object = std::vector<std::pair<std::string, JsonValue>>;
  std::variant<std::nullptr_t, bool, double, std::string, Array, Object> value = nullptr;

  bool is_null() const { return std::holds_alternative<std::nullptr_t>(value); }
  const bool* boolean() const { return std::get_if<bool>(&value); }
  const double* number() const { return std::get_if<double>(&value); }
  const std::string* string() const { return std::get_if<std::string>(&value); }
  const Array* array() const { return std::get_if<Array>(&value); }
  const Object* object() const { return std::get_if<Object>(&value); }
  // The member `name` of an object (the last of that name, as JSON.parse keeps it); null for
  // none or when this is no object.
  const JsonValue* Find(std::string_view name) const;
};

// The value of `text`; nullopt with `*error` (the bound it passed, or where the text is no
// JSON) otherwise.
std::optional<JsonValue> ParseRequest(std::string_view text, std::string* error);

// A message: one request, or the list of requests a page issued in one turn, which one reply
// answers (a list of their replies, in order).
struct PageMessage {
  std::vector<JsonValue> requests;
  bool list = false;  // the requests came as a list
};

// The message of `text`: a list when the text's value is one, its requests each nested at
// most kMaxRequestDepth levels (the list not counted), the whole text within kMaxRequestBytes;
// else one request as ParseRequest reads it. Nullopt with `*error` as ParseRequest's.
std::optional<PageMessage> ParseMessage(std::string_view text, std::string* error);

}  // namespace ui::gtk
