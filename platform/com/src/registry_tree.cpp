/*
 * Case-insensitive lookup, insertion and removal of a node's children and values, plus splitting
 * key paths and finding, creating or removing keys by path. Children live in a vector in insertion
 * order; once a node has kIndexedChildren children, an index maps each name to its position and is
 * kept in step on every add and remove. Values are always searched in order. Find, Create and
 * Remove split the key first, so an invalid key never reaches a node.
 */
#include "registry_tree.h"

#include "text/ascii.h"

namespace registry::detail {
namespace {

// Bytes from 0x80 up pass, so UTF-8 parts are allowed.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// Children below this count are searched in order, from it on through the node's index: most
// keys have a few children, and an index of their own would cost more than the search.
constexpr std::size_t kIndexedChildren = 8;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Both paths match ignoring case: the scan through EqualsIgnoreCase, the index through its
// IgnoreCase hash and equality.
std::size_t ChildAt(const Node& node, std::string_view n) {
  if (node.index.empty()) {
    for (std::size_t i = 0; i < node.children.size(); ++i) {
      if (text::EqualsIgnoreCase(node.children[i].name, n)) return i;
    }
    return kNone;
  }
  const auto it = node.index.find(n);
  return it == node.index.end() ? kNone : it->second;
}

}  // namespace

Node* Node::Child(std::string_view n) {
  const std::size_t i = ChildAt(*this, n);
  return i == kNone ? nullptr : &children[i];
}

const Node* Node::Child(std::string_view n) const {
  const std::size_t i = ChildAt(*this, n);
  return i == kNone ? nullptr : &children[i];
}

// Answering the existing child keeps one child per name ignoring case, under the first spelling.
// The reference points into children, so a later add on this node may move it.
Node& Node::AddChild(std::string_view n) {
  if (const std::size_t i = ChildAt(*this, n); i != kNone) return children[i];
  children.emplace_back().name = std::string(n);
  if (!index.empty()) {
    index.emplace(std::string(n), children.size() - 1);
  } else if (children.size() >= kIndexedChildren) {
    index.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
      index.emplace(children[i].name, i);
    }
  }
  return children.back();
}

bool Node::RemoveChild(std::string_view n) {
  const std::size_t pos = ChildAt(*this, n);
  if (pos == kNone) return false;
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(pos));
  if (!index.empty()) {
    // ChildAt found the name, so find does not answer end. The index stays even when fewer than
    // eight children remain, so it stays in use.
    index.erase(index.find(n));
    // Positions after the erased one shift down: removing position 2 of 10 turns 3..9 into 2..8.
    for (auto& [key, i] : index)
      if (i > pos) --i;
  }
  return true;
}

const std::string* Node::Value(std::string_view n) const {
  for (const auto& [k, v] : values)
    if (text::EqualsIgnoreCase(k, n)) return &v;
  return nullptr;
}

// Replacing keeps the name's first spelling and its place in stored order.
void Node::SetValue(std::string_view n, std::string_view v) {
  for (auto& [k, old] : values) {
    if (text::EqualsIgnoreCase(k, n)) {
      old = std::string(v);
      return;
    }
  }
  values.emplace_back(std::string(n), std::string(v));
}

// For example "A\B" gives A and B. The depth check after each push fails on the 65th part.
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

// Parents are walked with Child, not AddChild, so a removal never creates nodes.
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
