// A reader of its own for documents in the plain form the program's files take: UTF-8,
// element names without prefixes, predefined and character references, CDATA sections,
// comments and processing instructions, no document type declaration. It spares a start of
// the program libxml2 and the libraries beneath it, which every start would otherwise load
// for its language file.
#pragma once

#include <string_view>

#include "tree.h"
#include "xml/document.h"

namespace xml::detail {

// Reads `bytes` into the empty `tree` (names and character data as libxml2 reports them, line
// ends normalized) when the document is well-formed, in the plain form and within `limits`;
// false otherwise, the tree then unspecified: the document is for libxml2, which reads what
// this leaves and says what is wrong with a malformed one.
bool ReadPlainDocument(std::string_view bytes, const Limits& limits, Tree* tree);

}  // namespace xml::detail
