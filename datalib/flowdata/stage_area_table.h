// The rows of a stage-area table: one stage every millimetre over a range, with the area at
// each stage from the geometry or from the equations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "flowdata/channel_geometry.h"
#include "flowdata/stage_area_equation.h"

namespace tessaronlib {

// Stage step between rows, metres.
inline constexpr double kStageStep = 0.001;

// The "Stage" and "Area" columns of a table, of equal length.
struct StageAreaRows {
  std::vector<double> stage;
  std::vector<double> area;
  std::size_t size() const { return stage.size(); }
};

// Most rows a stage-area table holds: a range of 1 km. No channel's stage spans as much; a
// wider range (a damaged or mistyped geometry or equation) would take gigabytes at every
// page update, and gets no table instead.
inline constexpr std::size_t kMaxStageRows = 1'000'001;

// Rows for the range lo..hi: round(span / 0.001) + 1, so that the top of the range always
// has its row; 0 when the span is not above 0. nullopt when the count exceeds `max_rows`
// (or the span is infinite).
std::optional<std::size_t> StageRowCount(double lo, double hi,
                                         std::size_t max_rows = kMaxStageRows);

// `rows` stages from lo upward: row i is lo + i x 0.001, so that no rounding accumulates;
// when the last row lies within a nanometre of `hi` (a range of whole millimetres) it is
// `hi` itself, so both ends of the range are exact.
std::vector<double> StageSteps(double lo, double hi, std::size_t rows);

// The areas of an irregular section at each of `stages`, as IrregularAreaAtStage gives
// them to about 1e-12 m². For non-decreasing stages of finite points the areas come from one
// sweep over the sorted ends of the point pairs (between two ends the area is a quadratic
// in the stage): O((stages + points) log points); otherwise stage by stage.
std::vector<double> IrregularAreas(std::span<const SectionPoint> points,
                                   std::span<const double> stages);

// The geometry's stage range: the points' y extent for an irregular section (at least two
// points), 0 up to the depth, diameter or height for the regular shapes. nullopt when the
// geometry gives no rows (an unknown type, too few points, a range that is not above 0).
struct StageRange {
  double lo = 0.0;
  double hi = 0.0;
};
std::optional<StageRange> GeometryStageRange(std::int32_t type, const ChannelDimensions& dims,
                                             std::span<const SectionPoint> points);

// The area of the geometry at `stage`; 0 for an unknown type.
double GeometryAreaAtStage(std::int32_t type, const ChannelDimensions& dims,
                           std::span<const SectionPoint> points, double stage);

// The rows of the geometry-based table; empty when the geometry gives no rows. nullopt,
// before anything is computed, when there would be more than `max_rows`.
std::optional<StageAreaRows> GeometryRows(std::int32_t type, const ChannelDimensions& dims,
                                          std::span<const SectionPoint> points,
                                          std::size_t max_rows = kMaxStageRows);

// The rows of the equation-based table from a list sorted by stage_min, over the least
// stage_min to the greatest stage_max; stages no equation covers get area 0. nullopt,
// before anything is computed, when there would be more than `max_rows`.
std::optional<StageAreaRows> EquationRows(std::span<const StageAreaEquation> sorted,
                                          std::size_t max_rows = kMaxStageRows);

}  // namespace tessaronlib
