// A text as a JSON string: between double quotes, with the escapes JSON requires (\" \\ \n
// \r \t, and \u00XX for the other control characters); every other byte as it is, so UTF-8
// passes through. The caller makes sure the text is UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends `s` to *out as a JSON string.
void AppendJsonString(std::string_view s, std::string* out);

}  // namespace text
