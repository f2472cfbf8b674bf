/*
 * Copies a tree reached only through ICollection calls into plain CollectionNode values, and
 * checks whether such a tree holds anything a file cannot store. SnapshotCollection starts
 * CopyCollectionTree at depth 0 with an item counter at zero, and every level adds its own count
 * to that shared counter, so max_items bounds the whole tree rather than each level.
 */
#include "collection/collection_node.h"

namespace base {

bool CopyCollectionTree(ICollection* c, int depth, const CollectionLimits& limits,
                        std::size_t* items, CollectionNode* out) {
  LONG count = 0;
  // A negative count is refused here so that the cast to size_t below cannot turn it into a huge
  // number.
  if (FAILED(c->get_Count(&count)) || count < 0) return false;
  *items += static_cast<std::size_t>(count);
  // The level's count is added before any item is read, so an oversized level fails at once; with
  // max_items 10, a root of 4 items and a child of 7 fail at the child (11 > 10).
  if (*items > limits.max_items) return false;
  out->items.reserve(static_cast<std::size_t>(count));
  for (LONG i = 0; i < count; ++i) {
    const Variant key(i);
    CollectionNode::Item item;
    if (FAILED(c->get_Name(i, &item.name))) return false;
    VARIANT_BOOL is_child = VARIANT_FALSE;
    if (FAILED(c->IsCollection(key, &is_child))) return false;
    if (is_child != VARIANT_FALSE) {
      // A child would sit at depth + 1, so with max_depth 64 the deepest copied child is at depth
      // 64, and a collection that holds itself stops here.
      if (depth >= limits.max_depth) return false;
      ComPtr<ICollection> child;
      // A null child fails even when the call itself succeeded.
      if (FAILED(c->get_Child(key, child.put())) || !child) return false;
      item.child = std::make_unique<CollectionNode>();
      if (!CopyCollectionTree(child.get(), depth + 1, limits, items, item.child.get()))
        return false;
    } else if (FAILED(c->get_Item(key, &item.value))) {
      return false;
    }
    out->items.push_back(std::move(item));
  }
  return true;
}

std::optional<CollectionNode> SnapshotCollection(ICollection* c, const CollectionLimits& limits) {
  if (!c) return std::nullopt;
  CollectionNode node;
  std::size_t items = 0;
  if (!CopyCollectionTree(c, 0, limits, &items, &node)) return std::nullopt;
  return node;
}

bool IsPersistable(const CollectionNode& node) {
  for (const auto& item : node.items) {
    if (item.child) {
      if (!IsPersistable(*item.child)) return false;
    } else if (item.value.vt() == VT_DISPATCH || item.value.vt() == VT_UNKNOWN) {
      return false;
    }
  }
  return true;
}

}  // namespace base
