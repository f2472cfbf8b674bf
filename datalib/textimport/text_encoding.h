// The two encodings delimited text files come in: UTF-8, and the Windows-1252 code page of
// older instrument exports. Texts the library hands out are always UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaronlib {

// True when `s` is well-formed UTF-8 (no overlong forms, surrogates or code points above
// U+10FFFF).
bool IsValidUtf8(std::string_view s);

// The character of Windows-1252 byte `b`. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same number.
char32_t Cp1252Character(unsigned char b);

// Appends `s`, read as Windows-1252, to `out` as UTF-8.
void AppendCp1252AsUtf8(std::string_view s, std::string* out);

// The first character of a non-empty text: decoded from UTF-8 when `utf8`, else the
// Windows-1252 character of its first byte. U+FFFD for a UTF-8 text that does not start
// with a whole character.
char32_t FirstCharacter(std::string_view s, bool utf8);

}  // namespace tessaronlib
