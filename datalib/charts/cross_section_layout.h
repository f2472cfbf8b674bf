// The arithmetic of the cross-section chart, apart from drawing: the layout of plot and axis
// bands, the view and its steps from the geometry's extent, the pixel transform, the grid and
// the outline of the ground for each kind of channel.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "charts/chart_geometry.h"
#include "graphics/canvas.h"

namespace tessaronlib::charts {

// Geometry types as FlowData numbers them.
inline constexpr long kIrregular = 0, kTrapezoid = 1, kRound = 2, kEllipse = 3;

struct CrossSectionLayout {
  PixelRect plot, x_band, y_band;
  friend bool operator==(const CrossSectionLayout&, const CrossSectionLayout&) = default;
};

// A 5-pixel margin round a control of `width` × `height`: the y-axis band `y_axis_size` wide
// at the left, the x-axis band `x_axis_size` high at the bottom, the plot in the rest.
CrossSectionLayout LayOutCrossSection(int width, int height, std::int64_t x_axis_size,
                                      std::int64_t y_axis_size);

// The view in the control's distance unit, its tick steps and margins.
struct AxisRanges {
  double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
  double x_step = 0, y_step = 0;
  double x_margin = 0.3, y_margin = 0.3;
};

// From the geometry's extent in metres (as FlowData's GetGeometryMinMax) times `unit_scale`:
// steps of NiceStep(span, 3), margins of a tenth of each span; the x view has no margin for
// an irregular section.
AxisRanges ComputeAxisRanges(double x_min, double x_max, double y_min, double y_max,
                             double unit_scale, long geometry_type);

// The view fitted to the plot: a point (x, y) lies at pixel (x · x_scale + x_offset,
// y · y_scale + y_offset), y growing upward.
struct SectionView {
  double x_low = 0, x_high = 0, y_low = 0, y_high = 0;
  double x_scale = 0, y_scale = 0, x_offset = 0, y_offset = 0;
  // False when the view or the plot has no size (or a size that is not a number); then
  // nothing but the background and the frame is drawn.
  bool drawable = false;
  double X(double x) const { return x * x_scale + x_offset; }
  double Y(double y) const { return y * y_scale + y_offset; }
};

// With `equal_scales` (round and elliptical channels) the view grows on the axis with the
// larger scale until both scales are equal, so the shape keeps its proportions.
SectionView FitView(const AxisRanges& ranges, const PixelRect& plot, bool equal_scales);

// The dotted grid: pixel columns of the vertical lines and rows of the horizontal ones, at
// the ticks of the view; none when a step is 0. `width` and `height` are the surface's.
struct GridLines {
  std::vector<int> columns, rows;
};
GridLines ComputeGrid(const SectionView& view, double x_step, double y_step, const PixelRect& plot,
                      int width, int height);

// The ground: polylines of whole pixels (filled closed, outlined open), or for the round and
// elliptical channels a rectangle of whole pixels with the channel's ellipse cut out of it.
// Empty when a coordinate is not a number or, for an irregular section, with fewer than 2
// points.
struct GroundShape {
  std::vector<std::vector<PixelPoint>> polylines;
  PixelRect rectangle;        // empty when not used
  graphics::RectD ellipse{};  // bounding box, at the pixel transform's precision
  bool empty() const { return polylines.empty() && rectangle.empty(); }
};

struct SectionPointD {
  double x, y;
};

// Points in the distance unit, in list order: from the base of the view up to the first
// point, through all of them and down again from the last.
GroundShape IrregularGround(const SectionView& view, std::span<const SectionPointD> points,
                            int width, int height);
// Top width `top`, bottom width `bottom`, depth `depth`: ground at the depth's level on both
// sides of the symmetric channel, down to the plot's bottom.
GroundShape TrapezoidGround(const SectionView& view, const PixelRect& plot, double top,
                            double bottom, double depth, int width, int height);
// A pipe of diameter `diameter` (the box's width and height |diameter · x_scale|) or an
// ellipse `ellipse_width` × `ellipse_height`, cut from a rectangle that starts at the plot's
// left and is (channel width + 2 · x_margin) · |x_scale| wide.
GroundShape RoundGround(const SectionView& view, const PixelRect& plot, double diameter,
                        double x_margin, int width, int height);
GroundShape EllipseGround(const SectionView& view, const PixelRect& plot, double ellipse_width,
                          double ellipse_height, double x_margin, int width, int height);

}  // namespace tessaronlib::charts
