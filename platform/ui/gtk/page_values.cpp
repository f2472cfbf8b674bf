#include "page_values.h"

#include <charconv>
#include <cmath>

#include "text/json_string.h"

namespace ui::gtk {

JsRef::~JsRef() {
  if (value_) g_object_unref(value_);
}

std::string JsString(JSCValue* v) {
  char* text = jsc_value_to_string(v);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

JsRef Property(JSCValue* object, const char* name) {
  if (!jsc_value_is_object(object) || !jsc_value_object_has_property(object, name)) {
    return JsRef(nullptr);
  }
  JSCValue* v = jsc_value_object_get_property(object, name);
  if (v && jsc_value_is_undefined(v)) {
    g_object_unref(v);
    return JsRef(nullptr);
  }
  return JsRef(v);
}

JsRef Element(JSCValue* array, long index) {
  return JsRef(jsc_value_object_get_property_at_index(array, static_cast<guint>(index)));
}

long ArrayLength(JSCValue* v) {
  if (!v || !jsc_value_is_array(v)) return -1;
  JsRef length(jsc_value_object_get_property(v, "length"));
  return length ? static_cast<long>(jsc_value_to_double(length.get())) : -1;
}

bool IsNumber(JSCValue* v) { return v && jsc_value_is_number(v); }

double Number(JSCValue* v) { return jsc_value_to_double(v); }

bool IsWholeInt32(double d) {
  return std::isfinite(d) && d == std::trunc(d) && d >= -2147483648.0 && d <= 2147483647.0;
}

int WholeInt32(JSCValue* v) {
  const double d = IsNumber(v) ? Number(v) : 0;
  return IsWholeInt32(d) ? static_cast<int>(d) : 0;
}

void AppendNumber(double d, std::string& out) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, d);
  out.append(buf, r.ptr);
}

void AppendString(std::string_view text, std::string& out) {
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  text::AppendJsonString(valid, &out);
  g_free(valid);
}

}  // namespace ui::gtk
