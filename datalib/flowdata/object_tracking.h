// Interim: the object tracker of common/ replaces this once it is in the tree.
#pragma once

namespace tessaronlib {
class ObjectTracking {
 public:
  explicit ObjectTracking(const char*) {}
};
}  // namespace tessaronlib
