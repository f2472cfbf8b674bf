// Reader and writer of the INI form. Each line is a comment (';' or '#'), a section header
// "[a/b/#2]" that opens the child collection at that path, or an entry "key[:type]=value"
// that appends a value to the open collection. Names and texts that a bare form cannot
// carry are written quoted (text/quoted.h).
#include "collection/collection_ini.h"

#include <unordered_map>
#include <unordered_set>

#include "collection/collection_text.h"
#include "text/ascii.h"
#include "text/quoted.h"

namespace base {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsControl(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F;
}

// True when `s` can stand unquoted: no blanks at either end, no control characters, none
// of `forbidden`, and a first character outside `bad_first`.
bool CanBeBare(std::string_view s, std::string_view forbidden, std::string_view bad_first) {
  if (s.empty() || IsBlank(s.front()) || IsBlank(s.back())) return false;
  if (bad_first.find(s.front()) != std::string_view::npos) return false;
  if (s.starts_with("\xEF\xBB\xBF")) return false;  // read as a byte-order mark at the start
  for (char c : s) {
    if (IsControl(c) || forbidden.find(c) != std::string_view::npos) return false;
  }
  return true;
}

constexpr std::string_view kComponentForbidden = "/[]\"\\";
constexpr std::string_view kComponentBadFirst = "#";
constexpr std::string_view kKeyForbidden = "=:\"\\";
constexpr std::string_view kKeyBadFirst = "[;#";

std::string Component(const std::string& name) {
  return CanBeBare(name, kComponentForbidden, kComponentBadFirst) ? name : text::Quoted(name);
}

void WriteEntry(const CollectionNode::Item& item, std::string* out) {
  if (!item.name.empty()) {
    *out += CanBeBare(item.name, kKeyForbidden, kKeyBadFirst) ? item.name : text::Quoted(item.name);
  }
  const VARTYPE vt = item.value.vt();
  if (vt != VT_BSTR) *out += ":" + std::string(*ValueTypeName(vt));
  *out += '=';
  const std::string text = ValueText(item.value);
  if (vt == VT_BSTR && !text.empty() && !CanBeBare(text, "", "\"")) {
    *out += text::Quoted(text);
  } else {
    *out += text;
  }
  *out += '\n';
}

void WriteSection(const CollectionNode& node, const std::string& path, std::string* out) {
  bool own_section = true;                      // the last header written is this node's
  std::unordered_set<std::string> child_names;  // folded names of the children so far
  for (std::size_t i = 0; i < node.items.size(); ++i) {
    const auto& item = node.items[i];
    if (!item.child) {
      if (!own_section) *out += "[" + path + "]\n";
      own_section = true;
      WriteEntry(item, out);
      continue;
    }
    // A name finds the first child of that name; other children go by index.
    const bool first_of_name =
        !item.name.empty() && child_names.insert(text::ToLowerAscii(item.name)).second;
    std::string component = first_of_name ? Component(item.name) : "#" + std::to_string(i);
    if (!first_of_name && !item.name.empty()) component += ":" + Component(item.name);
    const std::string child_path = path.empty() ? component : path + "/" + component;
    *out += "[" + child_path + "]\n";
    WriteSection(*item.child, child_path, out);
    own_section = false;
  }
}

class Reader {
 public:
  explicit Reader(const CollectionLimits& limits) : limits_(limits) {}

  bool Parse(std::string_view text, CollectionNode* root) {
    if (text.size() > limits_.max_file_bytes) return false;
    root_ = root;
    current_ = root;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
      const std::size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (!Line(line)) return false;
    }
    return true;
  }

 private:
  bool Line(std::string_view line) {
    for (char c : line) {
      if (IsControl(c) && c != '\t') return false;
    }
    line = Trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') return true;
    if (line.front() == '[') return Header(line);
    return Entry(line);
  }

  static std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
  }

  // A quoted text at the start of `s`; advances `s` past it. The line check has let tabs
  // through, and a tab typed between the quotes stays.
  static bool Quoted(std::string_view* s, std::string* out) {
    return text::ReadQuoted(s, out, text::RawTab::kAllowed);
  }

  // A name in a header: quoted, or bare up to the next '/' or ']'.
  static bool ComponentName(std::string_view* s, std::string* out) {
    *s = Trim(*s);
    if (!s->empty() && s->front() == '"') {
      if (!Quoted(s, out)) return false;
      *s = Trim(*s);
      return true;
    }
    const std::size_t end = s->find_first_of("/]");
    if (end == std::string_view::npos) return false;
    const std::string_view bare = Trim(s->substr(0, end));
    if (bare.empty() || bare.find_first_of("[\"\\") != std::string_view::npos) return false;
    *out = std::string(bare);
    s->remove_prefix(end);
    return true;
  }

  bool CountItem() { return ++items_ <= limits_.max_items; }

  CollectionNode* AppendChild(CollectionNode* parent, std::string name) {
    if (!CountItem()) return nullptr;
    CollectionNode::Item item;
    item.child = std::make_unique<CollectionNode>();
    CollectionNode* child = item.child.get();
    // The first child of a name is the one that the name finds.
    if (!name.empty()) child_names_[parent].try_emplace(text::ToLowerAscii(name), child);
    item.name = std::move(name);
    parent->items.push_back(std::move(item));
    return child;
  }

  bool Header(std::string_view line) {
    if (line.size() < 2 || line.back() != ']') return false;
    std::string_view s = line.substr(1);  // keeps the final ']'
    CollectionNode* node = root_;
    int depth = 0;
    if (Trim(s) == "]") {
      current_ = root_;
      return true;
    }
    for (;;) {
      if (++depth > limits_.max_depth) return false;
      s = Trim(s);
      if (!s.empty() && s.front() == '#') {
        node = IndexComponent(&s, node);
      } else {
        std::string name;
        if (!ComponentName(&s, &name)) return false;
        node = NamedChild(node, std::move(name));
      }
      if (!node || s.empty()) return false;
      if (s.front() == ']') {
        if (s.size() != 1) return false;
        current_ = node;
        return true;
      }
      if (s.front() != '/') return false;
      s.remove_prefix(1);
    }
  }

  // "#i" or "#i:name": the child at index i, or a new child when i is the item count.
  CollectionNode* IndexComponent(std::string_view* s, CollectionNode* parent) {
    s->remove_prefix(1);
    std::size_t digits = 0;
    std::size_t index = 0;
    while (digits < s->size() && (*s)[digits] >= '0' && (*s)[digits] <= '9') {
      if (digits == 9) return nullptr;
      index = index * 10 + static_cast<std::size_t>((*s)[digits] - '0');
      ++digits;
    }
    if (digits == 0) return nullptr;
    s->remove_prefix(digits);
    std::string name;
    if (!s->empty() && s->front() == ':') {
      s->remove_prefix(1);
      if (!ComponentName(s, &name)) return nullptr;
    } else {
      *s = Trim(*s);
    }
    if (index < parent->items.size()) return parent->items[index].child.get();
    if (index != parent->items.size()) return nullptr;
    return AppendChild(parent, std::move(name));
  }

  // The first child of that name (found through an index per parent, so that files with
  // many sections read in linear time), else a new one.
  CollectionNode* NamedChild(CollectionNode* parent, std::string name) {
    const auto& names = child_names_[parent];
    if (const auto it = names.find(text::ToLowerAscii(name)); it != names.end()) {
      return it->second;
    }
    return AppendChild(parent, std::move(name));
  }

  bool Entry(std::string_view line) {
    CollectionNode::Item item;
    std::string_view s = line;
    if (s.front() == '"') {
      if (!Quoted(&s, &item.name)) return false;
      s = Trim(s);
    } else {
      const std::size_t end = s.find_first_of(":=");
      if (end == std::string_view::npos) return false;
      const std::string_view key = Trim(s.substr(0, end));
      if (key.find_first_of("\"\\") != std::string_view::npos) return false;
      item.name = std::string(key);
      s.remove_prefix(end);
    }
    VARTYPE vt = VT_BSTR;
    if (!s.empty() && s.front() == ':') {
      const std::size_t eq = s.find('=');
      if (eq == std::string_view::npos) return false;
      const auto t = ValueTypeFromName(Trim(s.substr(1, eq - 1)));
      if (!t) return false;
      vt = *t;
      s.remove_prefix(eq);
    }
    if (s.empty() || s.front() != '=') return false;
    s = Trim(s.substr(1));
    std::string quoted;
    if (vt == VT_BSTR && !s.empty() && s.front() == '"') {
      if (!Quoted(&s, &quoted) || !Trim(s).empty()) return false;
      item.value = Variant(std::move(quoted));
    } else {
      auto v = ParseValueText(vt, s);
      if (!v) return false;
      item.value = std::move(*v);
    }
    if (!CountItem()) return false;
    current_->items.push_back(std::move(item));
    return true;
  }

  const CollectionLimits& limits_;
  CollectionNode* root_ = nullptr;
  CollectionNode* current_ = nullptr;
  std::size_t items_ = 0;
  std::unordered_map<const CollectionNode*, std::unordered_map<std::string, CollectionNode*>>
      child_names_;
};

}  // namespace

std::optional<CollectionNode> ParseCollectionIni(std::string_view text,
                                                 const CollectionLimits& limits) {
  CollectionNode root;
  Reader reader(limits);
  if (!reader.Parse(text, &root)) return std::nullopt;
  return root;
}

std::string WriteCollectionIni(const CollectionNode& node) {
  std::string out;
  WriteSection(node, "", &out);
  return out;
}

}  // namespace base
