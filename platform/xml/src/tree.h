// The tree a loaded document holds, as both readers build it: elements in document order,
// each with its name, its content (child elements and character data, in order) and its
// child elements. Every name and all character data lie in one buffer of the tree, which a
// node and a piece of content name by position: a document of a few hundred elements is a
// few allocations, not one for each name and each run of text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xml::detail {

inline constexpr std::uint32_t kNoChild = UINT32_MAX;

// Bytes [begin, begin + size) of the tree's text.
struct Span {
  std::uint32_t begin = 0;
  std::uint32_t size = 0;
};

// A piece of an element's content, in document order: a child element or character data.
struct Segment {
  std::uint32_t child = kNoChild;
  Span text;  // for character data
};

struct Node {
  Span name;
  std::vector<Segment> content;
  std::vector<std::uint32_t> children;  // child elements, in order
  // Name -> first child of that name, for elements with many children.
  std::unordered_map<std::string_view, std::uint32_t> index;
};

struct Tree {
  std::vector<Node> nodes;  // nodes[0] is the document element
  std::string text;         // the names and character data the nodes name by position

  std::string_view View(Span s) const { return std::string_view(text).substr(s.begin, s.size); }
  std::string_view Name(const Node& node) const { return View(node.name); }

  // Adds an element, the last child of `parent` (kNoChild for the document element), named
  // by the bytes appended to the text since `name_begin`; its index.
  std::uint32_t AddElement(std::uint32_t parent, std::size_t name_begin) {
    const auto self = static_cast<std::uint32_t>(nodes.size());
    Node& node = nodes.emplace_back();
    node.name = {static_cast<std::uint32_t>(name_begin),
                 static_cast<std::uint32_t>(text.size() - name_begin)};
    if (parent != kNoChild) {
      Node& p = nodes[parent];
      p.children.push_back(self);
      p.content.push_back({self, {}});
    }
    return self;
  }
  // The character data that ends `element`'s content, made when its content ends otherwise.
  // It ends the text too (text appended since belongs to elements already closed, or to this
  // one), so what is appended to the text next extends it, once Extend is called.
  Segment& OpenText(std::uint32_t element) {
    auto& content = nodes[element].content;
    if (content.empty() || content.back().child != kNoChild ||
        content.back().text.begin + content.back().text.size != text.size()) {
      content.push_back({kNoChild, {static_cast<std::uint32_t>(text.size()), 0}});
    }
    return content.back();
  }
  // Takes what was appended to the text since OpenText into `piece`.
  void Extend(Segment& piece) const {
    piece.text.size = static_cast<std::uint32_t>(text.size() - piece.text.begin);
  }
};

}  // namespace xml::detail
