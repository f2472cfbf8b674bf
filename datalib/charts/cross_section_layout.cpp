/*
 * Works out the cross-section chart's geometry as plain numbers. LayOutCrossSection splits the
 * control into plot and axis bands. ComputeAxisRanges turns the extent into ranges, steps and
 * margins, and FitView turns those into a pixel transform. ComputeGrid and the ground functions
 * then use that transform to place grid lines and ground outlines in whole pixels. A Figure that
 * meets any coordinate that is not a number yields no ground at all.
 */
#include "charts/cross_section_layout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/nice_step.h"

namespace tessaronlib::charts {
namespace {

constexpr std::int64_t kMargin = 5;

// Spans and scales are later used as divisors and multipliers. A zero, infinite or NaN one leaves
// the view not drawable.
bool Usable(double v) { return std::isfinite(v) && v != 0; }

// Whole-pixel points of a figure; none when a coordinate is not a number.
class Figure {
 public:
  Figure(int width, int height) : width_(width), height_(height) {}
  void Add(double x, double y) {
    const auto px = ToPixel(x, width_), py = ToPixel(y, height_);
    // Once ok_ is false it stays false and no further points are kept, so a single NaN point voids
    // the whole figure.
    if (!px || !py) ok_ = false;
    if (ok_) points_.push_back({*px, *py});
  }
  bool ok() const { return ok_; }
  // This moves the points out, leaving the figure empty. OneFigure calls it once.
  std::vector<PixelPoint> Take() { return std::move(points_); }

 private:
  int width_, height_;
  bool ok_ = true;
  std::vector<PixelPoint> points_;
};

GroundShape OneFigure(Figure& f) {
  GroundShape g;
  if (f.ok()) g.polylines.push_back(f.Take());
  return g;
}

// A rectangle from the plot's left with the channel's ellipse of box (left, top, w, h) cut out.
GroundShape CutOut(const PixelRect& plot, double cut_width, double left, double top, double w,
                   double h, int width, int height) {
  // The rectangle is |cut_width| wide, clamped to the surface. A NaN width or an ellipse box that
  // is not finite yields an empty shape.
  const auto rect_width = ToPixel(std::fabs(cut_width), width);
  if (!rect_width || !std::isfinite(left) || !std::isfinite(top) || !std::isfinite(w) ||
      !std::isfinite(h))
    return {};
  GroundShape g;
  g.rectangle = ClampToSurface({plot.left, plot.top, *rect_width, plot.height}, width, height);
  g.ellipse = {left, top, std::fabs(w), std::fabs(h)};
  return g;
}

}  // namespace

CrossSectionLayout LayOutCrossSection(int width, int height, std::int64_t x_axis_size,
                                      std::int64_t y_axis_size) {
  // The sizes are widened to 64 bits before subtracting, so huge axis sizes give negative widths
  // instead of wrapping. Example: 400 × 300 with 50-pixel bands gives a plot of {55, 5, 340, 240}.
  const std::int64_t w = width, h = height, x = x_axis_size, y = y_axis_size;
  CrossSectionLayout l;
  l.plot = {y + kMargin, kMargin, w - y - 2 * kMargin, h - x - 2 * kMargin};
  l.x_band = {y + kMargin, h - x - kMargin, w - y - 2 * kMargin, x};
  l.y_band = {kMargin, kMargin, y, h - x - 2 * kMargin};
  return l;
}

AxisRanges ComputeAxisRanges(double x_min, double x_max, double y_min, double y_max,
                             double unit_scale, long geometry_type) {
  x_min *= unit_scale;
  x_max *= unit_scale;
  y_min *= unit_scale;
  y_max *= unit_scale;
  AxisRanges r;
  // Steps are taken from the spans after scaling, so changing the unit can change the steps.
  r.x_step = NiceStep(x_max - x_min, 3);
  r.y_step = NiceStep(y_max - y_min, 3);
  r.x_margin = 0.1 * (x_max - x_min);
  r.y_margin = 0.1 * (y_max - y_min);
  // For an irregular section the x view is exactly the extent, yet r.x_margin is still returned.
  const double x_margin = geometry_type == kIrregular ? 0.0 : r.x_margin;
  r.x_low = x_min - x_margin;
  r.x_high = x_max + x_margin;
  r.y_low = y_min - r.y_margin;
  r.y_high = y_max + r.y_margin;
  return r;
}

SectionView FitView(const AxisRanges& r, const PixelRect& plot, bool equal_scales) {
  SectionView v;
  v.x_low = r.x_low;
  v.x_high = r.x_high;
  v.y_low = r.y_low;
  v.y_high = r.y_high;
  v.x_scale = static_cast<double>(plot.width) / (v.x_high - v.x_low);
  // The scale is negative so that y_low lands at the plot's bottom and y grows upward.
  v.y_scale = static_cast<double>(plot.height) / (v.y_low - v.y_high);
  // The scales are computed before these checks because the checks test them. On failure, drawable
  // stays false and the offsets stay 0.
  if (plot.empty() || !Usable(v.x_high - v.x_low) || !Usable(v.y_low - v.y_high) ||
      !Usable(v.x_scale) || !Usable(v.y_scale))
    return v;
  if (equal_scales) {
    // The smaller scale magnitude wins, and the other axis's high end moves out so that its span
    // times s still fills the plot. Example: a 1 m pipe in a 340 × 240 plot has scales of about
    // 283 and 200. So s = 200 and x_high = −0.1 + 340/200 = 1.6.
    const double s = std::min(std::fabs(v.x_scale), std::fabs(v.y_scale));
    v.x_high = v.x_low + std::fabs(v.x_scale) * (v.x_high - v.x_low) / s;
    v.y_high = v.y_low + std::fabs(v.y_scale) * (v.y_high - v.y_low) / s;
    // copysign keeps y_scale negative.
    v.x_scale = std::copysign(s, v.x_scale);
    v.y_scale = std::copysign(s, v.y_scale);
  }
  v.x_offset = static_cast<double>(plot.left) - v.x_scale * v.x_low;
  // y_high maps to plot.top, matching the negative y_scale.
  v.y_offset = static_cast<double>(plot.top) - v.y_scale * v.y_high;
  // This is checked after the widening, which can overflow to infinity.
  v.drawable = std::isfinite(v.x_high) && std::isfinite(v.y_high) && std::isfinite(v.x_offset) &&
               std::isfinite(v.y_offset);
  return v;
}

GridLines ComputeGrid(const SectionView& v, double x_step, double y_step, const PixelRect& plot,
                      int width, int height) {
  GridLines g;
  if (x_step == 0 || y_step == 0) return g;
  const double pw = static_cast<double>(plot.width), ph = static_cast<double>(plot.height);
  for (double t : TickValues(v.x_low, v.x_high, x_step)) {
    // This uses the same mapping as XAxisTicks and YAxisTicks, so the grid lines meet the axis
    // ticks.
    if (auto x = ToPixel((t - v.x_low) * pw / (v.x_high - v.x_low) + plot.left, width))
      g.columns.push_back(*x);
  }
  for (double t : TickValues(v.y_low, v.y_high, y_step)) {
    if (auto y = ToPixel((t - v.y_high) * ph / (v.y_low - v.y_high) + plot.top, height))
      g.rows.push_back(*y);
  }
  return g;
}

GroundShape IrregularGround(const SectionView& v, std::span<const SectionPointD> points, int width,
                            int height) {
  if (points.size() < 2) return {};
  // The base is the pixel row of y_low, the bottom of the view.
  const double base = v.Y(v.y_low);
  Figure f(width, height);
  // The first point is added twice (the rise from the base, then the loop), so n points give n + 3
  // vertices. Three points give 6.
  f.Add(v.X(points.front().x), base);
  f.Add(v.X(points.front().x), v.Y(points.front().y));
  for (const auto& p : points) f.Add(v.X(p.x), v.Y(p.y));
  f.Add(v.X(points.back().x), base);
  return OneFigure(f);
}

GroundShape TrapezoidGround(const SectionView& v, const PixelRect& plot, double top, double bottom,
                            double depth, int width, int height) {
  const double left = static_cast<double>(plot.left), right = static_cast<double>(plot.right());
  const double low = static_cast<double>(plot.bottom());
  Figure f(width, height);
  // The ground runs along the rim from the plot's left edge to x = 0, down to the floor at y = 0,
  // across it, back up at x = top and on to the right edge. It then closes along the plot's
  // bottom. Example: top 4, bottom 2 gives a floor from x = 1 to 3.
  f.Add(left, v.Y(depth));
  f.Add(v.X(0), v.Y(depth));
  f.Add(v.X((top - bottom) / 2), v.Y(0));
  f.Add(v.X((top + bottom) / 2), v.Y(0));
  f.Add(v.X(top), v.Y(depth));
  f.Add(right, v.Y(depth));
  f.Add(right, low);
  f.Add(left, low);
  return OneFigure(f);
}

GroundShape RoundGround(const SectionView& v, const PixelRect& plot, double diameter,
                        double x_margin, int width, int height) {
  // The pipe is 0 … diameter high, so the box's top is Y(diameter). Both sides use x_scale, which
  // equals |y_scale| once FitView has equalised the scales.
  const double size = diameter * v.x_scale;
  return CutOut(plot, (diameter + 2 * x_margin) * v.x_scale, v.X(0), v.Y(diameter), size, size,
                width, height);
}

GroundShape EllipseGround(const SectionView& v, const PixelRect& plot, double ellipse_width,
                          double ellipse_height, double x_margin, int width, int height) {
  // The height uses y_scale, which is negative; CutOut takes its magnitude.
  return CutOut(plot, (ellipse_width + 2 * x_margin) * v.x_scale, v.X(0), v.Y(ellipse_height),
                ellipse_width * v.x_scale, ellipse_height * v.y_scale, width, height);
}

}  // namespace tessaronlib::charts
