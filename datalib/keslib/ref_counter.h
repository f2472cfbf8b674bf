// An intrusive reference count for the collection tree's shared nodes.
#pragma once

#include <cstdint>
#include <utility>

namespace KesLib {

// A new object holds one reference, that of its creator. Release deletes at zero.
class RefCounter {
 public:
  RefCounter() = default;
  RefCounter(const RefCounter&) = delete;
  RefCounter& operator=(const RefCounter&) = delete;
  virtual ~RefCounter() = default;

  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }
  std::int32_t RefCount() const { return refs_; }

 private:
  std::int32_t refs_ = 1;
};

// Holds one counted reference to a T (a RefCounter), or none.
template <class T>
class CountedRef {
 public:
  CountedRef() = default;
  // Takes over a reference the caller owns (a new object's first one).
  static CountedRef Adopt(T* p) {
    CountedRef r;
    r.p_ = p;
    return r;
  }
  // Takes a further reference on `p`.
  static CountedRef Share(T* p) {
    if (p) p->AddRef();
    return Adopt(p);
  }
  CountedRef(const CountedRef& o) : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  CountedRef(CountedRef&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  CountedRef& operator=(CountedRef o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~CountedRef() {
    if (p_) p_->Release();
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

}  // namespace KesLib
