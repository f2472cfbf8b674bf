/*
 * Writes strings in a quoted form with backslash escapes, where controls below 0x20 and 0x7F
 * become uppercase \xHH and other bytes pass unchanged. ReadQuoted reads one quoted string off the
 * front of a view. Only when it succeeds does it replace *out and move the view past the closing
 * quote. Escaping is shared with the JSON writer through AppendEscaped, and only the control test
 * and the escape form differ.
 */
#include "text/quoted.h"

#include "escaped.h"

namespace text {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// A control character that may not stand unescaped between the quotes.
bool Refused(char c, RawTab tab) {
  // A raw tab is let through only with RawTab::kAllowed. Bytes of 0x80 and above are never
  // refused.
  return IsControl(static_cast<unsigned char>(c)) && !(c == '\t' && tab == RawTab::kAllowed);
}

// Accepts both cases and answers -1 for anything else, so a bad digit after \x fails the read.
int HexDigit(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if (h >= 'A' && h <= 'F') return h - 'A' + 10;
  if (h >= 'a' && h <= 'f') return h - 'a' + 10;
  return -1;
}

}  // namespace

void AppendQuoted(std::string_view s, std::string* out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  AppendEscaped(s, out, IsControl, [](unsigned char c, std::string* to) {
    *to += "\\x";
    to->push_back(kHex[c >> 4]);
    to->push_back(kHex[c & 0xF]);
  });
}

std::string Quoted(std::string_view s) {
  std::string out;
  AppendQuoted(s, &out);
  return out;
}

// On any failure *in and *out are left as they were.
bool ReadQuoted(std::string_view* in, std::string* out, RawTab tab) {
  const std::string_view s = *in;
  if (s.empty() || s.front() != '"') return false;
  // Most texts hold no escape: checked, then copied whole into what *out already holds.
  std::size_t i = 1;
  // Fast path: checks the bytes up to the first quote or backslash.
  for (; i < s.size() && s[i] != '"' && s[i] != '\\'; ++i) {
    if (Refused(s[i], tab)) return false;
  }
  // The input ends without a closing quote.
  if (i == s.size()) return false;
  if (s[i] == '"') {
    // For "\"ab\"=x", i is 3, *out becomes "ab" and the view is left at "=x".
    out->assign(s, 1, i - 1);
    in->remove_prefix(i + 1);
    return true;
  }
  // Escapes build a local string, so *out is untouched if a later byte is refused.
  std::string text(s.substr(1, i - 1));
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      *out = std::move(text);
      in->remove_prefix(i + 1);
      return true;
    }
    if (Refused(c, tab)) return false;
    if (c != '\\') {
      text.push_back(c);
      continue;
    }
    // A backslash as the last byte has nothing to escape.
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\':
        text.push_back('\\');
        break;
      case '"':
        text.push_back('"');
        break;
      case 'n':
        text.push_back('\n');
        break;
      case 'r':
        text.push_back('\r');
        break;
      case 't':
        text.push_back('\t');
        break;
      case 'x': {
        const int high = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
        // Each digit is checked against the end of the input, so "\x4" fails. "\x4a" gives 4*16+10
        // = 74, which is 'J'.
        const int low = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        text.push_back(static_cast<char>(high * 16 + low));
        // Together with the loop's ++i, this skips both hex digits.
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  // Reached only when the input ends before a closing quote.
  return false;
}

}  // namespace text
