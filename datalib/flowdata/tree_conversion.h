// Conversion between Base collections and KesLib trees, for the geo file.
#pragma once

#include "base/collection.h"
#include "com/com_ptr.h"
#include "keslib/collection_tree.h"

namespace tessaronlib {

// A tree of the collection's items in order. A later value of the same name (ignoring
// case) replaces the earlier one; an empty name always appends; every child is appended,
// whatever its name. E_FAIL for a collection nested deeper than KesLib::kMaxTreeDepth.
HRESULT TreeFromCollection(ICollection* collection, KesLib::CollectionRef* tree);

// A new Base collection holding the tree's items in order.
HRESULT CollectionFromTree(const KesLib::CollectionRef& tree, ComPtr<ICollection>* collection);

}  // namespace tessaronlib
