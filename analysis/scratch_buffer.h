// A buffer for values that its user writes before it reads them: it grows without clearing
// what it adds and keeps its memory from one use to the next.
#pragma once

#include <cstddef>
#include <memory>
#include <span>

namespace statvane {

template <class T>
class ScratchBuffer {
 public:
  // The first `n` elements; after growing, their values are unspecified.
  std::span<T> First(std::size_t n) {
    if (n > capacity_) {
      data_ = std::make_unique_for_overwrite<T[]>(n);
      capacity_ = n;
    }
    return {data_.get(), n};
  }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t capacity_ = 0;
};

}  // namespace statvane
