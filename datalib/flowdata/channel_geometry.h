// The channel's cross-section and the wetted area below a stage, for each kind of geometry.
// Everything here is in metres and square metres.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tessaronlib {

// One point of an irregular cross-section: x across the channel, y the ground elevation.
struct SectionPoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const SectionPoint&, const SectionPoint&) = default;
};

// The values of the geometry type; any other value stands for no known geometry.
enum GeometryKind : std::int32_t {
  kGeometryNone = -1,
  kGeometryIrregular = 0,
  kGeometryTrapezoid = 1,
  kGeometryRound = 2,
  kGeometryEllipse = 3,
};

// The dimensions of the regular channel shapes.
struct ChannelDimensions {
  double trapezoid_top = 0.0;     // width at full depth
  double trapezoid_bottom = 0.0;  // width of the bed
  double trapezoid_depth = 0.0;
  double round_diameter = 0.0;
  double ellipse_width = 0.0;
  double ellipse_height = 0.0;
  friend bool operator==(const ChannelDimensions&, const ChannelDimensions&) = default;
};

// Lower and upper bounds of a set of values.
struct Extent {
  double min = 0.0;
  double max = 0.0;
};

// The extent of the points' x and y; false (and both extents untouched) when there are none.
bool PointExtents(std::span<const SectionPoint> points, Extent* x, Extent* y);

// Below this rise (m) a pair of neighbouring section points counts as level: it adds no
// wedge, only the strip above it.
inline constexpr double kLevelRise = 0.00001;

// Area below `stage` of an irregular section, taking every pair of consecutive points on
// its own: pockets that are not connected to the main channel count too, and nothing is
// counted beyond the first and last point. 0 for fewer than 3 points or a stage at or below
// the lowest point.
double IrregularAreaAtStage(std::span<const SectionPoint> points, double stage);

// Area of a trapezoid whose width grows linearly from `bottom` at the bed to `top` at
// `depth`; a stage above the depth counts as the depth. 0 for a depth that is not positive.
double TrapezoidAreaAtStage(double top, double bottom, double depth, double stage);

// Area of the segment of a circle of `diameter` filled to `stage` (clamped to the circle).
// 0 for a diameter that is not positive.
double RoundAreaAtStage(double diameter, double stage);

// Area of an ellipse of `width` by `height` filled to `stage` (clamped to the ellipse),
// with the stored formula's quarter-turn constant 1.570798825. 0 for a height that is not
// positive; the width only scales the area (a negative width gives a negative area, as the
// formula does).
double EllipseAreaAtStage(double width, double height, double stage);

// Why a channel cannot be as described, in the Section Geometry form's words: the key of its
// reason in the language file's "Errors" and the reason's parameters.
struct ChannelRefusal {
  std::string key;     // "NotANumber", "NotALength" or "PointBeforePoint"
  std::string param1;  // the dimension's language key ("TrapezoidTop", ...) or a point's number
  std::string param2;  // for "PointBeforePoint" the number of the point before it, else ""
  friend bool operator==(const ChannelRefusal&, const ChannelRefusal&) = default;
};

// The first refusal the Section Geometry form gives a channel of `type` as described, in the
// form's order: each length of the type (trapezoid top, bottom, depth; round diameter;
// ellipse width, height) must be a number and not negative; the points of an irregular
// section must not go back in x (equal x is a vertical wall). Nothing is refused for the
// lengths and points that the type does not use, nor for a type without a geometry.
std::optional<ChannelRefusal> RefuseChannel(std::int32_t type, const ChannelDimensions& dims,
                                            std::span<const SectionPoint> points);

}  // namespace tessaronlib
