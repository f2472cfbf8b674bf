#include "common/nice_step.h"

#include <cmath>
#include <limits>

double NiceStep(double span, int count) {
  const double d = std::fabs(span / count);
  if (d == 0 || !std::isfinite(d)) return 0;
  double r = 1;
  // Near the top of the double range the next power of ten would overflow to infinity,
  // which no division brings back: stop at the largest one.
  while (r < d && r <= std::numeric_limits<double>::max() / 10) r *= 10;
  while (r > d) r /= 10;
  if (5 * r < d) return 5 * r;
  if (2 * r < d) return 2 * r;
  return r;
}
