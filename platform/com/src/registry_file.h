// The registry's file: the current tree, read again only when the file changed, and the
// locked read-modify-write that replaces it (module registration writes all of its keys in
// one replacement).
#pragma once

#include <functional>
#include <memory>

#include "com/types.h"
#include "registry_tree.h"

namespace registry::detail {

// The current tree of the file at RegistryPath(): an empty tree when there is no file,
// REGDB_E_READREGDB (and an empty tree) when it cannot be read, is no regular file, is larger
// than the text form allows or is damaged. While the file is unchanged (same file, size and
// modification time) this costs one stat and answers the same tree object, so callers may
// keep what they found in it for as long as they hold it.
HRESULT Snapshot(std::shared_ptr<const Node>* out);

// Runs `edit` on a copy of the current tree under the registry's lock file. When it answers
// S_OK the file is replaced by the edited tree (fs::WriteFileReplacing; REGDB_E_WRITEREGDB
// when that fails); S_FALSE (nothing changed) or a failure leave the file as it was, and Edit
// answers that result. An edited tree the same as the current one is not written either
// (S_FALSE). A damaged file is never replaced.
HRESULT Edit(const std::function<HRESULT(Node& root)>& edit);

}  // namespace registry::detail
