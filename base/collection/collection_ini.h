// The INI form of a collection (see docs/formats.md): sections name child collections by
// their path from the root, entries are typed values, everything in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "collection/collection_node.h"

namespace base {

// Reads a whole INI text. nullopt when a line is malformed or the limits are exceeded.
std::optional<CollectionNode> ParseCollectionIni(std::string_view text,
                                                 const CollectionLimits& limits = {});

// Writes the tree; ParseCollectionIni reads it back identically. The tree must be
// persistable (IsPersistable).
std::string WriteCollectionIni(const CollectionNode& node);

}  // namespace base
