/*
 * Computes once, on the first call, a wait of 60 seconds scaled by an environment variable, and
 * gives it in milliseconds or in whole seconds.
 */
#include "testing/deadline.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace testenv {

std::chrono::milliseconds Deadline() {
  static const std::chrono::milliseconds deadline = [] {
    double scale = 1;
    if (const char* text = std::getenv("TESSARON_DEADLINE_SCALE")) {
      const std::string_view s(text);
      double value = 0;
      const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
      // The whole text must parse as a number inside (0, 1000); "2x" or "0" keeps the scale at 1,
      // while "2.5" gives 150000 ms.
      if (error == std::errc() && end == s.data() + s.size() && value > 0 && value < 1000) {
        scale = value;
      }
    }
    return std::chrono::milliseconds(static_cast<long long>(60'000 * scale));
  }();
  return deadline;
}

long DeadlineSeconds() {
  // The cast truncates, so 90500 ms gives 90.
  return static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(Deadline()).count());
}

}  // namespace testenv
