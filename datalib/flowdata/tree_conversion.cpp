#include "flowdata/tree_conversion.h"

#include "base/type_library.h"
#include "com/runtime.h"

namespace tessaronlib {
namespace {

HRESULT TreeAt(ICollection* c, int depth, KesLib::CollectionRef* tree) {
  if (depth > KesLib::kMaxTreeDepth) return E_FAIL;
  LONG count = 0;
  HRESULT hr = c->get_Count(&count);
  if (FAILED(hr)) return hr;
  for (LONG i = 0; i < count; ++i) {
    VARIANT_BOOL is_child = VARIANT_FALSE;
    std::string name;
    if (FAILED(hr = c->IsCollection(Variant(i), &is_child)) || FAILED(hr = c->get_Name(i, &name))) {
      return hr;
    }
    if (is_child != VARIANT_FALSE) {
      ComPtr<ICollection> child;
      if (FAILED(hr = c->get_Child(Variant(i), child.put()))) return hr;
      KesLib::CollectionRef child_tree;
      if (child && FAILED(hr = TreeAt(child.get(), depth + 1, &child_tree))) return hr;
      tree->AppendChild(std::move(name), child_tree);
    } else {
      Variant value;
      if (FAILED(hr = c->get_Item(Variant(i), &value))) return hr;
      tree->SetValue(name, value);
    }
  }
  return S_OK;
}

HRESULT CollectionAt(const KesLib::CollectionRef& tree, int depth, ComPtr<ICollection>* out) {
  if (depth > KesLib::kMaxTreeDepth) return E_FAIL;
  auto c = CreateComObject<ICollection>(base::kClsidCollection);
  if (!c) return REGDB_E_CLASSNOTREG;
  HRESULT hr;
  for (std::int32_t i = 0; i < tree.Count(); ++i) {
    const KesLib::CollectionItem& item = tree.ItemAt(i);
    if (item.child) {
      ComPtr<ICollection> child;
      if (FAILED(hr = CollectionAt(KesLib::CollectionRef(item.child), depth + 1, &child)) ||
          FAILED(hr = c->AddChild(child.get())) || FAILED(hr = c->put_Name(i, item.name))) {
        return hr;
      }
    } else if (FAILED(hr = c->Add(item.name, item.value))) {
      return hr;
    }
  }
  *out = c;
  return S_OK;
}

}  // namespace

HRESULT TreeFromCollection(ICollection* collection, KesLib::CollectionRef* tree) {
  if (!collection || !tree) return E_POINTER;
  return TreeAt(collection, 0, tree);
}

HRESULT CollectionFromTree(const KesLib::CollectionRef& tree, ComPtr<ICollection>* collection) {
  if (!collection) return E_POINTER;
  return CollectionAt(tree, 0, collection);
}

}  // namespace tessaronlib
