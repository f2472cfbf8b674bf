// A small strict reader and the writer of the collection XML format. The reader knows only
// what the format uses: an optional declaration, comments, the two elements, their
// attributes and the five predefined entities plus character references. Document type
// declarations are refused, so no entity is ever expanded and nothing is fetched.
#include "collection/collection_xml.h"

#include <algorithm>
#include <cstdint>

#include "collection/collection_text.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace base {
namespace {

using text::AppendUtf8;
using text::IsXmlChar;

// Uppercase digits, so Hex writes A–F; Unhex still accepts either case through HexValue.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Tells whether a string can be written literally as XML: it must be valid UTF-8, with no control
// byte other than tab, line feed or carriage return, and no U+FFFE or U+FFFF. Names and value
// texts that fail go out in hex instead, so the writer never emits text that the reader's
// CheckCharacters or Reference would refuse.
bool IsXmlSafe(std::string_view s) {
  if (!IsValidUtf8(s)) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    // U+FFFE and U+FFFF are not XML characters.
    if (c == 0xEF && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
      // The mask 0xFE on the third byte matches both EF BF BE and EF BF BF, the UTF-8 forms of
      // U+FFFE and U+FFFF.
      return false;
    }
  }
  return true;
}

// Two digits per byte, high nibble first, so the output is twice the input length; the byte 0x0A
// becomes "0A".
std::string Hex(std::string_view s) {
  std::string out;
  out.reserve(s.size() * 2);
  for (unsigned char c : s) {
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 15];
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The inverse of Hex. An odd length or any non-hex digit gives nullopt, and the empty string
// decodes to the empty string. For example "0a1B" gives the two bytes 0x0A and 0x1B.
std::optional<std::string> Unhex(std::string_view s) {
  if (s.size() % 2) return std::nullopt;
  std::string out;
  out.reserve(s.size() / 2);
  for (std::size_t i = 0; i < s.size(); i += 2) {
    const int hi = HexValue(s[i]), lo = HexValue(s[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// A carriage return is always written as a reference, because the reader turns a raw CR or CR LF
// into one line feed. Inside a double-quoted attribute the quote, tab and line feed are escaped
// too: AttributeValue reads a raw tab or line feed as a space but keeps the character that a
// reference gives. In element text they stay raw, because Value keeps them as they are.
void AppendEscaped(std::string* out, std::string_view s, bool attribute) {
  for (char c : s) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '\r':
        *out += "&#13;";
        break;
      case '"':
        *out += attribute ? "&quot;" : "\"";
        break;
      case '\t':
        *out += attribute ? "&#9;" : "\t";
        break;
      case '\n':
        *out += attribute ? "&#10;" : "\n";
        break;
      default:
        *out += c;
    }
  }
}

// An empty name writes no attribute and still reads back as empty, because ItemName leaves the
// name untouched when neither attribute is present.
void AppendName(std::string* out, const std::string& name) {
  if (name.empty()) return;
  if (IsXmlSafe(name)) {
    *out += " name=\"";
    AppendEscaped(out, name, true);
    *out += '"';
  } else {
    *out += " hexname=\"" + Hex(name) + '"';
  }
}

// Writes each item at depth + 1 indent levels of two spaces, since the root element itself sits at
// level 0. A child collection with no items becomes a self-closing element. Values carry a type
// attribute unless they are strings (the reader's default), and encoding="hex" when their text is
// not XML-safe.
void WriteNode(const CollectionNode& node, int depth, std::string* out) {
  for (const auto& item : node.items) {
    out->append(static_cast<std::size_t>(depth + 1) * 2, ' ');
    if (item.child) {
      *out += "<collection";
      AppendName(out, item.name);
      if (item.child->items.empty()) {
        *out += "/>\n";
        continue;
      }
      *out += ">\n";
      WriteNode(*item.child, depth + 1, out);
      out->append(static_cast<std::size_t>(depth + 1) * 2, ' ');
      *out += "</collection>\n";
      continue;
    }
    *out += "<value";
    AppendName(out, item.name);
    const VARTYPE vt = item.value.vt();
    // ValueTypeName is dereferenced unchecked, so the tree may hold only value types that it
    // names.
    if (vt != VT_BSTR) *out += " type=\"" + std::string(*ValueTypeName(vt)) + '"';
    const std::string text = ValueText(item.value);
    const bool safe = IsXmlSafe(text);
    if (!safe) *out += " encoding=\"hex\"";
    // Empty text is safe and writes a self-closing element, which the reader parses as "" of the
    // declared type; this is how empty and null come back.
    if (text.empty()) {
      *out += "/>\n";
      continue;
    }
    *out += '>';
    if (safe) {
      AppendEscaped(out, text, false);
    } else {
      *out += Hex(text);
    }
    *out += "</value>\n";
  }
}

struct Attribute {
  std::string name;
  std::string value;
};

// A recursive-descent parser over one string_view with a single cursor, pos_. Each method returns
// false at the first malformed byte and nothing recovers. items_ counts every item of one read
// against max_items. In a streamed read, path_ and streamed_ pick one collection whose items are
// parsed and checked in full but recorded only as text spans.
class Reader {
 public:
  Reader(std::string_view s, const CollectionLimits& limits) : s_(s), limits_(limits) {}

  // Reads with the items of the collection at `path` left out of the tree, their places
  // going to `streamed`.
  void Stream(std::span<const PathStep> path, StreamedDocument* streamed) {
    // Must come before Document. Only the span and the pointer are kept, so both must outlive the
    // read.
    path_ = path;
    streamed_ = streamed;
  }

  // Reads the one item whose element begins at `begin`, in a collection at `depth`; true
  // when it ends at `end`.
  bool ItemAt(std::size_t begin, std::size_t end, int depth, CollectionNode::Item* item) {
    // Parses a span recorded by a streamed read. No path step is passed, so nothing inside is
    // streamed, and a fresh Reader counts items from zero. The test against `end` refuses a span
    // that does not end exactly where the item ends.
    pos_ = begin;
    return Item(depth, nullptr, nullptr, 0, item) && pos_ == end;
  }

  // The steps run in this order: the size limit and the character check over the whole text, an
  // optional byte order mark, an optional declaration, then blanks and comments. Next comes
  // exactly one root <collection> with no attributes, then only blanks and comments up to the end.
  // A document type declaration fails, because SkipMisc passes over comments only and StartTag
  // then finds '!' where a name must start.
  bool Document(CollectionNode* root) {
    if (s_.size() > limits_.max_file_bytes || !CheckCharacters()) return false;
    if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    if (Rest().starts_with("<?xml")) {
      // Nothing inside the declaration is checked; everything up to the first "?>" is skipped.
      const std::size_t end = s_.find("?>", pos_);
      if (end == std::string_view::npos) return false;
      pos_ = end + 2;
    }
    if (!SkipMisc()) return false;
    std::string tag;
    std::vector<Attribute> attrs;
    bool empty = false;
    if (!StartTag(&tag, &attrs, &empty) || tag != "collection" || !attrs.empty()) return false;
    // The root is read with on_path true, so a streamed path is matched from the root down.
    if (!empty && !Content(root, 0, true)) return false;
    if (!SkipMisc()) return false;
    return pos_ == s_.size();
  }

 private:
  std::string_view Rest() const { return s_.substr(pos_); }
  bool AtEnd() const { return pos_ >= s_.size(); }

  // Raw control characters other than tab and line ends are never allowed; the text must
  // be UTF-8.
  bool CheckCharacters() const {
    // Bit n is set for each allowed control byte n, for example bit 9 for tab; the test u < 0x20
    // keeps the shift inside 32 bits.
    constexpr std::uint32_t kAllowed = 1u << '\t' | 1u << '\n' | 1u << '\r';
    for (const char c : s_) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 0x20 && (kAllowed >> u & 1u) == 0) return false;
    }
    return IsValidUtf8(s_);
  }

  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(s_[pos_])) ++pos_;
  }

  // Blanks and comments.
  bool SkipMisc() {
    for (;;) {
      SkipBlanks();
      if (!Rest().starts_with("<!--")) return true;
      // The search starts after "<!--", so "<!-->" does not count as closed; an unterminated
      // comment is the only failure.
      const std::size_t end = s_.find("-->", pos_ + 4);
      if (end == std::string_view::npos) return false;
      pos_ = end + 3;
    }
  }

  // Only ASCII names are accepted.
  static bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
  }
  static bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  bool XmlName(std::string* out) {
    if (AtEnd() || !IsNameStart(s_[pos_])) return false;
    const std::size_t start = pos_;
    while (!AtEnd() && IsNameChar(s_[pos_])) ++pos_;
    *out = std::string(s_.substr(start, pos_ - start));
    return true;
  }

  // Appends the characters from here up to the first of `special` (or the end) as they are.
  void AppendPlainRun(std::string_view special, std::string* out) {
    // find_first_of gives npos when no special character is left; min clamps that to the end of
    // the text.
    const std::size_t end = std::min(s_.find_first_of(special, pos_), s_.size());
    out->append(s_, pos_, end - pos_);
    pos_ = end;
  }

  // A reference after '&': appends its character.
  bool Reference(std::string* out) {
    // A reference runs to the next ';', and more than 12 characters before it fail. Only the five
    // predefined entities and numeric references are known. Numeric ones are decimal "#65" or hex
    // "#x41" (lowercase x only), with at most 8 digits so that cp cannot overflow 32 bits. For
    // example "#x41" appends "A". Code points that IsXmlChar refuses fail.
    const std::size_t end = s_.find(';', pos_);
    if (end == std::string_view::npos || end - pos_ > 12) return false;
    const std::string_view ref = s_.substr(pos_, end - pos_);
    pos_ = end + 1;
    if (ref == "amp")
      *out += '&';
    else if (ref == "lt")
      *out += '<';
    else if (ref == "gt")
      *out += '>';
    else if (ref == "quot")
      *out += '"';
    else if (ref == "apos")
      *out += '\'';
    else if (ref.size() >= 2 && ref[0] == '#') {
      std::uint32_t cp = 0;
      const bool hex = ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (digits.empty() || digits.size() > 8) return false;
      for (char c : digits) {
        const int d = hex ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (d < 0) return false;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      if (!IsXmlChar(cp)) return false;
      AppendUtf8(cp, out);
    } else {
      return false;
    }
    return true;
  }

  // Either quote may delimit the value, and the other one is then literal. A raw tab, a line feed,
  // or a CR or CR LF each become one space, while their character references go through Reference
  // unchanged. A raw '<' fails.
  bool AttributeValue(std::string* out) {
    if (AtEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) return false;
    const char quote = s_[pos_++];
    for (;;) {
      AppendPlainRun(quote == '"' ? "\"<&\r\t\n" : "'<&\r\t\n", out);
      if (AtEnd()) return false;
      const char c = s_[pos_++];
      if (c == quote) return true;
      if (c == '<') return false;
      if (c == '&') {
        if (!Reference(out)) return false;
      } else if (c == '\r') {
        if (!AtEnd() && s_[pos_] == '\n') ++pos_;
        *out += ' ';
      } else if (c == '\t' || c == '\n') {
        *out += ' ';
      } else {
        *out += c;
      }
    }
  }

  // After '<': the tag name, attributes and the end of the tag.
  bool StartTag(std::string* tag, std::vector<Attribute>* attrs, bool* empty) {
    // On success pos_ is past '>' or "/>", and *empty tells which of the two it was. Each
    // attribute must follow at least one blank, which the comparison with `before` checks, and a
    // repeated attribute name fails.
    if (AtEnd() || s_[pos_] != '<') return false;
    ++pos_;
    if (!XmlName(tag)) return false;
    attrs->clear();
    for (;;) {
      const std::size_t before = pos_;
      SkipBlanks();
      if (AtEnd()) return false;
      if (s_[pos_] == '>') {
        ++pos_;
        *empty = false;
        return true;
      }
      if (Rest().starts_with("/>")) {
        pos_ += 2;
        *empty = true;
        return true;
      }
      if (pos_ == before) return false;  // attributes are separated by blanks
      Attribute a;
      if (!XmlName(&a.name)) return false;
      SkipBlanks();
      if (AtEnd() || s_[pos_] != '=') return false;
      ++pos_;
      SkipBlanks();
      if (!AttributeValue(&a.value)) return false;
      for (const auto& other : *attrs) {
        if (other.name == a.name) return false;
      }
      attrs->push_back(std::move(a));
    }
  }

  bool EndTag(std::string_view tag) {
    // Blanks may come before '>' but not between "</" and the name.
    if (!Rest().starts_with("</")) return false;
    pos_ += 2;
    std::string name;
    if (!XmlName(&name) || name != tag) return false;
    SkipBlanks();
    if (AtEnd() || s_[pos_] != '>') return false;
    ++pos_;
    return true;
  }

  // Pre-increment, so the count includes this item: max_items items pass and the next one fails.
  bool CountItem() { return ++items_ <= limits_.max_items; }

  // When both name and hexname appear, the later one wins. With neither, the name stays as it was
  // (empty for a fresh item), and a badly hexed hexname fails.
  bool ItemName(const std::vector<Attribute>& attrs, std::string* name) {
    for (const auto& a : attrs) {
      if (a.name == "name") {
        *name = a.value;
      } else if (a.name == "hexname") {
        auto decoded = Unhex(a.value);
        if (!decoded) return false;
        *name = std::move(*decoded);
      }
    }
    return true;
  }

  // The items of a collection at `depth` up to its end tag; `on_path` when the collection
  // lies on the path of a streamed read.
  bool Content(CollectionNode* node, int depth, bool on_path) {
    // The collection on the path at depth path_.size() is the streamed one. Its items are still
    // parsed and counted, but only their [begin, end) spans are kept, so its node stays empty. At
    // shallower depths, step is the path step for that depth. With the path {{"", 0}}, the root's
    // first item continues the path if it is a collection. Its Content at depth 1 then streams; a
    // value there leaves found false.
    const bool streamed = on_path && streamed_ && static_cast<std::size_t>(depth) == path_.size();
    if (streamed) {
      streamed_->found = true;
      streamed_->depth = depth;
    }
    const PathStep* step = on_path && streamed_ && static_cast<std::size_t>(depth) < path_.size()
                               ? &path_[static_cast<std::size_t>(depth)]
                               : nullptr;
    // Makes a name step match only the first child collection of that name.
    bool step_named = false;  // a child of the step's name came already
    for (;;) {
      if (!SkipMisc() || AtEnd()) return false;
      // Any end tag here must close a collection; any other name fails.
      if (Rest().starts_with("</")) return EndTag("collection");
      const std::size_t begin = pos_;
      CollectionNode::Item item;
      // The index counts the items kept so far. In the streamed collection no step exists, so the
      // index is not used there.
      if (!Item(depth, step, &step_named, static_cast<long>(node->items.size()), &item)) {
        return false;
      }
      if (streamed) {
        streamed_->items.emplace_back(begin, pos_);
      } else {
        node->items.push_back(std::move(item));
      }
    }
  }

  // One item of a collection at `depth`, the `index`-th of its collection; with `step`, a
  // child collection that the step names lies on the path.
  bool Item(int depth, const PathStep* step, bool* step_named, long index,
            CollectionNode::Item* item) {
    if (AtEnd() || s_[pos_] != '<') return false;  // text between items
    std::string tag;
    std::vector<Attribute> attrs;
    bool empty = false;
    if (!StartTag(&tag, &attrs, &empty) || !CountItem()) return false;
    if (!ItemName(attrs, &item->name)) return false;
    if (tag == "collection") {
      for (const auto& a : attrs) {
        if (a.name != "name" && a.name != "hexname") return false;
      }
      if (depth >= limits_.max_depth) return false;
      bool on_path = false;
      if (step && step->index >= 0) {
        on_path = index == step->index;
      } else if (step && !*step_named && text::EqualsIgnoreCase(item->name, step->name)) {
        on_path = *step_named = true;
      }
      item->child = std::make_unique<CollectionNode>();
      if (!empty && !Content(item->child.get(), depth + 1, on_path)) return false;
    } else if (tag == "value") {
      if (!Value(attrs, empty, &item->value)) return false;
    } else {
      return false;
    }
    return true;
  }

  // Allowed attributes are type, encoding (only "hex"), name and hexname; the type defaults to
  // string. In the text, a raw CR or CR LF becomes a line feed and references are decoded; any
  // nested element or other end tag fails. Hex text is trimmed and then decoded. Other non-string
  // text is trimmed, so <value type="i4"> 42 </value> parses "42". String text is kept exactly.
  bool Value(const std::vector<Attribute>& attrs, bool empty, Variant* out) {
    VARTYPE vt = VT_BSTR;
    bool hex = false;
    for (const auto& a : attrs) {
      if (a.name == "type") {
        const auto t = ValueTypeFromName(a.value);
        if (!t) return false;
        vt = *t;
      } else if (a.name == "encoding") {
        if (a.value != "hex") return false;
        hex = true;
      } else if (a.name != "name" && a.name != "hexname") {
        return false;
      }
    }
    std::string raw;
    if (!empty) {
      for (;;) {
        AppendPlainRun("<&\r", &raw);
        if (AtEnd()) return false;
        const char c = s_[pos_];
        if (c == '<') {
          if (!EndTag("value")) return false;
          break;
        }
        ++pos_;
        if (c == '&') {
          if (!Reference(&raw)) return false;
        } else if (c == '\r') {
          if (!AtEnd() && s_[pos_] == '\n') ++pos_;
          raw += '\n';
        } else {
          raw += c;
        }
      }
    }
    std::string_view text = raw;
    std::string decoded;
    if (hex) {
      auto d = Unhex(text::TrimBlanks(text));
      if (!d) return false;
      decoded = std::move(*d);
      text = decoded;
    } else if (vt != VT_BSTR) {
      text = text::TrimBlanks(text);
    }
    auto v = ParseValueText(vt, text);
    if (!v) return false;
    *out = std::move(*v);
    return true;
  }

  // Not owned: the text must outlive the Reader, and so must the limits that limits_ refers to.
  std::string_view s_;
  const CollectionLimits& limits_;
  std::size_t pos_ = 0;
  std::size_t items_ = 0;
  std::span<const PathStep> path_;
  StreamedDocument* streamed_ = nullptr;
};

}  // namespace

// Each call builds its own Reader, so max_items counts the items of this call alone.
std::optional<CollectionNode> ParseCollectionXml(std::string_view text,
                                                 const CollectionLimits& limits) {
  CollectionNode root;
  Reader reader(text, limits);
  if (!reader.Document(&root)) return std::nullopt;
  return root;
}

std::optional<StreamedDocument> ParseCollectionXmlStreamed(std::string_view text,
                                                           std::span<const PathStep> path,
                                                           const CollectionLimits& limits) {
  StreamedDocument document;
  Reader reader(text, limits);
  reader.Stream(path, &document);
  if (!reader.Document(&document.root)) return std::nullopt;
  return document;
}

// `depth` must be the StreamedDocument's depth, so that max_depth is checked from where the item
// really sits.
std::optional<CollectionNode::Item> ParseCollectionXmlItem(std::string_view text,
                                                           std::pair<std::size_t, std::size_t> at,
                                                           int depth,
                                                           const CollectionLimits& limits) {
  CollectionNode::Item item;
  Reader reader(text, limits);
  if (!reader.ItemAt(at.first, at.second, depth, &item)) return std::nullopt;
  return item;
}

// The root element never carries attributes, which matches what Document requires; an empty tree
// gives a self-closing root.
std::string WriteCollectionXml(const CollectionNode& node) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (node.items.empty()) {
    out += "<collection/>\n";
    return out;
  }
  out += "<collection>\n";
  WriteNode(node, 0, &out);
  out += "</collection>\n";
  return out;
}

}  // namespace base
