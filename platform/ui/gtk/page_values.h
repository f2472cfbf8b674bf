// Values of the page bridge: reading the values of a request (page_request.h), and writing the
// JSON text of a reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "page_request.h"

namespace ui::gtk {

// The text of a value, as JavaScript's String() gives it for what JSON holds ("null",
// "true", 42, the string itself; a list's items joined by commas, "[object Object]").
std::string TextOf(const JsonValue& v);
// The truth of a value, as JavaScript's Boolean() gives it.
bool Truthy(const JsonValue& v);
// A number, or one that JSON cannot write ({"$number": "NaN", "Infinity" or "-Infinity"}, as
// bridge.js sends it); nullopt for any other value.
std::optional<double> NumberOf(const JsonValue& v);
// Whether `d` is a whole number in the range of a 32-bit integer.
bool IsWholeInt32(double d);
// The whole number `v` holds in that range; 0 for any other value or none (no handle is 0).
int WholeInt32(const JsonValue* v);

// JSON text: a number (one that JSON cannot write, NaN or an infinity, as {"$number": "NaN"},
// "Infinity" or "-Infinity", which bridge.js turns back into the number) and a string (each
// byte of text that is no valid UTF-8 as U+FFFD).
void AppendNumber(double d, std::string& out);
void AppendString(std::string_view text, std::string& out);

}  // namespace ui::gtk
