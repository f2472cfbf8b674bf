// Compound files (OLE2 format) to and from the in-memory tree, through libgsf.
//
// The reader and the writer keep the same bounds, so that every tree the writer accepts reads
// back, and no file makes libgsf (which walks the directory recursively and sizes some tables
// from the header) run out of stack or memory.
//
// The format itself numbers directory entries with 32 bits; the bound on elements comes from
// libgsf. Its writer chains the children of a storage one after the other, and its reader
// follows that chain by a recursion one level per entry (so the directory is read on a stack
// of its own, see compound_file.cpp) and files every child of a storage into a sorted list:
// writing and reading a storage take time that grows with the square of its children. At the
// bound, a storage holding every element is written in about 15 s and read in about 45 s;
// a rating's 20,000 measurement sources (40,000 elements, 20,000 in one storage) in about
// 1.5 s and 3 s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "storage_tree.h"

namespace storage {

// The largest file read or written.
inline constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 31;
// The deepest a storage may be nested: the root's children are at depth 1.
inline constexpr int kMaxDepth = 256;
// Storages and streams of one file, the root not counted; its directory holds one more
// entry of 128 bytes each.
inline constexpr std::size_t kMaxElements = 65535;
// Streams of this size or more are left in the file until they are changed.
inline constexpr std::uint64_t kLeftInFileBytes = 64 * 1024;

// Reads the tree of the compound file in `bytes` (the root node's clsid is the file's root
// class). The header, the allocation table's size, the directory's length and the bounds are
// checked first, each by reading a few sectors. STG_E_INVALIDHEADER when the bytes are not a
// compound file, STG_E_DOCFILETOOLARGE beyond the bounds, STG_E_READFAULT when its structure
// is damaged (a stream left in the file is checked to end inside it). Holds no more memory
// than the streams under kLeftInFileBytes and the directory take.
HRESULT ReadCompoundFile(std::shared_ptr<ByteSource> bytes, std::shared_ptr<Node>* root);

// Writes the tree as a compound file to `file` (left open). STG_E_DOCFILETOOLARGE when the
// tree is beyond the bounds (checked before anything is written, and the file's size after),
// STG_E_READFAULT when a stream still in the file it was read from cannot be read,
// STG_E_WRITEFAULT when any write fails; the file's contents are then unspecified.
HRESULT WriteCompoundFile(const Node& root, std::FILE* file);

}  // namespace storage
