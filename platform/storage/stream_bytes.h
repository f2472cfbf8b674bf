// The bytes of a stream: held in memory, or left in the file they were read from until they
// are changed, so that a large stream is copied once, from the file straight into the
// reader's buffer.
//
// Large buffers in memory are mapped directly and asked for huge pages, so that filling tens
// of megabytes costs a copy rather than a page fault every 4 KB; bytes are not zeroed twice
// when the vector grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "com/com_ptr.h"
#include "com/types.h"
#include "com/unknown.h"

namespace storage {

template <class T>
struct StreamAllocator {
  using value_type = T;
  StreamAllocator() = default;
  template <class U>
  StreamAllocator(const StreamAllocator<U>&) {}

  T* allocate(std::size_t n);
  void deallocate(T* p, std::size_t n);
  // resize(n) leaves new bytes as they come, for buffers about to be filled whole; growth
  // that must read as zeros says so (resize(n, 0)).
  template <class U>
  void construct(U* p) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
  }

  friend bool operator==(const StreamAllocator&, const StreamAllocator&) { return true; }
};

void* AllocateStreamMemory(std::size_t bytes);
void FreeStreamMemory(void* p, std::size_t bytes);

template <class T>
T* StreamAllocator<T>::allocate(std::size_t n) {
  return static_cast<T*>(AllocateStreamMemory(n * sizeof(T)));
}

template <class T>
void StreamAllocator<T>::deallocate(T* p, std::size_t n) {
  FreeStreamMemory(p, n * sizeof(T));
}

using StreamBytes = std::vector<std::uint8_t, StreamAllocator<std::uint8_t>>;

// bytes.reserve(capacity), moving the bytes held with one copy: the vector's own reserve
// constructs them one by one through the allocator. Throws as reserve does.
void ReserveBytes(StreamBytes& bytes, std::size_t capacity);
// Appends `size` bytes at `data` with one copy (after ReserveBytes when they do not fit).
void AppendBytes(StreamBytes& bytes, const void* data, std::size_t size);

// Bytes that can be read at any offset: a file, a part of one, or memory.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t size() const = 0;
  // Reads exactly `size` bytes from `offset` into `out`; false when they cannot all be read
  // (past the end, or the file fails or has shrunk).
  virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t size) = 0;
};

// The bytes of the regular file open as `fd`, as many as it had when opened; the source keeps
// a descriptor of its own. STG_E_ACCESSDENIED for anything but a regular file.
HRESULT OpenFileBytes(int fd, std::shared_ptr<ByteSource>* out);
// `size` bytes at `data`, which must outlive the source and everything read from it.
std::shared_ptr<ByteSource> MemoryBytes(const std::uint8_t* data, std::size_t size);

// Bytes in pieces held where they are: memory of the caller's (kept alive by a keeper) and
// blocks of the stream's own, one after another.
class PieceBytes;

// What a stream holds.
class StreamContent {
 public:
  std::uint64_t size() const { return source_ ? source_->size() : bytes_.size(); }
  // Leaves the contents where `source` reads them until they are changed.
  void Refer(std::shared_ptr<ByteSource> source) {
    source_ = std::move(source);
    pieces_ = nullptr;
  }
  // Appends `size` bytes at `data`, held by `keeper`, without copying them. False when the
  // memory for the piece cannot be had; the bytes of a file are read first (*hr says why).
  bool AppendShared(const void* data, std::size_t size, ComPtr<IUnknown> keeper, HRESULT* hr);
  // Whether the contents are pieces; then a write at the end appends (AppendCopy).
  bool in_pieces() const { return pieces_ != nullptr; }
  // Appends a copy of `size` bytes to the pieces; false when out of memory.
  bool AppendCopy(const void* data, std::size_t size);
  // The bytes in memory from `offset` to the end of the block they are in; empty when they
  // are in a file (or past the end).
  std::pair<const std::uint8_t*, std::size_t> RunAt(std::uint64_t offset) const;
  // Copies up to `size` bytes from `offset` (fewer at the end) into `out`; *copied says how
  // many. False when the file they are still in cannot be read.
  bool Read(std::uint64_t offset, void* out, std::size_t size, std::size_t* copied) const;
  // The bytes in memory, for changing them: those still in a file are read first. Null when
  // they cannot be: *hr says why (E_OUTOFMEMORY, STG_E_READFAULT).
  StreamBytes* Hold(HRESULT* hr);
  // The bytes when they are in memory, else null.
  const StreamBytes* held() const { return source_ ? nullptr : &bytes_; }

 private:
  StreamBytes bytes_;
  std::shared_ptr<ByteSource> source_;
  PieceBytes* pieces_ = nullptr;  // source_ when it holds pieces
};

}  // namespace storage
