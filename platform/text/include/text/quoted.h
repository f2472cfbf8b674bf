// Quoted texts: how the registry file and the INI form of collections write names and values
// that cannot stand bare. The text goes between double quotes, with backslash escapes:
//
//   \\  \"  \n  \r  \t   a backslash, a double quote, a line feed, a carriage return, a tab
//   \xHH                 any one byte, by two hexadecimal digits of either case; written, in
//                        upper case, for the other control characters (below 0x20, and 0x7F)
//
// Every other byte stands for itself, bytes that are not UTF-8 too, so any text survives the
// round trip, and a quoted text never holds a line break.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Appends `s` to *out, quoted and escaped as above.
void AppendQuoted(std::string_view s, std::string* out);
std::string Quoted(std::string_view s);

// Whether a tab may stand unescaped between the quotes. The writer always escapes it; INI
// files written by hand may hold one, the registry file never may.
enum class RawTab { kRefused, kAllowed };

// Reads the quoted text at the front of *in into *out and moves *in past its closing quote.
// False, with *in as it was, when *in does not start with '"', the closing quote is missing,
// an escape is unknown or lacks its two hexadecimal digits, or a control character stands
// unescaped between the quotes (a tab only when `tab` allows it).
bool ReadQuoted(std::string_view* in, std::string* out, RawTab tab = RawTab::kRefused);

}  // namespace text
