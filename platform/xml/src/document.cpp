#include "xml/document.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "fs/file_read.h"
#include "libxml2_reader.h"
#include "plain_reader.h"
#include "tree.h"

namespace xml {
namespace {

using detail::Node;
using detail::Tree;

// Children below this count are searched in order; above it through the element's index.
constexpr std::size_t kIndexedChildren = 8;

// The start tags in `bytes` (a few more when comments or CDATA sections hold some), at most
// `most`: the node list is allocated once, not grown through copies of itself.
std::size_t StartTags(std::string_view bytes, std::size_t most) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find('<'); at != std::string_view::npos && count < most;
       at = bytes.find('<', at + 1)) {
    const char next = at + 1 < bytes.size() ? bytes[at + 1] : '/';
    if (next != '/' && next != '!' && next != '?') ++count;
  }
  return count;
}

// The index is built once the node list no longer moves, since it points into the names.
void BuildIndexes(Tree* tree) {
  for (Node& node : tree->nodes) {
    if (node.children.size() < kIndexedChildren) continue;
    node.index.reserve(node.children.size());
    for (const std::uint32_t c : node.children) {
      node.index.try_emplace(tree->Name(tree->nodes[c]), c);
    }
  }
}

void AppendText(const Tree& tree, std::uint32_t index, std::string* out) {
  for (const detail::Segment& s : tree.nodes[index].content) {
    if (s.child == detail::kNoChild) {
      *out += tree.View(s.text);
    } else {
      AppendText(tree, s.child, out);
    }
  }
}

}  // namespace

std::string_view Element::Name() const {
  if (!tree_) return {};
  return tree_->Name(tree_->nodes[index_]);
}

Element Element::FirstChild(std::string_view name) const {
  if (!tree_) return {};
  const Node& node = tree_->nodes[index_];
  if (!node.index.empty()) {
    const auto it = node.index.find(name);
    return it == node.index.end() ? Element() : Element(tree_, it->second);
  }
  for (const std::uint32_t c : node.children) {
    if (tree_->Name(tree_->nodes[c]) == name) return Element(tree_, c);
  }
  return {};
}

std::vector<Element> Element::Children() const {
  std::vector<Element> children;
  if (!tree_) return children;
  for (const std::uint32_t c : tree_->nodes[index_].children) children.push_back(Element(tree_, c));
  return children;
}

std::string Element::Text() const {
  std::string text;
  if (tree_) AppendText(*tree_, index_, &text);
  return text;
}

Document::Document() = default;
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Element Document::Root() const { return tree_ ? Element(tree_.get(), 0) : Element(); }

bool Document::Load(const std::string& path, const Limits& limits) {
  tree_.reset();
  std::string bytes;
  if (const fs::ReadResult read = fs::ReadFile(path, limits.max_bytes, &bytes); !read.ok()) {
    error_ = path + ": " +
             (read.error == fs::ReadError::kTooLarge
                  ? "larger than " + std::to_string(limits.max_bytes) + " bytes"
              : read.sys_error != 0 ? std::strerror(read.sys_error)
                                    : "not a regular file");
    return false;
  }
  if (!LoadFromBytes(bytes, limits)) {
    error_ = path + ": " + error_;
    return false;
  }
  return true;
}

bool Document::LoadFromBytes(std::string_view bytes, const Limits& limits) {
  tree_.reset();
  error_.clear();
  // The tree names its text by 32-bit positions, and libxml2 takes a document's size as an int.
  const std::size_t most = std::min<std::size_t>(limits.max_bytes, INT_MAX);
  if (bytes.size() > most) {
    error_ = "larger than " + std::to_string(most) + " bytes";
    return false;
  }
  const std::size_t start_tags = StartTags(bytes, limits.max_elements);
  // Names and character data are never longer than the document that holds them.
  const auto empty_tree = [&] {
    auto tree = std::make_unique<Tree>();
    tree->nodes.reserve(start_tags);
    tree->text.reserve(bytes.size());
    return tree;
  };
  auto tree = empty_tree();
  if (!detail::ReadPlainDocument(bytes, limits, tree.get())) {
    tree = empty_tree();
    if (!detail::ReadWithLibxml2(bytes, limits, tree.get(), &error_)) return false;
  }
  BuildIndexes(tree.get());
  tree_ = std::move(tree);
  return true;
}

}  // namespace xml
