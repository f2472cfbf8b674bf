// Arithmetic that both charts share: whole-pixel rectangles, the safe conversion of a
// coordinate into a pixel, and the tick values of an axis.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "graphics/canvas.h"

namespace tessaronlib::charts {

// A rectangle of whole pixels. 64-bit, so that sizes handed in by scripts cannot overflow.
struct PixelRect {
  std::int64_t left = 0, top = 0, width = 0, height = 0;
  std::int64_t right() const { return left + width; }
  std::int64_t bottom() const { return top + height; }
  bool empty() const { return width <= 0 || height <= 0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The same rectangle for drawing.
graphics::RectD ToRect(const PixelRect& r);

struct PixelPoint {
  int x = 0, y = 0;
  friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// The pixel of coordinate `v` on an axis of a surface `extent` pixels long: `v` clamped to
// −1 … extent (just beyond the surface on either side), then truncated toward zero. None
// when `v` is not a number.
std::optional<int> ToPixel(double v, int extent);

// `r` with each edge clamped as ToPixel clamps: what of it can show on a surface of
// `width` × `height`.
PixelRect ClampToSurface(const PixelRect& r, int width, int height);

// Axes stop after this many candidate ticks whatever their range and step.
inline constexpr int kMaxTicks = 1000;

// The tick values over the range r0 … r1 (either order) at `step`: t starts at
// trunc(lo / step − 1) · step and grows by the step (repeated addition) while t ≤ hi; every t
// ≥ lo is a tick. The walk also stops when adding the step does not make t grow (far from 0,
// a small step is lost in rounding) and after kMaxTicks candidates. None for a step of 0.
std::vector<double> TickValues(double r0, double r1, double step);

}  // namespace tessaronlib::charts
