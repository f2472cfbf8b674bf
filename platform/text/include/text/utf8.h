// Unicode code points as UTF-8 and as XML characters.
#pragma once

#include <cstdint>
#include <string>

namespace text {

// Appends `cp` (at most 0x10FFFF) to `out` as UTF-8.
void AppendUtf8(std::uint32_t cp, std::string* out);
// Whether `cp` may stand in an XML 1.0 document (the Char production).
bool IsXmlChar(std::uint32_t cp);

}  // namespace text
