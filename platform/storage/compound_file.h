// Compound files (OLE2 format) to and from the in-memory tree, through libgsf.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "storage_tree.h"

namespace storage {

// Parses a whole compound file held in memory into a tree (the root node's clsid is the
// file's root class). STG_E_INVALIDHEADER when the bytes are not a compound file,
// STG_E_READFAULT when its structure is damaged. Never allocates more than a small multiple
// of `size`.
HRESULT ReadCompoundFile(const std::uint8_t* bytes, std::size_t size, std::shared_ptr<Node>* root);

// Writes the tree as a compound file to `file` (left open). STG_E_WRITEFAULT when any write
// fails; the file's contents are then unspecified.
HRESULT WriteCompoundFile(const Node& root, std::FILE* file);

}  // namespace storage
