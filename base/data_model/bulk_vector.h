// Vectors for bulk column data. A resize without a value leaves new elements uninitialised,
// so that a column about to be overwritten whole (a load, a converted copy) is not first
// filled with zeros; large blocks ask for huge pages, so that first touching new memory
// costs a page fault every 2 MB rather than every 4 KB.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace base {

// Advises the kernel to back the whole pages of [data, data + bytes) with huge pages when
// the block is large (4 MiB or more). Advice only: nothing changes when it is not taken.
void AdviseHugePages(void* data, std::size_t bytes);

template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    T* p = std::allocator<T>::allocate(n);
    AdviseHugePages(p, n * sizeof(T));
    return p;
  }

  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }
};

using DoubleVector = std::vector<double, UninitialisedAllocator<double>>;
using MaskVector = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// The rows of a column or an array: values beside their mask bytes (bit 0 = valid).
struct ColumnRows {
  DoubleVector values;
  MaskVector mask;
};

// Grows or shrinks `v` to `n` elements, new ones set to `fill`, in one pass over the new
// elements (a value-filling resize constructs them one by one).
template <class V>
void ResizeFilled(V& v, std::size_t n, typename V::value_type fill) {
  const std::size_t old = v.size();
  v.resize(n);
  if (n > old) std::fill(v.data() + old, v.data() + n, fill);
}

// Makes `to` a copy of `from` with one block copy (copying a vector goes element by element).
template <class V>
void CopyInto(V& to, const V& from) {
  to.resize(from.size());
  if (!from.empty()) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(typename V::value_type));
  }
}

template <class V>
V CopyOf(const V& from) {
  V copy;
  CopyInto(copy, from);
  return copy;
}

}  // namespace base
