// The bootstrap's pseudo-random generator: 15-bit values from a 32-bit linear congruential
// sequence, seeded from the monotonic clock unless a caller fixes the seed.
#pragma once

#include <chrono>
#include <cstdint>

namespace statvane {

class Random15 {
 public:
  static constexpr int kMax = 32767;

  explicit Random15(std::uint32_t seed) : state_(seed) {}

  // The next value, 0 to kMax.
  int Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_;
};

// Milliseconds of the monotonic clock (time since start-up), as a seed.
inline std::uint32_t ClockSeed() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

}  // namespace statvane
