// The collection's own XML file format (see docs/formats.md): nested <collection> elements
// and typed <value> elements, in order.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "collection/collection_node.h"

namespace base {

// Reads a whole document. nullopt when it is malformed, truncated, holds a document type
// declaration or exceeds the limits; never reads outside `text`.
std::optional<CollectionNode> ParseCollectionXml(std::string_view text,
                                                 const CollectionLimits& limits = {});

// One step of the path to a collection: the first child collection named `name` (ASCII case
// ignored), or, with an `index` of 0 or more, the item at that index when it is a child.
struct PathStep {
  std::string name;
  long index = -1;
};

// A document read without the items of one collection: the tree (that collection empty),
// whether the path named a collection, its depth below the root, and the span [begin, end)
// of the text that each of its items takes, in order.
struct StreamedDocument {
  CollectionNode root;
  bool found = false;
  int depth = 0;
  std::vector<std::pair<std::size_t, std::size_t>> items;
};

// Reads a whole document as ParseCollectionXml does (the items left out are read and checked
// as well, against the same limits), leaving the items of the collection at `path` out.
std::optional<StreamedDocument> ParseCollectionXmlStreamed(std::string_view text,
                                                           std::span<const PathStep> path,
                                                           const CollectionLimits& limits = {});
// Reads one of the items a StreamedDocument of `text` left out: its span and its
// collection's depth.
std::optional<CollectionNode::Item> ParseCollectionXmlItem(std::string_view text,
                                                           std::pair<std::size_t, std::size_t> at,
                                                           int depth,
                                                           const CollectionLimits& limits = {});

// Writes the tree; ParseCollectionXml reads it back identically. The tree must be
// persistable (IsPersistable).
std::string WriteCollectionXml(const CollectionNode& node);

}  // namespace base
