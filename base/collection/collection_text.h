// Text helpers shared by the collection file formats: the names of value types and the
// exact text form of each value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "com/variant.h"

namespace base {

// "string", "i2", "i4", "ui1", "r8", "date", "bool", "empty", "null"; nullopt for types
// the files cannot hold (objects).
std::optional<std::string_view> ValueTypeName(VARTYPE vt);
std::optional<VARTYPE> ValueTypeFromName(std::string_view name);

// The text of a value that reads back identically with ParseValueText: integers in
// decimal, doubles and dates in the shortest exact decimal form ("nan", "inf", "-inf" for
// the non-finite ones), booleans "true"/"false", empty and null as "".
std::string ValueText(const Variant& v);
// Reads the text of a value of type `vt`; nullopt when it is malformed or out of range.
// Booleans accept "true", "false", "-1", "1" and "0".
std::optional<Variant> ParseValueText(VARTYPE vt, std::string_view text);

// True when `s` is well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

}  // namespace base
