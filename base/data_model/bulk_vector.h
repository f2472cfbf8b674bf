// Vectors for bulk column data whose resize without a value leaves new elements
// uninitialised, so that a column about to be overwritten whole (a load, a converted copy)
// is not first filled with zeros.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace base {

template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}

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

}  // namespace base
