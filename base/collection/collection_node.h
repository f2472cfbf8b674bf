// A plain, COM-free copy of a collection tree: what the file readers produce and the
// writers consume, and how Clone copies deeply.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/collection.h"
#include "com/com_ptr.h"
#include "com/variant.h"

namespace base {

struct CollectionNode {
  struct Item {
    std::string name;
    Variant value;                          // for a value item
    std::unique_ptr<CollectionNode> child;  // non-null for a child item
  };
  std::vector<Item> items;
};

// Bounds on what a reader accepts and on how deep a tree is walked.
struct CollectionLimits {
  std::size_t max_file_bytes = std::size_t{256} << 20;
  int max_depth = 64;                 // nested children below the root
  std::size_t max_items = 4'000'000;  // values and children of the whole tree
};

// Copies the tree of `c` (through its interface, so any implementation will do). Children
// are copied; object values are kept as shared references. nullopt when the tree is deeper
// than the limits allow (for instance a collection that holds itself) or too large.
std::optional<CollectionNode> SnapshotCollection(ICollection* c,
                                                 const CollectionLimits& limits = {});

// SnapshotCollection's step: appends the items of `c`, at `depth` below the root, to *out,
// counting them into *items; false beyond the limits or when a call fails.
bool CopyCollectionTree(ICollection* c, int depth, const CollectionLimits& limits,
                        std::size_t* items, CollectionNode* out);

// A new Base collection holding the tree of `node`.
ComPtr<ICollection> CollectionFromNode(CollectionNode&& node);

// True when every value of the tree can be written to a file (no object values).
bool IsPersistable(const CollectionNode& node);

}  // namespace base
