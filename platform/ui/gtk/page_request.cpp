/*
 * Parses the text a page posts into JsonValue trees, refusing any text over kMaxRequestBytes or
 * any nesting over kMaxRequestDepth. Parse checks the size first, then runs the recursive-descent
 * Parser. The parser advances one position, keeps the first failure with its byte offset, and
 * flags depth failures so they get their own message. ParseMessage looks at the first non-space
 * character: a list is parsed one level shallower, so each item gets the same depth allowance as a
 * lone request. JsonValue::Find reads object members with the last duplicate winning.
 */
#include "page_request.h"

#include <charconv>
#include <cstdint>

namespace ui::gtk {
namespace {

// Each parse step reads from at_ and leaves it just past what it consumed. Every failure returns
// false up the recursion, and error_ keeps only the first reason.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  // `depth` is that of the document's value: 1, or 0 for a list whose items are the requests.
  bool Document(JsonValue* out, int depth) {
    // Only whitespace may follow the value, so "{} x" fails with "text after the request's value".
    if (!Value(out, depth)) return false;
    SkipSpace();
    return at_ == text_.size() || Fail("text after the request's value");
  }
  // The offset is where parsing stopped. For "{" that is "an object's member without a name at
  // byte 1".
  std::string error() const { return error_ + " at byte " + std::to_string(at_); }
  bool too_deep() const { return too_deep_; }

 private:
  bool Fail(const char* what) {
    if (error_.empty()) error_ = what;
    return false;
  }
  void SkipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool Literal(std::string_view word) {
    // Callers set the value before this check, but a mismatch such as "tru" fails the whole parse.
    if (text_.substr(at_, word.size()) != word) return Fail("an unknown word");
    at_ += word.size();
    return true;
  }

  // `depth` counts the arrays and objects this value lies in, itself included.
  bool Value(JsonValue* out, int depth) {
    SkipSpace();
    if (at_ == text_.size()) return Fail("the end of the text where a value was due");
    switch (text_[at_]) {
      case '{':
      case '[':
        // Only lists and objects count toward depth, and the check comes before recursing. A
        // single request starts at depth 1, so 32 nested containers pass and the 33rd is refused.
        // 100000 '[' characters therefore recurse only 33 frames deep.
        if (depth > kMaxRequestDepth) {
          too_deep_ = true;
          return Fail("nesting too deep");
        }
        return text_[at_] == '[' ? ArrayValue(out, depth) : ObjectValue(out, depth);
      case '"': {
        std::string s;
        if (!String(&s)) return false;
        out->value = std::move(s);
        return true;
      }
      case 't':
        out->value = true;
        return Literal("true");
      case 'f':
        out->value = false;
        return Literal("false");
      case 'n':
        out->value = nullptr;
        return Literal("null");
      default:
        // Anything not starting a number fails in Number with "no value". For example, the ']'
        // after the comma in "[1,]".
        return Number(out);
    }
  }

  bool ArrayValue(JsonValue* out, int depth) {
    ++at_;
    JsonValue::Array items;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == ']') {
      ++at_;
      out->value = std::move(items);
      return true;
    }
    while (true) {
      // The item is added first, so that it is parsed in place.
      items.emplace_back();
      if (!Value(&items.back(), depth + 1)) return false;
      SkipSpace();
      if (at_ == text_.size()) return Fail("an unclosed list");
      const char c = text_[at_++];
      if (c == ']') break;
      if (c != ',') return Fail("a list's items not parted by commas");
    }
    out->value = std::move(items);
    return true;
  }

  bool ObjectValue(JsonValue* out, int depth) {
    ++at_;
    JsonValue::Object members;
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '}') {
      ++at_;
      out->value = std::move(members);
      return true;
    }
    while (true) {
      SkipSpace();
      std::string name;
      if (at_ == text_.size() || text_[at_] != '"')
        return Fail("an object's member without a name");
      if (!String(&name)) return false;
      SkipSpace();
      if (at_ == text_.size() || text_[at_] != ':') return Fail("a member's name without ':'");
      ++at_;
      // Members keep their order and duplicates are kept; Find takes the last one.
      members.emplace_back(std::move(name), JsonValue{});
      if (!Value(&members.back().second, depth + 1)) return false;
      SkipSpace();
      if (at_ == text_.size()) return Fail("an unclosed object");
      const char c = text_[at_++];
      if (c == '}') break;
      if (c != ',') return Fail("an object's members not parted by commas");
    }
    out->value = std::move(members);
    return true;
  }

  bool Number(JsonValue* out) {
    // The grammar first (from_chars alone would take "+1", "01", ".5", "1." or "inf").
    const std::size_t start = at_;
    // Advances at_ over a run of ASCII digits and answers whether it found at least one.
    const auto digits = [&] {
      const std::size_t from = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      return at_ > from;
    };
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    // A leading 0 is taken alone, so in "01" the 1 is left over and fails as text after the value.
    if (at_ < text_.size() && text_[at_] == '0') {
      ++at_;
    } else if (!digits()) {
      return Fail("no value");
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      if (!digits()) return Fail("a number without digits after its point");
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (!digits()) return Fail("a number without digits in its exponent");
    }
    double d = 0;
    const auto r = std::from_chars(text_.data() + start, text_.data() + at_, d);
    // from_chars reports a number such as "1e999" as out of range. The end check makes sure it
    // read exactly the span the grammar accepted.
    if (r.ec != std::errc() || r.ptr != text_.data() + at_) return Fail("a number out of range");
    out->value = d;
    return true;
  }

  // Four hex digits after "\u".
  bool Hex4(std::uint32_t* out) {
    // at_ never passes the end of the text, so this subtraction cannot wrap.
    if (text_.size() - at_ < 4) return Fail("a short \\u escape");
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        v |= static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        v |= static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return Fail("a \\u escape that is not hexadecimal");
      }
    }
    *out = v;
    return true;
  }

  // Encodes one code point as 1 to 4 UTF-8 bytes: U+00E9 becomes 0xC3 0xA9.
  static void AppendUtf8(std::uint32_t c, std::string& out) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }

  bool String(std::string* out) {
    ++at_;  // the opening quote
    while (true) {
      const std::size_t run = at_;
      // Plain bytes are copied in runs by a single append. Bytes of 0x80 and above go through as
      // they are, while control bytes below 0x20 stop the run and fail.
      while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\\' &&
             static_cast<unsigned char>(text_[at_]) >= 0x20) {
        ++at_;
      }
      out->append(text_.substr(run, at_ - run));
      if (at_ == text_.size()) return Fail("an unclosed string");
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') return Fail("a control character in a string");
      if (at_ == text_.size()) return Fail("an unclosed string");
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          *out += e;
          break;
        case 'b':
          *out += '\b';
          break;
        case 'f':
          *out += '\f';
          break;
        case 'n':
          *out += '\n';
          break;
        case 'r':
          *out += '\r';
          break;
        case 't':
          *out += '\t';
          break;
        case 'u': {
          std::uint32_t c1 = 0;
          if (!Hex4(&c1)) return false;
          if (c1 >= 0xD800 && c1 < 0xDC00 && text_.substr(at_, 2) == "\\u") {
            // A high surrogate: with a low one after it, one character.
            const std::size_t back = at_;
            at_ += 2;
            std::uint32_t c2 = 0;
            if (!Hex4(&c2)) return false;
            if (c2 >= 0xDC00 && c2 < 0xE000) {
              AppendUtf8(0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00), *out);
              break;
            }
            // Not a low surrogate: the parser rewinds so that the second escape is read again on
            // its own.
            at_ = back;
          }
          // A lone surrogate, high or low, becomes U+FFFD.
          AppendUtf8(c1 >= 0xD800 && c1 < 0xE000 ? 0xFFFD : c1, *out);
          break;
        }
        default:
          return Fail("an unknown escape in a string");
      }
    }
  }

  // A view: the text passed to the constructor must outlive the parser.
  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
  bool too_deep_ = false;
};

}  // namespace

const JsonValue* JsonValue::Find(std::string_view name) const {
  const Object* members = object();
  if (!members) return nullptr;
  // Searching from the end makes the last duplicate win: in {"op":"get","op":"put"} the op is
  // "put". A value that is not an object has no members.
  for (auto it = members->rbegin(); it != members->rend(); ++it) {
    if (it->first == name) return &it->second;
  }
  return nullptr;
}

namespace {

// The value of `text`, the document's value at `depth`.
std::optional<JsonValue> Parse(std::string_view text, int depth, std::string* error) {
  // Checked before any parsing, so oversized text is never walked; a text of exactly
  // kMaxRequestBytes is allowed.
  if (text.size() > kMaxRequestBytes) {
    *error = "the request is larger than " + std::to_string(kMaxRequestBytes) + " bytes";
    return std::nullopt;
  }
  Parser parser(text);
  JsonValue value;
  if (!parser.Document(&value, depth)) {
    *error = parser.too_deep() ? "the request is nested deeper than " +
                                     std::to_string(kMaxRequestDepth) + " levels"
                               : "the request is no JSON text: " + parser.error();
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<JsonValue> ParseRequest(std::string_view text, std::string* error) {
  return Parse(text, 1, error);
}

std::optional<PageMessage> ParseMessage(std::string_view text, std::string* error) {
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  // Only the first non-space character decides; empty or blank text is not a list and fails in
  // Parse.
  const bool list = first != std::string_view::npos && text[first] == '[';
  std::optional<JsonValue> value = Parse(text, list ? 0 : 1, error);
  if (!value) return std::nullopt;
  PageMessage message;
  message.list = list;
  if (list) {
    // The text began with '[' and parsed, so its value is an array.
    message.requests = std::move(std::get<JsonValue::Array>(value->value));
  } else {
    // Any single JSON value becomes one request. For example '42', which has no "op" and so is
    // reported as a request the program does not know.
    message.requests.push_back(std::move(*value));
  }
  return message;
}

}  // namespace ui::gtk
