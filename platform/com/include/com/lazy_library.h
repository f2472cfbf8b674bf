// System libraries that only some of the work needs (drawing, compound files, picture files),
// loaded at their first use instead of at every start of every program. A function of such a
// library is called through a LazyFunction of its own signature, declared in the caller's
// namespace under the function's own name, so that the calls read as direct ones:
//
//   namespace graphics {
//   inline constinit LazyFunction<decltype(::cairo_create)> cairo_create{kCairo, "cairo_create"};
//   }
//
// Its first call loads the library (once, for all its functions) and looks the function up.
// The libraries are part of the installation: one that cannot be loaded, or that lacks the
// function, ends the process with a message naming it.
#pragma once

#include <atomic>

namespace com {

// The address of `function` in the library `soname`, which is loaded at the first call for it;
// never null (the process ends instead).
void* LazySymbol(const char* soname, const char* function);

template <class F>
class LazyFunction;

template <class R, class... A>
class LazyFunction<R(A...)> {
 public:
  constexpr LazyFunction(const char* soname, const char* function)
      : soname_(soname), function_(function) {}
  LazyFunction(const LazyFunction&) = delete;
  LazyFunction& operator=(const LazyFunction&) = delete;

  R operator()(A... args) const {
    Pointer f = pointer_.load(std::memory_order_acquire);
    if (!f) {
      f = reinterpret_cast<Pointer>(LazySymbol(soname_, function_));
      pointer_.store(f, std::memory_order_release);
    }
    return f(args...);
  }

 private:
  using Pointer = R (*)(A...);
  const char* soname_;
  const char* function_;
  mutable std::atomic<Pointer> pointer_{nullptr};
};

}  // namespace com
