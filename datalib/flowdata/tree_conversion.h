// Conversion between Base collections and KesLib trees, for the geo file.
#pragma once

#include "base/collection.h"
#include "com/com_ptr.h"
#include "keslib/collection_tree.h"

namespace tessaronlib {

// A tree of the collection's items in order. A later value of the same name (ignoring
// case) replaces the earlier one; an empty name always appends; every child is appended,
// whatever its name. Raises ComError when a Base call fails, E_FAIL for a collection nested
// deeper than KesLib::kMaxTreeDepth.
KesLib::CollectionRef TreeOf(ICollection* collection);

// A new Base collection holding the tree's items in order; raises ComError when a Base call
// fails.
ComPtr<ICollection> CollectionOf(const KesLib::CollectionRef& tree);

// TreeOf as an HRESULT, for the geo writer, which reports any failure as its error key.
HRESULT TreeFromCollection(ICollection* collection, KesLib::CollectionRef* tree);

}  // namespace tessaronlib
