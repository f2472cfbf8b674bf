// The contiguous bytes of a stream. Large buffers are mapped directly and asked for huge
// pages, so that filling tens of megabytes costs a copy rather than a page fault every 4 KB;
// bytes are not zeroed twice when the vector grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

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

}  // namespace storage
