#include "common/nice_step.h"

#include <cmath>

double NiceStep(double span, int count) {
  const double d = std::fabs(span / count);
  if (d == 0 || !std::isfinite(d)) return 0;
  double r = 1;
  while (r < d) r *= 10;
  while (r > d) r /= 10;
  if (5 * r < d) return 5 * r;
  if (2 * r < d) return 2 * r;
  return r;
}
