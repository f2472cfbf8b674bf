#include "flowdata/stage_area_table.h"

#include <algorithm>
#include <cmath>

namespace tessaronlib {

std::optional<std::size_t> StageRowCount(double lo, double hi, std::size_t max_rows) {
  const double span = hi - lo;
  if (std::isnan(span) || !(span > 0.0)) return std::size_t{0};
  const double steps = std::round(span / kStageStep);
  // steps + 1 rows must not exceed max_rows.
  if (!(steps < static_cast<double>(std::min(max_rows, kMaxStageRows)))) return std::nullopt;
  return static_cast<std::size_t>(steps) + 1;
}

std::vector<double> StageSteps(double lo, std::size_t rows) {
  std::vector<double> stages(rows);
  double s = lo;
  for (std::size_t k = 0; k < rows; ++k) {
    stages[k] = s;
    s += kStageStep;
  }
  return stages;
}

std::optional<StageRange> GeometryStageRange(std::int32_t type, const ChannelDimensions& dims,
                                             std::span<const SectionPoint> points) {
  StageRange range;
  switch (type) {
    case kGeometryIrregular: {
      if (points.size() < 2) return std::nullopt;
      Extent ey;
      PointExtents(points, nullptr, &ey);
      range = {ey.min, ey.max};
      break;
    }
    case kGeometryTrapezoid:
      range = {0.0, dims.trapezoid_depth};
      break;
    case kGeometryRound:
      range = {0.0, dims.round_diameter};
      break;
    case kGeometryEllipse:
      range = {0.0, dims.ellipse_height};
      break;
    default:
      return std::nullopt;
  }
  if (!(range.hi > range.lo)) return std::nullopt;
  return range;
}

double GeometryAreaAtStage(std::int32_t type, const ChannelDimensions& dims,
                           std::span<const SectionPoint> points, double stage) {
  switch (type) {
    case kGeometryIrregular:
      return IrregularAreaAtStage(points, stage);
    case kGeometryTrapezoid:
      return TrapezoidAreaAtStage(dims.trapezoid_top, dims.trapezoid_bottom, dims.trapezoid_depth,
                                  stage);
    case kGeometryRound:
      return RoundAreaAtStage(dims.round_diameter, stage);
    case kGeometryEllipse:
      return EllipseAreaAtStage(dims.ellipse_width, dims.ellipse_height, stage);
    default:
      return 0.0;
  }
}

std::optional<StageAreaRows> GeometryRows(std::int32_t type, const ChannelDimensions& dims,
                                          std::span<const SectionPoint> points,
                                          std::size_t max_rows) {
  StageAreaRows rows;
  const auto range = GeometryStageRange(type, dims, points);
  if (!range) return rows;
  const auto count = StageRowCount(range->lo, range->hi, max_rows);
  if (!count) return std::nullopt;
  rows.stage = StageSteps(range->lo, *count);
  rows.area.resize(*count);
  for (std::size_t k = 0; k < *count; ++k) {
    rows.area[k] = GeometryAreaAtStage(type, dims, points, rows.stage[k]);
  }
  return rows;
}

std::optional<StageAreaRows> EquationRows(std::span<const StageAreaEquation> sorted,
                                          std::size_t max_rows) {
  StageAreaRows rows;
  if (sorted.empty()) return rows;
  double lo = sorted.front().stage_min;
  double hi = sorted.front().stage_max;
  for (const StageAreaEquation& eq : sorted) {
    lo = std::min(lo, eq.stage_min);
    hi = std::max(hi, eq.stage_max);
  }
  const auto count = StageRowCount(lo, hi, max_rows);
  if (!count) return std::nullopt;
  rows.stage = StageSteps(lo, *count);
  rows.area.resize(*count);
  for (std::size_t k = 0; k < *count; ++k) {
    const double s = rows.stage[k];
    const StageAreaEquation* eq = FindEquationForStage(sorted, s);
    rows.area[k] = eq ? EquationArea(*eq, s) : 0.0;
  }
  return rows;
}

}  // namespace tessaronlib
