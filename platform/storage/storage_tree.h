// The in-memory tree behind every storage: nodes for storages and streams, children kept in
// the order a compound file stores them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/storage.h"
#include "stream_bytes.h"

namespace storage {

struct Node {
  std::string name;
  STGTY type = STGTY_STORAGE;
  CLSID clsid{};                                // storages only
  StreamContent content;                        // streams only
  std::vector<std::shared_ptr<Node>> children;  // storages only, in stored order
};

// The child named `name` ignoring ASCII case (the first of equals), or null.
std::shared_ptr<Node> FindChild(const Node& parent, std::string_view name);
// Inserts `child` at its place in the stored order, after any child of an equal name.
void InsertChild(Node& parent, std::shared_ptr<Node> child);
// Removes the child named `name`; false when there is none.
bool RemoveChild(Node& parent, std::string_view name);

// What all storages and streams of one tree share: whether anything changed since the tree
// was last written.
struct TreeState {
  bool dirty = false;
};

// The file a root storage was opened from, which writes the tree on Commit.
class RootFile {
 public:
  virtual ~RootFile() = default;
  virtual HRESULT Save(const Node& root) = 0;
  virtual const std::string& path() const = 0;
};

// How a storage was opened.
struct StorageAccess {
  bool writable = false;
  bool transacted = false;  // a root that is not written when released uncommitted
};

// A storage object over `node`. `file` is given for the root of a file only; when the root
// is released with uncommitted changes in direct mode, the tree is written to it.
ComPtr<IStorage> MakeStorage(std::shared_ptr<Node> node, std::shared_ptr<TreeState> state,
                             StorageAccess access, std::unique_ptr<RootFile> file = nullptr);
// A stream object over `node`, positioned at its start.
ComPtr<IStream> MakeStream(std::shared_ptr<Node> node, std::shared_ptr<TreeState> state,
                           bool writable);

}  // namespace storage
