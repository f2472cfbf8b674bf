/*
 * Thins a section to the geo file's point count by resampling at even x steps, taking y by linear
 * interpolation on the original list.
 */
#include "flowdata/geo_points.h"

namespace tessaronlib {
namespace {

double InterpolateY(const std::vector<SectionPoint>& points, double x) {
  for (std::size_t j = 0; j + 1 < points.size(); ++j) {
    const SectionPoint& a = points[j];
    const SectionPoint& b = points[j + 1];
    // Half-open on the right; a pair whose x falls brackets nothing, so positions reached only by
    // such pairs give 0.
    if (a.x <= x && x < b.x) return a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
  }
  return 0.0;
}

}  // namespace

std::vector<SectionPoint> ResamplePointsForGeoFile(const std::vector<SectionPoint>& points) {
  if (points.size() <= kGeoFilePoints) return points;
  const SectionPoint first = points.front();
  const SectionPoint last = points.back();
  const double step = (last.x - first.x) / static_cast<double>(kGeoFilePoints - 1);
  std::vector<SectionPoint> out;
  out.reserve(kGeoFilePoints);
  out.push_back(first);
  double x = first.x;
  for (std::size_t k = 1; k + 1 < kGeoFilePoints; ++k) {
    // x is accumulated step by step, so interior positions carry summed rounding; x from 0 to 14
    // gives steps of 14/19.
    x += step;
    out.push_back({x, InterpolateY(points, x)});
  }
  out.push_back(last);
  return out;
}

}  // namespace tessaronlib
