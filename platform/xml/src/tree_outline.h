// A tree written out as text, for comparing the trees of the two readers: each element as
// name(content), character data quoted, the pieces of one run of text joined, empty ones left
// out (where a reader splits its text is no part of the tree).
#pragma once

#include <cstdint>
#include <string>

#include "tree.h"

namespace xml::detail {

inline void AppendOutline(const Tree& tree, std::uint32_t index, std::string* out) {
  const Node& node = tree.nodes[index];
  *out += tree.Name(node);
  *out += '(';
  std::string run;
  const auto flush = [&] {
    if (run.empty()) return;
    *out += '"';
    for (const char c : run) *out += c == '"' || c == '\\' ? std::string{'\\', c} : std::string{c};
    *out += '"';
    run.clear();
  };
  for (const Segment& s : node.content) {
    if (s.child == kNoChild) {
      run += tree.View(s.text);
    } else {
      flush();
      AppendOutline(tree, s.child, out);
    }
  }
  flush();
  *out += ')';
}

inline std::string Outline(const Tree& tree) {
  std::string out;
  if (!tree.nodes.empty()) AppendOutline(tree, 0, &out);
  return out;
}

}  // namespace xml::detail
