// The registry's in-memory tree: keys by path, each with named string values, in stored order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/ascii.h"

namespace registry::detail {

inline constexpr std::size_t kMaxDepth = 64;   // parts of a key path
inline constexpr std::size_t kMaxPart = 1024;  // bytes of one key part

struct Node {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;  // stored order
  std::vector<Node> children;                               // stored order
  // Name -> child, case ignored, for a node with many children (empty for one with few).
  std::unordered_map<std::string, std::size_t, text::IgnoreCaseHash, text::IgnoreCaseEqual> index;
  bool listed = false;  // read from a key line of its own (a second one is damage)

  Node* Child(std::string_view name);
  const Node* Child(std::string_view name) const;
  Node& AddChild(std::string_view name);  // the existing child when there is one
  bool RemoveChild(std::string_view name);
  const std::string* Value(std::string_view name) const;
  void SetValue(std::string_view name, std::string_view value);
};

// Splits "A\B\C" into its parts; false for an empty or too long part, a control character
// or more parts than kMaxDepth. The empty key is the root (no parts).
bool SplitKey(std::string_view key, std::vector<std::string_view>* parts);

const Node* Find(const Node& root, std::string_view key);
// Creates the key and its parents; null for an invalid or empty key.
Node* Create(Node& root, std::string_view key);
// Removes a key with everything below; false when it did not exist.
bool Remove(Node& root, std::string_view key);

}  // namespace registry::detail
