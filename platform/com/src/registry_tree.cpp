#include "registry_tree.h"

#include "text/ascii.h"

namespace registry::detail {
namespace {

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

Node* Node::Child(std::string_view n) {
  const auto it = index.find(text::ToLowerAscii(n));
  return it == index.end() ? nullptr : &children[it->second];
}

const Node* Node::Child(std::string_view n) const {
  const auto it = index.find(text::ToLowerAscii(n));
  return it == index.end() ? nullptr : &children[it->second];
}

Node& Node::AddChild(std::string_view n) {
  auto [it, fresh] = index.try_emplace(text::ToLowerAscii(n), children.size());
  if (fresh) {
    children.emplace_back();
    children.back().name = std::string(n);
  }
  return children[it->second];
}

bool Node::RemoveChild(std::string_view n) {
  const auto it = index.find(text::ToLowerAscii(n));
  if (it == index.end()) return false;
  const std::size_t pos = it->second;
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(pos));
  index.erase(it);
  for (auto& [key, i] : index)
    if (i > pos) --i;
  return true;
}

const std::string* Node::Value(std::string_view n) const {
  for (const auto& [k, v] : values)
    if (text::EqualsIgnoreCase(k, n)) return &v;
  return nullptr;
}

void Node::SetValue(std::string_view n, std::string_view v) {
  for (auto& [k, old] : values) {
    if (text::EqualsIgnoreCase(k, n)) {
      old = std::string(v);
      return;
    }
  }
  values.emplace_back(std::string(n), std::string(v));
}

bool SplitKey(std::string_view key, std::vector<std::string_view>* parts) {
  parts->clear();
  if (key.empty()) return true;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = key.find('\\', start);
    const std::string_view part =
        key.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part.empty() || part.size() > kMaxPart) return false;
    for (char c : part)
      if (IsControl(static_cast<unsigned char>(c))) return false;
    parts->push_back(part);
    if (parts->size() > kMaxDepth) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

const Node* Find(const Node& root, std::string_view key) {
  std::vector<std::string_view> parts;
  if (!SplitKey(key, &parts)) return nullptr;
  const Node* n = &root;
  for (auto p : parts) {
    n = n->Child(p);
    if (!n) return nullptr;
  }
  return n;
}

Node* Create(Node& root, std::string_view key) {
  std::vector<std::string_view> parts;
  if (!SplitKey(key, &parts) || parts.empty()) return nullptr;
  Node* n = &root;
  for (auto p : parts) n = &n->AddChild(p);
  return n;
}

bool Remove(Node& root, std::string_view key) {
  std::vector<std::string_view> parts;
  if (!SplitKey(key, &parts) || parts.empty()) return false;
  Node* n = &root;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    n = n->Child(parts[i]);
    if (!n) return false;
  }
  return n->RemoveChild(parts.back());
}

}  // namespace registry::detail
