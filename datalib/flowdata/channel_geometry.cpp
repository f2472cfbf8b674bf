/*
 * Computes the wetted area below a stage for irregular, trapezoidal, round and elliptical
 * channels, the extents of a set of points, and the Section Geometry form's check of a channel.
 * IrregularAreaAtStage uses PointExtents to find the lowest point, then adds a strip and a wedge
 * for each pair of consecutive points. The regular shapes use closed forms with the stage clamped
 * to their height. RefuseChannel is separate from the area functions and looks only at the inputs
 * its type uses.
 */
#include "flowdata/channel_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tessaronlib {
namespace {

// The quarter-turn constant of the ellipse formula as the stored ratings were computed.
constexpr double kEllipseQuarterTurn = 1.570798825;

}  // namespace

bool PointExtents(std::span<const SectionPoint> points, Extent* x, Extent* y) {
  if (points.empty()) return false;
  // Seeded from the first point rather than from 0, so points all far from the origin or all
  // negative still give their true bounds.
  Extent ex{points.front().x, points.front().x};
  Extent ey{points.front().y, points.front().y};
  for (const SectionPoint& p : points.subspan(1)) {
    ex.min = std::min(ex.min, p.x);
    ex.max = std::max(ex.max, p.x);
    ey.min = std::min(ey.min, p.y);
    ey.max = std::max(ey.max, p.y);
  }
  if (x) *x = ex;
  if (y) *y = ey;
  return true;
}

double IrregularAreaAtStage(std::span<const SectionPoint> points, double stage) {
  if (points.size() < 3) return 0.0;
  Extent ey;
  PointExtents(points, nullptr, &ey);
  if (stage <= ey.min) return 0.0;
  double area = 0.0;
  for (std::size_t j = 0; j + 1 < points.size(); ++j) {
    const SectionPoint& a = points[j];
    const SectionPoint& b = points[j + 1];
    // A pair lying wholly above the stage holds no water.
    if (stage < a.y && stage < b.y) continue;
    // The width ignores direction, and a vertical wall (equal x) has none.
    const double w = std::fabs(b.x - a.x);
    const double hi = std::max(a.y, b.y);
    const double lo = std::min(a.y, b.y);
    // The full-width strip above the higher point.
    if (stage > hi) area += w * (stage - hi);
    // The wedge between the sloping ground and the stage line.
    if (hi > lo + kLevelRise) {
      // Water widens linearly with rise over a sloping pair, so the wedge is a triangle. For the
      // vee {0,2},{1,0},{2,2} at stage 1 each pair adds 0.5 × 1 × 1 / 2 = 0.25, 0.5 in all; a
      // level pair is left out so nothing is divided by a rise of almost zero.
      const double rise = std::min(stage, hi) - lo;
      area += 0.5 * w * rise * rise / (hi - lo);
    }
  }
  return area;
}

double TrapezoidAreaAtStage(double top, double bottom, double depth, double stage) {
  // Written as !(depth > 0) so that a NaN depth also gives 0.
  if (!(depth > 0.0)) return 0.0;
  const double h = std::min(stage, depth);
  // Top 4, bottom 2, depth 1 at stage 0.5 gives a width of 3 and an area of (2 + 3) × 0.5 / 2 =
  // 1.25.
  const double width = bottom + (h / depth) * (top - bottom);
  return (bottom + width) * h / 2.0;
}

double RoundAreaAtStage(double diameter, double stage) {
  if (!(diameter > 0.0)) return 0.0;
  const double r = diameter / 2.0;
  // The clamp keeps acos in its domain when the stage is below the bottom; a full circle gives c =
  // −1, theta = π and area πr². Diameter 2 at stage 1 gives c = 0 and π/2.
  const double c = std::clamp((r - std::min(stage, diameter)) / r, -1.0, 1.0);
  const double theta = std::acos(c);
  return (theta - std::sin(theta) * std::cos(theta)) * r * r;
}

double EllipseAreaAtStage(double width, double height, double stage) {
  if (!(height > 0.0)) return 0.0;
  const double a = width / 2.0;
  const double b = height / 2.0;
  // y is measured from the ellipse's centre; the clamp keeps asin in its domain for a stage below
  // the bottom.
  const double y = std::min(stage, height) - b;
  const double q = std::clamp(y / b, -1.0, 1.0);
  // At stage 0 asin gives −π/2, so the area is the quarter-turn constant's excess over π/2 times
  // a·b, about 2.498e-6 for a 2 by 2 ellipse.
  return (std::asin(q) + kEllipseQuarterTurn) * a * b +
         std::sqrt(std::max(b * b - y * y, 0.0)) * a * y / b;
}

std::optional<ChannelRefusal> RefuseChannel(std::int32_t type, const ChannelDimensions& dims,
                                            std::span<const SectionPoint> points) {
  using Length = std::pair<const char*, double>;
  // Returns the first failing length in the order given; infinities and NaN fail the finite test
  // before the sign, so −∞ is reported as NotANumber.
  const auto lengths = [&](std::initializer_list<Length> shown) -> std::optional<ChannelRefusal> {
    for (const auto& [name, value] : shown) {
      if (!std::isfinite(value)) return ChannelRefusal{"NotANumber", name, ""};
      if (value < 0.0) return ChannelRefusal{"NotALength", name, ""};
    }
    return std::nullopt;
  };
  switch (type) {
    case kGeometryIrregular:
      for (std::size_t i = 1; i < points.size(); ++i) {
        // Equal x passes as a wall. Points are numbered from 1: a drop from x 1 to 0.5 at index 2
        // gives "3" and "2".
        if (points[i].x < points[i - 1].x) {
          return ChannelRefusal{"PointBeforePoint", std::to_string(i + 1), std::to_string(i)};
        }
      }
      return std::nullopt;
    case kGeometryTrapezoid:
      return lengths({{"TrapezoidTop", dims.trapezoid_top},
                      {"TrapezoidBottom", dims.trapezoid_bottom},
                      {"TrapezoidDepth", dims.trapezoid_depth}});
    case kGeometryRound:
      return lengths({{"RoundDiameter", dims.round_diameter}});
    case kGeometryEllipse:
      return lengths(
          {{"EllipseWidth", dims.ellipse_width}, {"EllipseHeight", dims.ellipse_height}});
    // No geometry and unknown types are never refused.
    default:
      return std::nullopt;
  }
}

}  // namespace tessaronlib
