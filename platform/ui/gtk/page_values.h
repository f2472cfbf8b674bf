// Values of the page bridge: reading the JavaScript values a request holds, and writing the
// JSON text of a reply.
#pragma once

#include <jsc/jsc.h>

#include <string>
#include <string_view>

namespace ui::gtk {

// Owns one reference of a JSCValue.
class JsRef {
 public:
  explicit JsRef(JSCValue* v) : value_(v) {}
  ~JsRef();
  JsRef(const JsRef&) = delete;
  JsRef& operator=(const JsRef&) = delete;
  JSCValue* get() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }

 private:
  JSCValue* value_;
};

// The text of a value, as JavaScript's String() gives it.
std::string JsString(JSCValue* v);
// The property `name` of an object; null when it is missing or undefined.
JsRef Property(JSCValue* object, const char* name);
// Element `index` of an array.
JsRef Element(JSCValue* array, long index);
// The length of an array; -1 when `v` is none.
long ArrayLength(JSCValue* v);
// A number, when `v` is one.
bool IsNumber(JSCValue* v);
double Number(JSCValue* v);
// Whether `d` is a whole number in the range of a 32-bit integer.
bool IsWholeInt32(double d);
// The whole number `v` holds in that range; 0 for any other value (no handle is 0).
int WholeInt32(JSCValue* v);

// JSON text: a number (null for one that is not finite) and a string (each byte of text that
// is no valid UTF-8 as U+FFFD).
void AppendNumber(double d, std::string& out);
void AppendString(std::string_view text, std::string& out);

}  // namespace ui::gtk
