// ASCII-only case handling: names compare ignoring the case of ASCII letters alone.
#pragma once

#include <string>
#include <string_view>

namespace text {

char ToLowerAscii(char c);
std::string ToLowerAscii(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Negative, zero or positive, as a < b, a == b, a > b after folding ASCII letters.
int CompareIgnoreCase(std::string_view a, std::string_view b);
std::string_view TrimBlanks(std::string_view s);  // spaces and tabs, CR and LF

}  // namespace text
