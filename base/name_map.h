// Maps keyed by names that compare ignoring ASCII case, looked up by a string_view without
// copying or lower-casing the name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "text/ascii.h"

namespace base {

struct IgnoreCaseHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const {
    std::size_t h = 14695981039346656037ull;  // FNV-1a over the lower-cased bytes
    for (const char c : s) {
      h ^= static_cast<unsigned char>(text::ToLowerAscii(c));
      h *= 1099511628211ull;
    }
    return h;
  }
};

struct IgnoreCaseEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    return text::EqualsIgnoreCase(a, b);
  }
};

template <class Value>
using NameMap = std::unordered_map<std::string, Value, IgnoreCaseHash, IgnoreCaseEqual>;

}  // namespace base
