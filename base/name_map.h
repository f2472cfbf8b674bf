// Maps keyed by names that compare ignoring ASCII case, looked up by a string_view without
// copying or lower-casing the name.
#pragma once

#include <string>
#include <unordered_map>

#include "text/ascii.h"

namespace base {

using text::IgnoreCaseEqual;
using text::IgnoreCaseHash;

template <class Value>
using NameMap = std::unordered_map<std::string, Value, IgnoreCaseHash, IgnoreCaseEqual>;

}  // namespace base
