/*
 * Builds stage-area tables: stages stepping by kStageStep across a shape's or an equation list's
 * range, and the area at each. StageRowCount sizes the table under a row cap, StageSteps fills the
 * stages, and GeometryRows or EquationRows fill the areas; an irregular section goes through
 * IrregularAreas, which sweeps all stages in one pass.
 */
#include "flowdata/stage_area_table.h"

#include <algorithm>
#include <cmath>

namespace tessaronlib {

std::optional<std::size_t> StageRowCount(double lo, double hi, std::size_t max_rows) {
  const double span = hi - lo;
  // A NaN, empty or reversed range gives zero rows, not nullopt; nullopt is kept for a range that
  // needs too many rows.
  if (std::isnan(span) || !(span > 0.0)) return std::size_t{0};
  // A span of 10.4 steps makes 10 steps and 11 rows ending below hi; one of 10.6 steps makes 11
  // steps and 12 rows ending above it.
  const double steps = std::round(span / kStageStep);
  // steps + 1 rows must not exceed max_rows.
  if (!(steps < static_cast<double>(std::min(max_rows, kMaxStageRows)))) return std::nullopt;
  return static_cast<std::size_t>(steps) + 1;
}

std::vector<double> StageSteps(double lo, double hi, std::size_t rows) {
  std::vector<double> stages(rows);
  // Multiplying k rather than summing keeps rounding from accumulating down the column.
  for (std::size_t k = 0; k < rows; ++k) stages[k] = lo + static_cast<double>(k) * kStageStep;
  // The nominal top is within the rounding of the products; a whole-millimetre range ends on
  // its own upper stage.
  if (rows > 1 && std::fabs(stages.back() - hi) <= 1e-9) stages.back() = hi;
  return stages;
}

namespace {

// One pair of neighbouring section points, as the area below a stage S sees it: nothing
// while S < lo; a wedge q (S - lo)² up to hi (a level pair none); above hi a strip
// w (S - hi) on top of the whole wedge.
struct PointPair {
  double lo = 0.0;
  double hi = 0.0;
  double w = 0.0;
  bool wedge = false;
  long double q = 0.0;  // w / (2 (hi - lo)) for a wedge
};

bool AllFinite(std::span<const SectionPoint> points) {
  return std::all_of(points.begin(), points.end(), [](const SectionPoint& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
  });
}

bool NonDecreasing(std::span<const double> values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (std::isnan(values[i]) || (i > 0 && values[i] < values[i - 1])) return false;
  }
  return true;
}

}  // namespace

std::vector<double> IrregularAreas(std::span<const SectionPoint> points,
                                   std::span<const double> stages) {
  std::vector<double> areas(stages.size(), 0.0);
  // Fewer than three points enclose nothing; every row stays 0.
  if (points.size() < 3) return areas;
  // The sweep below only moves forward through sorted pairs and stages, so infinite points or
  // stages not in rising order fall back to one IrregularAreaAtStage call each.
  if (!AllFinite(points) || !NonDecreasing(stages)) {
    for (std::size_t k = 0; k < stages.size(); ++k) {
      areas[k] = IrregularAreaAtStage(points, stages[k]);
    }
    return areas;
  }
  Extent ey;
  PointExtents(points, nullptr, &ey);

  std::vector<PointPair> pairs(points.size() - 1);
  for (std::size_t j = 0; j + 1 < points.size(); ++j) {
    const SectionPoint& a = points[j];
    const SectionPoint& b = points[j + 1];
    PointPair& p = pairs[j];
    p.lo = std::min(a.y, b.y);
    p.hi = std::max(a.y, b.y);
    p.w = std::fabs(b.x - a.x);
    // Treating a rise up to kLevelRise as level also keeps the next line from dividing by a zero
    // or tiny height.
    p.wedge = p.hi > p.lo + kLevelRise;
    // Example: w 2 from lo 0 to hi 1 gives q 1, so area 0.25 at S 0.5 and the whole wedge w(hi −
    // lo)/2 = 1 at S = hi.
    if (p.wedge) p.q = 0.5L * p.w / (p.hi - p.lo);
  }
  // The pairs in the order the rising stage reaches their lower and their upper ends.
  std::vector<std::size_t> by_lo(pairs.size()), by_hi(pairs.size());
  // The cursors entered and covered walk these orders once across all stages: two sorts plus one
  // pass.
  for (std::size_t j = 0; j < pairs.size(); ++j) by_lo[j] = by_hi[j] = j;
  std::sort(by_lo.begin(), by_lo.end(),
            [&](std::size_t x, std::size_t y) { return pairs[x].lo < pairs[y].lo; });
  std::sort(by_hi.begin(), by_hi.end(),
            [&](std::size_t x, std::size_t y) { return pairs[x].hi < pairs[y].hi; });

  // With u = S - lowest point, the wedges under way sum to Q u² - 2 Q1 u + Q2 and the pairs
  // under water to W u - W1; extended precision keeps the sums' cancellation far below the
  // areas' own rounding.
  const long double base = ey.min;
  long double q = 0, q1 = 0, q2 = 0, w = 0, w1 = 0;
  std::size_t entered = 0, covered = 0;
  for (std::size_t k = 0; k < stages.size(); ++k) {
    const double stage = stages[k];
    // Dry rows keep 0 and move no cursor; as stages never fall, the cursors stay valid.
    if (stage <= ey.min) continue;
    // A wedge starts once the stage reaches its lower end; a level pair only waits to be covered.
    for (; entered < by_lo.size() && pairs[by_lo[entered]].lo <= stage; ++entered) {
      const PointPair& p = pairs[by_lo[entered]];
      if (!p.wedge) continue;
      const long double lo = p.lo - base;
      q += p.q;
      q1 += p.q * lo;
      q2 += p.q * lo * lo;
    }
    // Strictly below the stage: at S = hi the wedge term already equals the whole wedge, so a pair
    // leaves the wedge sums only once passed.
    for (; covered < by_hi.size() && pairs[by_hi[covered]].hi < stage; ++covered) {
      const PointPair& p = pairs[by_hi[covered]];
      const long double hi = p.hi - base;
      long double whole_wedge = 0;
      if (p.wedge) {
        const long double lo = p.lo - base;
        q -= p.q;
        q1 -= p.q * lo;
        q2 -= p.q * lo * lo;
        whole_wedge = 0.5L * p.w * (static_cast<long double>(p.hi) - p.lo);
      }
      w += p.w;
      // A covered pair contributes its whole wedge plus w(u − hi), written as w·u − (w·hi −
      // whole_wedge) with hi measured from base.
      w1 += p.w * hi - whole_wedge;
    }
    const long double u = stage - base;
    // Example: points (0,1), (1,0), (2,1) give two pairs with w 1 and q 0.5; at u 0.5 the area is
    // 1·0.25 = 0.25, and at u 2 both are covered, w 2 and w1 1, so 4 − 1 = 3.
    const long double area = (q * u - 2 * q1) * u + q2 + w * u - w1;
    // Rounding can leave a small negative result, which is clamped to 0.
    areas[k] = static_cast<double>(std::max(area, 0.0L));
  }
  return areas;
}

// An irregular section spans its lowest to its highest point, the other shapes 0 to their depth,
// diameter or height; nullopt for an unknown type, fewer than two points, or no height.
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
  // No usable range gives an empty table rather than nullopt.
  if (!range) return rows;
  const auto count = StageRowCount(range->lo, range->hi, max_rows);
  if (!count) return std::nullopt;
  rows.stage = StageSteps(range->lo, range->hi, *count);
  // An irregular section takes the single-pass sweep instead of one area call per stage.
  if (type == kGeometryIrregular) {
    rows.area = IrregularAreas(points, rows.stage);
    return rows;
  }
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
  // The range runs from the smallest stage_min to the largest stage_max, gaps included; a stage in
  // a gap finds no equation and gets area 0.
  double lo = sorted.front().stage_min;
  double hi = sorted.front().stage_max;
  for (const StageAreaEquation& eq : sorted) {
    lo = std::min(lo, eq.stage_min);
    hi = std::max(hi, eq.stage_max);
  }
  const auto count = StageRowCount(lo, hi, max_rows);
  if (!count) return std::nullopt;
  rows.stage = StageSteps(lo, hi, *count);
  rows.area.resize(*count);
  for (std::size_t k = 0; k < *count; ++k) {
    const double s = rows.stage[k];
    const StageAreaEquation* eq = FindEquationForStage(sorted, s);
    rows.area[k] = eq ? EquationArea(*eq, s) : 0.0;
  }
  return rows;
}

}  // namespace tessaronlib
