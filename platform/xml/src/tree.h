// The tree a loaded document holds, as both readers build it: elements in document order,
// each with its name, its content (child elements and character data, in order) and its
// child elements.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace xml::detail {

inline constexpr std::uint32_t kNoChild = UINT32_MAX;

// A piece of an element's content, in document order: a child element or character data.
struct Segment {
  std::uint32_t child = kNoChild;
  std::string text;
};

struct Node {
  std::string name;
  std::vector<Segment> content;
  std::vector<std::uint32_t> children;  // child elements, in order
  // Name -> first child of that name, for elements with many children.
  std::unordered_map<std::string_view, std::uint32_t> index;
};

struct Tree {
  std::vector<Node> nodes;  // nodes[0] is the document element
};

}  // namespace xml::detail
