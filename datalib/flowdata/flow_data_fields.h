// The plain fields of a FlowData object, apart from its COM face.
#pragma once

#include <cstdint>
#include <vector>

#include "flowdata/channel_geometry.h"
#include "flowdata/stage_area_equation.h"

namespace tessaronlib {

// The velocity-index flow equation and instrument settings that geo files carry. Kept for
// the file; nothing computes with them.
struct FlowEquationBlock {
  std::uint8_t sync_char = 0;
  std::uint8_t nbytes = 0;
  std::uint8_t equation_type = 0;  // 2 once a flow equation was put
  double offset = 0.0;
  double velocity_scale = 0.0;
  double level_scale = 0.0;
  std::uint8_t change_flow_sign = 0;
  std::uint8_t total_volume_units = 0;
  double system_elevation = 0.0;
  friend bool operator==(const FlowEquationBlock&, const FlowEquationBlock&) = default;
};

// Everything FlowData stores, in metres.
struct FlowDataFields {
  std::vector<StageAreaEquation> equations;
  double min_stage = -1.0;
  double max_stage = -1.0;
  FlowEquationBlock flow;
  std::int32_t geometry_type = kGeometryNone;
  ChannelDimensions dims;
  std::vector<SectionPoint> points;
  friend bool operator==(const FlowDataFields&, const FlowDataFields&) = default;
};

// A point coordinate at or below this marks a missing point, which the settings neither
// store nor take.
inline constexpr double kMissingCoordinate = -99999999.0;

inline bool IsPresentPoint(const SectionPoint& p) {
  return p.x > kMissingCoordinate && p.y > kMissingCoordinate;
}

}  // namespace tessaronlib
