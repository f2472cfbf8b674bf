/*
 * Keeps each storage node's children sorted by CompareElementNames, so that lookups, inserts and
 * removals are binary searches over the vector. Children whose names compare equal stay adjacent,
 * and a later insert goes after the earlier ones.
 */
#include "storage_tree.h"

#include <algorithm>

#include "element_name.h"

namespace storage {
namespace {

// This is the first child that does not order before `name`. FindChild and RemoveChild both use
// it, so both land on the first of any equal names.
auto LowerBound(const Node& parent, std::string_view name) {
  return std::lower_bound(parent.children.begin(), parent.children.end(), name,
                          [](const std::shared_ptr<Node>& n, std::string_view key) {
                            return CompareElementNames(n->name, key) < 0;
                          });
}

}  // namespace

std::shared_ptr<Node> FindChild(const Node& parent, std::string_view name) {
  const auto it = LowerBound(parent, name);
  if (it == parent.children.end() || CompareElementNames((*it)->name, name) != 0) return nullptr;
  return *it;
}

void InsertChild(Node& parent, std::shared_ptr<Node> child) {
  // upper_bound, unlike LowerBound, steps past equal names, so the new child follows any existing
  // equals.
  const auto it = std::upper_bound(parent.children.begin(), parent.children.end(), child->name,
                                   [](std::string_view key, const std::shared_ptr<Node>& n) {
                                     return CompareElementNames(key, n->name) < 0;
                                   });
  parent.children.insert(it, std::move(child));
}

bool RemoveChild(Node& parent, std::string_view name) {
  const auto it = LowerBound(parent, name);
  // Only the first child of an equal name is removed.
  if (it == parent.children.end() || CompareElementNames((*it)->name, name) != 0) return false;
  parent.children.erase(it);
  return true;
}

}  // namespace storage
