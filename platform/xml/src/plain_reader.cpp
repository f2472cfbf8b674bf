#include "plain_reader.h"

#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "text/utf8.h"

namespace xml::detail {
namespace {

using text::AppendUtf8;
using text::IsXmlChar;

// Larger documents are left to libxml2 and its own size guards.
constexpr std::size_t kMostBytes = 1u << 20;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// The length in bytes of the character at `at` when it is well-formed UTF-8 (shortest form,
// no surrogate) and an XML character; 0 otherwise.
std::size_t CharLength(std::string_view s, std::size_t at) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  if (b0 < 0x80) return IsXmlChar(b0) ? 1 : 0;
  std::size_t length = 0;
  std::uint32_t cp = 0, least = 0;
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, least = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, least = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (s.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[at + i]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return cp >= least && IsXmlChar(cp) ? length : 0;
}

// Bytes that are XML characters by themselves: ASCII from the space on, tab, LF and CR; the
// text table leaves out those that end a run of plain text ('<', '&', and ']' of "]]>").
constexpr std::array<bool, 256> ByteTable(std::string_view left_out) {
  std::array<bool, 256> table{};
  for (int c = 0x20; c < 0x80; ++c) table[c] = true;
  table['\t'] = table['\n'] = table['\r'] = true;
  for (const char c : left_out) table[static_cast<unsigned char>(c)] = false;
  return table;
}
constexpr std::array<bool, 256> kAsciiChar = ByteTable("");
constexpr std::array<bool, 256> kPlainText = ByteTable("<&]");

// The first position from `at` on, before `stop`, whose byte `table` does not take.
std::size_t SkipBytes(std::string_view s, std::size_t at, std::size_t stop,
                      const std::array<bool, 256>& table) {
  while (at < stop && table[static_cast<unsigned char>(s[at])]) ++at;
  return at;
}

// Whether [at, stop) holds XML characters only; most are ASCII, taken a byte at a time.
bool AllChars(std::string_view s, std::size_t at, std::size_t stop) {
  for (;;) {
    at = SkipBytes(s, at, stop, kAsciiChar);
    if (at >= stop) return true;
    const std::size_t n = CharLength(s, at);
    if (n == 0) return false;
    at += n;
  }
}

class PlainReader {
 public:
  PlainReader(std::string_view s, const Limits& limits, Tree* tree)
      : s_(s), limits_(limits), tree_(tree) {}

  bool Read() {
    if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    if (s_.substr(pos_).starts_with("<?xml") && pos_ + 5 < s_.size() && IsSpace(s_[pos_ + 5]) &&
        !Declaration()) {
      return false;
    }
    if (!Misc()) return false;
    if (AtEnd() || s_[pos_] != '<' || !Element()) return false;
    return Misc() && AtEnd();
  }

 private:
  bool AtEnd() const { return pos_ >= s_.size(); }
  bool Next(std::string_view text) {
    if (!s_.substr(pos_).starts_with(text)) return false;
    pos_ += text.size();
    return true;
  }
  bool Space() {
    const std::size_t from = pos_;
    while (!AtEnd() && IsSpace(s_[pos_])) ++pos_;
    return pos_ > from;
  }
  bool Name(std::string_view* name) {
    const std::size_t from = pos_;
    if (AtEnd() || !IsNameStart(s_[pos_])) return false;
    while (!AtEnd() && IsNameChar(s_[pos_])) ++pos_;
    *name = s_.substr(from, pos_ - from);
    return true;
  }
  // A quoted value of the declaration, one of `accepted` (ASCII case ignored when `any_case`).
  bool DeclarationValue(std::string_view attribute,
                        std::initializer_list<std::string_view> accepted, bool any_case) {
    std::string_view name;
    if (!Name(&name) || name != attribute) return false;
    Space();
    if (!Next("=")) return false;
    Space();
    if (AtEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) return false;
    const char quote = s_[pos_++];
    const std::size_t end = s_.find(quote, pos_);
    if (end == std::string_view::npos) return false;
    const std::string_view value = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    for (const std::string_view a : accepted) {
      if (value.size() != a.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < a.size() && same; ++i) {
        const char c =
            any_case && value[i] >= 'a' && value[i] <= 'z' ? value[i] - 'a' + 'A' : value[i];
        same = c == a[i];
      }
      if (same) return true;
    }
    return false;
  }
  // <?xml version="1.0" [encoding="UTF-8"] [standalone="yes"|"no"] ?>
  bool Declaration() {
    pos_ += 5;
    Space();
    if (!DeclarationValue("version", {"1.0"}, false)) return false;
    bool space = Space();
    if (space && s_.substr(pos_).starts_with("encoding")) {
      if (!DeclarationValue("encoding", {"UTF-8"}, true)) return false;
      space = Space();
    }
    if (space && s_.substr(pos_).starts_with("standalone")) {
      if (!DeclarationValue("standalone", {"yes", "no"}, false)) return false;
      Space();
    }
    return Next("?>");
  }
  // Comments, processing instructions and white space, before or after the document element.
  bool Misc() {
    for (;;) {
      Space();
      if (AtEnd() || s_[pos_] != '<' || pos_ + 1 >= s_.size()) return true;
      if (s_[pos_ + 1] == '?') {
        if (!Instruction()) return false;
      } else if (s_[pos_ + 1] == '!') {
        if (!Comment()) return false;
      } else {
        return true;
      }
    }
  }
  // Characters up to `end`, each an XML character; false when `end` never comes.
  bool CharsUpTo(std::string_view end) {
    const std::size_t stop = s_.find(end, pos_);
    if (stop == std::string_view::npos || !AllChars(s_, pos_, stop)) return false;
    pos_ = stop + end.size();
    return true;
  }
  bool Comment() {
    if (!Next("<!--")) return false;
    const std::size_t dashes = s_.find("--", pos_);
    if (dashes == std::string_view::npos || dashes + 2 >= s_.size() || s_[dashes + 2] != '>') {
      return false;
    }
    return CharsUpTo("-->");
  }
  bool Instruction() {
    pos_ += 2;
    std::string_view target;
    if (!Name(&target)) return false;
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l') {
      return false;
    }
    if (Next("?>")) return true;
    return Space() && CharsUpTo("?>");
  }
  // A reference after '&': its character appended to `out` (when not null).
  bool Reference(std::string* out) {
    std::uint32_t cp = 0;
    if (Next("#x")) {
      const std::size_t from = pos_;
      for (; !AtEnd() && std::isxdigit(static_cast<unsigned char>(s_[pos_])); ++pos_) {
        const char c = s_[pos_];
        cp = cp * 16 + (c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        if (cp > 0x10FFFF) return false;
      }
      if (pos_ == from) return false;
    } else if (Next("#")) {
      const std::size_t from = pos_;
      for (; !AtEnd() && s_[pos_] >= '0' && s_[pos_] <= '9'; ++pos_) {
        cp = cp * 10 + (s_[pos_] - '0');
        if (cp > 0x10FFFF) return false;
      }
      if (pos_ == from) return false;
    } else {
      std::string_view name;
      if (!Name(&name)) return false;
      cp = name == "lt"     ? '<'
           : name == "gt"   ? '>'
           : name == "amp"  ? '&'
           : name == "apos" ? '\''
           : name == "quot" ? '"'
                            : 0;
    }
    if (!IsXmlChar(cp) || !Next(";")) return false;
    if (out) AppendUtf8(cp, out);
    return true;
  }
  // The attributes of a start tag and its end; `empty` tells whether it closed the element.
  bool Attributes(bool* empty) {
    *empty = false;
    std::vector<std::string_view> seen;
    for (;;) {
      const bool space = Space();
      if (Next("/>")) return *empty = true;
      if (Next(">")) return true;
      std::string_view name;
      if (!space || !Name(&name) || name == "xmlns") return false;
      for (const std::string_view n : seen) {
        if (n == name) return false;
      }
      seen.push_back(name);
      Space();
      if (!Next("=")) return false;
      Space();
      if (AtEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) return false;
      const char quote = s_[pos_++];
      for (;;) {
        if (AtEnd() || s_[pos_] == '<') return false;
        if (s_[pos_] == quote) break;
        if (s_[pos_] == '&') {
          ++pos_;
          if (!Reference(nullptr)) return false;
          continue;
        }
        const std::size_t n = CharLength(s_, pos_);
        if (n == 0) return false;
        pos_ += n;
      }
      ++pos_;
    }
  }
  // Characters of a text or a CDATA section up to `stop` (excluded), line ends normalized,
  // appended to the content of the innermost open element.
  void AppendRun(std::size_t stop) {
    Segment& piece = tree_->OpenText(open_.back());
    std::string& text = tree_->text;
    const std::string_view run = s_.substr(0, stop);  // a search for '\r' ends at the run's end
    while (pos_ < stop) {
      const std::size_t cr = run.find('\r', pos_);
      const std::size_t end = cr < stop ? cr : stop;
      text.append(s_, pos_, end - pos_);
      pos_ = end;
      if (pos_ < stop) {
        text += '\n';
        pos_ += pos_ + 1 < stop && s_[pos_ + 1] == '\n' ? 2 : 1;
      }
    }
    tree_->Extend(piece);
  }
  // A reference in text, its character appended to the innermost open element.
  bool TextReference() {
    Segment& piece = tree_->OpenText(open_.back());
    if (!Reference(&tree_->text)) return false;
    tree_->Extend(piece);
    return true;
  }
  // Plain characters from here: each an XML character, none of "]]>".
  std::size_t PlainRunEnd() {
    std::size_t at = pos_;
    for (;;) {
      at = SkipBytes(s_, at, s_.size(), kPlainText);
      if (at == s_.size() || s_[at] == '<' || s_[at] == '&') return at;
      if (s_[at] == ']') {
        if (s_.substr(at).starts_with("]]>")) return std::string_view::npos;
        ++at;
        continue;
      }
      const std::size_t n = CharLength(s_, at);
      if (n == 0) return std::string_view::npos;
      at += n;
    }
  }
  bool StartElement(bool* empty) {
    ++pos_;  // '<'
    std::string_view name;
    if (!Name(&name)) return false;
    if (open_.size() + 1 > static_cast<std::size_t>(limits_.max_depth) ||
        tree_->nodes.size() >= limits_.max_elements) {
      return false;
    }
    const std::size_t name_begin = tree_->text.size();
    tree_->text += name;
    open_.push_back(tree_->AddElement(open_.empty() ? kNoChild : open_.back(), name_begin));
    if (!Attributes(empty)) return false;
    if (*empty) open_.pop_back();
    return true;
  }
  bool EndElement() {
    pos_ += 2;  // "</"
    std::string_view name;
    if (!Name(&name) || name != tree_->Name(tree_->nodes[open_.back()])) return false;
    Space();
    if (!Next(">")) return false;
    open_.pop_back();
    return true;
  }
  // The document element and everything in it.
  bool Element() {
    bool empty = false;
    if (!StartElement(&empty)) return false;
    while (!open_.empty()) {
      if (AtEnd()) return false;
      const char c = s_[pos_];
      if (c == '&') {
        ++pos_;
        if (!TextReference()) return false;
      } else if (c != '<') {
        const std::size_t end = PlainRunEnd();
        if (end == std::string_view::npos) return false;
        AppendRun(end);
      } else if (Next("<![CDATA[")) {
        const std::size_t end = s_.find("]]>", pos_);
        if (end == std::string_view::npos || !AllChars(s_, pos_, end)) return false;
        AppendRun(end);
        pos_ = end + 3;
      } else if (s_.substr(pos_).starts_with("<!--")) {
        if (!Comment()) return false;
      } else if (s_.substr(pos_).starts_with("<?")) {
        if (!Instruction()) return false;
      } else if (s_.substr(pos_).starts_with("</")) {
        if (!EndElement()) return false;
      } else if (!StartElement(&empty)) {
        return false;
      }
    }
    return true;
  }

  std::string_view s_;
  const Limits& limits_;
  Tree* tree_;
  std::size_t pos_ = 0;
  std::vector<std::uint32_t> open_;  // the elements open, innermost last
};

}  // namespace

bool ReadPlainDocument(std::string_view bytes, const Limits& limits, Tree* tree) {
  if (bytes.size() > kMostBytes) return false;
  return PlainReader(bytes, limits, tree).Read();
}

}  // namespace xml::detail
