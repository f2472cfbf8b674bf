/*
 * Reads request values the way JavaScript would convert them, and writes the numbers and strings
 * of reply JSON. TextOf follows String() and Truthy follows Boolean(). NumberOf also accepts the
 * {"$number": ...} object form, and AppendNumber writes that same form for NaN and the infinities,
 * so a value read by one is written by the other. TextOf relies on IsWholeInt32 and AppendNumber,
 * so the text of a number matches its reply form wherever it is finite.
 */
#include "page_values.h"

#include <glib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "text/json_string.h"

namespace ui::gtk {

std::string TextOf(const JsonValue& v) {
  if (v.is_null()) return "null";
  if (const bool* b = v.boolean()) return *b ? "true" : "false";
  if (const double* d = v.number()) {
    // Whole numbers in 32-bit range print without a point or exponent: 42.0 gives "42", and -0.0
    // casts to 0 and gives "0", as String(-0) does.
    if (IsWholeInt32(*d)) return std::to_string(static_cast<int>(*d));
    if (!std::isfinite(*d)) return std::isnan(*d) ? "NaN" : *d > 0 ? "Infinity" : "-Infinity";
    std::string out;
    // Other finite numbers take AppendNumber's shortest round-trip form: 0.1 gives "0.1".
    AppendNumber(*d, out);
    return out;
  }
  if (const std::string* s = v.string()) return *s;
  if (const JsonValue::Array* items = v.array()) {
    std::string out;
    for (std::size_t i = 0; i < items->size(); ++i) {
      if (i) out += ',';
      // A null item adds nothing between its commas: [null,1] gives ",1", as String([null,1])
      // does.
      if (!(*items)[i].is_null()) out += TextOf((*items)[i]);
    }
    return out;
  }
  return "[object Object]";
}

bool Truthy(const JsonValue& v) {
  if (v.is_null()) return false;
  if (const bool* b = v.boolean()) return *b;
  // Both zeros and NaN are false; every other number is true.
  if (const double* d = v.number()) return *d != 0 && !std::isnan(*d);
  if (const std::string* s = v.string()) return !s->empty();
  return true;
}

std::optional<double> NumberOf(const JsonValue& v) {
  if (const double* d = v.number()) return *d;
  // Find answers null unless v is an object, so a non-null name below means v.object() is
  // non-null.
  const JsonValue* special = v.Find("$number");
  const std::string* name = special ? special->string() : nullptr;
  // The object must hold that one member and no other: {"$number":"NaN","x":1} gives nullopt.
  if (!name || v.object()->size() != 1) return std::nullopt;
  if (*name == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (*name == "Infinity") return std::numeric_limits<double>::infinity();
  if (*name == "-Infinity") return -std::numeric_limits<double>::infinity();
  return std::nullopt;
}

bool IsWholeInt32(double d) {
  // -0.0 passes because trunc keeps it equal. The bounds are inclusive, so 2147483647.0 passes and
  // 2147483648.0 fails.
  return std::isfinite(d) && d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0;
}

int WholeInt32(const JsonValue* v) {
  const double* d = v ? v->number() : nullptr;
  // 3.5, a string or a null pointer all give 0.
  return d && IsWholeInt32(*d) ? static_cast<int>(*d) : 0;
}

void AppendNumber(double d, std::string& out) {
  if (!std::isfinite(d)) {
    // This is the form NumberOf reads back.
    out += std::isnan(d) ? R"({"$number":"NaN"})"
           : d > 0       ? R"({"$number":"Infinity"})"
                         : R"({"$number":"-Infinity"})";
    return;
  }
  char buf[32];
  // Without a format, to_chars writes the shortest text that reads back as the same double; 32
  // bytes hold any such text.
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

void AppendString(std::string_view text, std::string& out) {
  // g_utf8_make_valid puts U+FFFD where bytes are no valid UTF-8. It returns a new string, which
  // is freed after it is appended.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  text::AppendJsonString(valid, &out);
  g_free(valid);
}

}  // namespace ui::gtk
