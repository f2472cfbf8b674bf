// The registry's in-memory tree and its locked read-modify-write, for the runtime's own use
// (module registration writes all of its keys in one replacement of the file).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "com/types.h"

namespace registry::detail {

struct Node {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;  // stored order
  std::vector<Node> children;                               // stored order
  std::unordered_map<std::string, std::size_t> index;       // lower-case name -> child

  Node* Child(std::string_view name);
  const Node* Child(std::string_view name) const;
  Node& AddChild(std::string_view name);  // the existing child when there is one
  bool RemoveChild(std::string_view name);
  const std::string* Value(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);
};

// Splits "A\B\C" into its parts; false for an empty part, a control character or more than
// the depth limit. The empty key is the root (no parts).
bool SplitKey(std::string_view key, std::vector<std::string_view>* parts);

const Node* Find(const Node& root, std::string_view key);
// Creates the key and its parents; null for an invalid or empty key.
Node* Create(Node& root, std::string_view key);
// Removes a key with everything below; false when it did not exist.
bool Remove(Node& root, std::string_view key);

// The current tree (cached while the file is unchanged); REGDB_E_READREGDB if damaged.
HRESULT Snapshot(std::shared_ptr<const Node>* out);

// Runs `edit` on a copy of the current tree under the registry's lock. When it answers S_OK
// the file is replaced by the edited tree; S_FALSE (nothing changed) or a failure leave the
// file as it was, and Edit answers that result.
HRESULT Edit(const std::function<HRESULT(Node& root)>& edit);

// The text form of a tree, and its strict parser (false for any damage).
std::string Serialize(const Node& root);
bool Parse(std::string_view text, Node* root);

}  // namespace registry::detail
