// The registry's text form, one item a line:
//
//   ; Kestrin registry            comment lines start with ';'; blank lines are ignored
//   [CLSID\{...}]                 a key, by its full path; its parents exist implicitly
//   @="Test object"               the key's default value
//   "ThreadingModel"="Apartment"  a named value
//
// Names and values are quoted texts (text/quoted.h), with no raw tab; key parts hold no
// control character and no '\'. Anything else on a line, a value before the first key, a key
// or value given twice, or a text beyond the size, depth or length limits is damage.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "registry_tree.h"

namespace registry::detail {

inline constexpr std::size_t kMaxTextSize = 64u << 20;  // bytes

std::string Serialize(const Node& root);
// Replaces *root by the tree of `text`; false for any damage.
bool Parse(std::string_view text, Node* root);

}  // namespace registry::detail
