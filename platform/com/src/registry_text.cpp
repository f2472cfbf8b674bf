#include "registry_text.h"

#include <vector>

#include "text/ascii.h"
#include "text/quoted.h"

namespace registry::detail {
namespace {

void SerializeNode(const Node& n, const std::string& path, std::string* out) {
  if (!path.empty()) {
    *out += '[';
    *out += path;
    *out += "]\n";
    for (const auto& [name, value] : n.values) {
      if (name.empty()) {
        *out += '@';
      } else {
        text::AppendQuoted(name, out);
      }
      *out += '=';
      text::AppendQuoted(value, out);
      *out += '\n';
    }
  }
  for (const Node& c : n.children)
    SerializeNode(c, path.empty() ? c.name : path + '\\' + c.name, out);
}

}  // namespace

std::string Serialize(const Node& root) {
  std::string out = "; Kestrin registry\n";
  SerializeNode(root, {}, &out);
  return out;
}

bool Parse(std::string_view text, Node* root) {
  *root = Node{};
  if (text.size() > kMaxTextSize) return false;
  Node* current = nullptr;  // valid until the next key line
  std::vector<std::string_view> parts, previous;
  // The nodes of the previous key line's parts. Consecutive key lines mostly share their first
  // parts (a class, then its subkeys), and a node added since then was added below the last
  // of them, so these stay valid for the parts the next line shares.
  std::vector<Node*> path;
  std::string name, value;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (line.size() < 3 || line.back() != ']') return false;
      const std::string_view key = line.substr(1, line.size() - 2);
      if (!SplitKey(key, &parts) || parts.empty()) return false;
      std::size_t shared = 0;
      while (shared < parts.size() && shared < previous.size() &&
             parts[shared] == previous[shared]) {
        ++shared;
      }
      path.resize(shared);
      Node* n = shared == 0 ? root : path.back();
      for (std::size_t i = shared; i < parts.size(); ++i) {
        n = &n->AddChild(parts[i]);
        path.push_back(n);
      }
      previous.swap(parts);
      current = n;
      // A key given twice is damage (a merge of two files, a bad hand edit).
      if (n->listed) return false;
      n->listed = true;
      continue;
    }
    if (!current) return false;  // values before any key
    std::string_view rest = line;
    if (rest.front() == '@') {
      name.clear();
      rest.remove_prefix(1);
    } else if (!text::ReadQuoted(&rest, &name) || name.empty()) {
      return false;
    }
    if (rest.empty() || rest.front() != '=') return false;
    rest.remove_prefix(1);
    if (!text::ReadQuoted(&rest, &value) || !rest.empty()) return false;
    if (current->Value(name)) return false;  // a value given twice
    current->values.emplace_back(name, value);
  }
  return true;
}

}  // namespace registry::detail
