/*
 * Holds the pixel arithmetic both charts share: rectangle conversion, NaN-aware clamping of
 * coordinates and rectangles to a surface, and the walk that yields tick values for the axes and
 * the grid.
 */
#include "charts/chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace tessaronlib::charts {

graphics::RectD ToRect(const PixelRect& r) {
  return {static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.width),
          static_cast<double>(r.height)};
}

std::optional<int> ToPixel(double v, int extent) {
  if (std::isnan(v)) return std::nullopt;
  // Clamping before the cast keeps huge values and infinities within int range. The cast then
  // truncates toward zero, so −0.5 becomes 0.
  return static_cast<int>(std::clamp(v, -1.0, static_cast<double>(extent)));
}

PixelRect ClampToSurface(const PixelRect& r, int width, int height) {
  const auto clamp = [](std::int64_t v, int extent) {
    return std::clamp<std::int64_t>(v, -1, extent);
  };
  const std::int64_t left = clamp(r.left, width), top = clamp(r.top, height);
  // Right and bottom are clamped separately, and the width and height are rebuilt from the clamped
  // edges.
  return {left, top, clamp(r.right(), width) - left, clamp(r.bottom(), height) - top};
}

std::vector<double> TickValues(double r0, double r1, double step) {
  std::vector<double> ticks;
  if (step == 0) return ticks;
  const double lo = std::min(r0, r1), hi = std::max(r0, r1);
  // The walk starts one step below lo. For lo −0.4 and step 1, trunc(−1.4) = −1, so the first
  // candidate is −1, which is skipped.
  double t = std::trunc(lo / step - 1) * step;
  for (int candidates = 0; t <= hi && candidates < kMaxTicks; ++candidates) {
    if (t >= lo) ticks.push_back(t);
    const double next = t + step;
    // The walk ends as soon as a step fails to increase t. That happens with a negative step or
    // when the step is lost in rounding.
    if (!(next > t)) break;
    t = next;
  }
  return ticks;
}

}  // namespace tessaronlib::charts
