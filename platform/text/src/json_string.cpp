#include "text/json_string.h"

#include "escaped.h"

namespace text {

void AppendJsonString(std::string_view s, std::string* out) {
  static constexpr char kHex[] = "0123456789abcdef";
  AppendEscaped(
      s, out, [](unsigned char c) { return c < 0x20; },
      [](unsigned char c, std::string* to) {
        *to += "\\u00";
        to->push_back(kHex[c >> 4]);
        to->push_back(kHex[c & 0xF]);
      });
}

}  // namespace text
