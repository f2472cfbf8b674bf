// The section points as a geo file carries them: at most 20, evenly spaced in x.
#pragma once

#include <cstddef>
#include <vector>

#include "flowdata/channel_geometry.h"

namespace tessaronlib {

// Most points a geo file holds.
inline constexpr std::size_t kGeoFilePoints = 20;

// Up to 20 points, the list is returned as it is. Beyond that, 20 points from the first to
// the last x in 19 equal steps, keeping the first and last point; y at the interior points
// is interpolated on the first pair of consecutive points (in list order) with
// x_j <= x < x_j+1, and 0 where no pair brackets x.
std::vector<SectionPoint> ResamplePointsForGeoFile(const std::vector<SectionPoint>& points);

}  // namespace tessaronlib
