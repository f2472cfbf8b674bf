// Documents read by libxml2: whatever the plain reader leaves, and the reason a malformed
// document is refused.
#pragma once

#include <string>
#include <string_view>

#include "tree.h"
#include "xml/document.h"

namespace xml::detail {

// Reads `bytes` into the empty `tree` with libxml2 (no network access, entity substitution
// or DTD loading; a document type declaration is refused); false, with the reason in `error`,
// when the document is malformed, holds no element or exceeds `limits`.
bool ReadWithLibxml2(std::string_view bytes, const Limits& limits, Tree* tree, std::string* error);

}  // namespace xml::detail
