// The registry's calls for everyone: values and subkeys read from the current tree, changes
// written through one locked replacement of the file (registry_file.h).
#include "com/registry.h"

#include <cstdlib>

#include "fs/folders.h"
#include "registry_file.h"
#include "registry_tree.h"

namespace registry {

std::string RegistryPath() {
  if (const char* p = std::getenv("KESTRIN_REGISTRY"); p && *p) return p;
  // Without any home folder, the working folder stands in for it.
  return fs::ConfigHome().value_or("./.config") + "/Kestrin/registry";
}

HRESULT GetValue(std::string_view key, std::string_view name, std::string* out) {
  if (!out) return E_POINTER;
  out->clear();
  std::vector<std::string_view> parts;
  if (!detail::SplitKey(key, &parts)) return E_INVALIDARG;
  std::shared_ptr<const detail::Node> tree;
  const HRESULT hr = detail::Snapshot(&tree);
  if (FAILED(hr)) return hr;
  const detail::Node* n = detail::Find(*tree, key);
  const std::string* v = n ? n->Value(name) : nullptr;
  if (!v) return S_FALSE;
  *out = *v;
  return S_OK;
}

HRESULT SetValue(std::string_view key, std::string_view name, std::string_view value) {
  std::vector<std::string_view> parts;
  if (!detail::SplitKey(key, &parts) || parts.empty()) return E_INVALIDARG;
  const HRESULT hr = detail::Edit([&](detail::Node& root) -> HRESULT {
    if (const detail::Node* existing = detail::Find(root, key)) {
      if (const std::string* old = existing->Value(name); old && *old == value) return S_FALSE;
    }
    detail::Node* n = detail::Create(root, key);
    if (!n) return E_INVALIDARG;
    n->SetValue(name, value);
    return S_OK;
  });
  return hr == S_FALSE ? S_OK : hr;
}

HRESULT DeleteTree(std::string_view key) {
  std::vector<std::string_view> parts;
  if (!detail::SplitKey(key, &parts) || parts.empty()) return E_INVALIDARG;
  // Nothing to do (and nothing to lock) when the key is not there.
  std::shared_ptr<const detail::Node> tree;
  HRESULT hr = detail::Snapshot(&tree);
  if (FAILED(hr)) return hr;
  if (!detail::Find(*tree, key)) return S_FALSE;
  return detail::Edit(
      [&](detail::Node& root) -> HRESULT { return detail::Remove(root, key) ? S_OK : S_FALSE; });
}

HRESULT SubKeys(std::string_view key, std::vector<std::string>* out) {
  if (!out) return E_POINTER;
  out->clear();
  std::vector<std::string_view> parts;
  if (!detail::SplitKey(key, &parts)) return E_INVALIDARG;
  std::shared_ptr<const detail::Node> tree;
  const HRESULT hr = detail::Snapshot(&tree);
  if (FAILED(hr)) return hr;
  const detail::Node* n = detail::Find(*tree, key);
  if (!n) return S_FALSE;
  for (const auto& c : n->children) out->push_back(c.name);
  return S_OK;
}

}  // namespace registry
