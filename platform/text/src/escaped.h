#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends `s` to `out` between double quotes, with a backslash before a quote or a backslash
// and \n, \r, \t for those controls; any other character for which `is_control` holds is
// written by `escape_control(c, out)`. The quoted and JSON forms differ only in those two.
template <class IsControl, class EscapeControl>
void AppendEscaped(std::string_view s, std::string* out, IsControl is_control,
                   EscapeControl escape_control) {
  out->push_back('"');
  for (const char c : s) {
    switch (c) {
      case '\\':
        *out += "\\\\";
        break;
      case '"':
        *out += "\\\"";
        break;
      case '\n':
        *out += "\\n";
        break;
      case '\r':
        *out += "\\r";
        break;
      case '\t':
        *out += "\\t";
        break;
      default:
        if (const auto u = static_cast<unsigned char>(c); is_control(u)) {
          escape_control(u, out);
        } else {
          out->push_back(c);
        }
    }
  }
  out->push_back('"');
}

}  // namespace text
