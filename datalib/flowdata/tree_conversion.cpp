/*
 * Converts Base collections to KesLib trees and back by recursive walks that pass depth + 1 to
 * each child, so CheckDepth throws ComError once nesting passes KesLib::kMaxTreeDepth.
 */
#include "flowdata/flow_data_object.h"

#include "base/type_library.h"
#include "common/base_calls.h"
#include "flowdata/tree_conversion.h"

namespace tessaronlib {

using namespace base_calls;

namespace {

// The root is depth 0, so a child exactly kMaxTreeDepth levels down is still accepted.
void CheckDepth(int depth) {
  if (depth > KesLib::kMaxTreeDepth) {
    throw ComError(E_FAIL, ICollection::kIid, "collections nested too deep for a tree");
  }
}

KesLib::CollectionRef TreeAt(ICollection* c, int depth) {
  CheckDepth(depth);
  KesLib::CollectionRef tree;
  for (LONG i = 0, count = ItemCount(c); i < count; ++i) {
    VARIANT_BOOL is_child = VARIANT_FALSE;
    Check<ICollection>(c->IsCollection(Variant(i), &is_child));
    std::string name = ItemName(c, i);
    if (is_child != VARIANT_FALSE) {
      ComPtr<ICollection> child = FindChild(c, Variant(i));
      // A child that FindChild returns null for still gets its named slot, holding an empty tree,
      // so item order is kept.
      tree.AppendChild(std::move(name),
                       child ? TreeAt(child.get(), depth + 1) : KesLib::CollectionRef());
    } else {
      tree.SetValue(name, Peek(c, Variant(i)));
    }
  }
  return tree;
}

ComPtr<ICollection> CollectionAt(const KesLib::CollectionRef& tree, int depth) {
  CheckDepth(depth);
  auto c = base_calls::Create<ICollection>(base::kClsidCollection);
  for (std::int32_t i = 0; i < tree.Count(); ++i) {
    const KesLib::CollectionItem& item = tree.ItemAt(i);
    if (item.child) {
      ComPtr<ICollection> child = CollectionAt(KesLib::CollectionRef(item.child), depth + 1);
      Check<ICollection>(c->AddChild(child.get()));
      // Naming goes by position after AddChild: each earlier tree item added one item, so the new
      // child sits at index i.
      Check<ICollection>(c->put_Name(i, item.name));
    } else {
      Check<ICollection>(c->Add(item.name, item.value));
    }
  }
  return c;
}

}  // namespace

KesLib::CollectionRef TreeOf(ICollection* collection) { return TreeAt(collection, 0); }

ComPtr<ICollection> CollectionOf(const KesLib::CollectionRef& tree) {
  return CollectionAt(tree, 0);
}

HRESULT TreeFromCollection(ICollection* collection, KesLib::CollectionRef* tree) {
  // Null arguments are refused before any Base call is made.
  if (!collection || !tree) return E_POINTER;
  return FlowDataBoundary([&] {
    *tree = TreeOf(collection);
    return S_OK;
  });
}

}  // namespace tessaronlib
