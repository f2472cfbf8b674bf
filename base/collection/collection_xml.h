// The collection's own XML file format (see docs/formats.md): nested <collection> elements
// and typed <value> elements, in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collection/collection_node.h"

namespace base {

// Reads a whole document. nullopt when it is malformed, truncated, holds a document type
// declaration or exceeds the limits; never reads outside `text`.
std::optional<CollectionNode> ParseCollectionXml(std::string_view text,
                                                 const CollectionLimits& limits = {});

// Writes the tree; ParseCollectionXml reads it back identically. The tree must be
// persistable (IsPersistable).
std::string WriteCollectionXml(const CollectionNode& node);

}  // namespace base
