/*
 * Builds the numbers behind the prediction tables: GridRowCount sizes and GridValues fills an
 * evenly spaced VelocityX grid, NiceRange rounds a scaled stage range to rounded levels, and
 * LinearPredictionBand and StageCurve evaluate the two models at each grid value. The functions
 * share no state; a caller passes the grid from GridValues to the evaluators.
 */
#include "prediction.h"

#include <algorithm>
#include <cmath>

#include "common/nice_step.h"
#include "distributions.h"

namespace statvane {

std::size_t GridRowCount(double min, double max) {
  // rows is formed before the checks; for a non-finite end it is meaningless, but the next line
  // returns 0 before it is used. Equal ends give 0 / kGridStep + 2 = 2 rows.
  const double rows = std::trunc((max - min) / kGridStep + 2);
  if (!std::isfinite(min) || !std::isfinite(max) || !(max >= min)) return 0;
  return rows >= static_cast<double>(kMaxGridRows) ? kMaxGridRows : static_cast<std::size_t>(rows);
}

std::vector<double> GridValues(double min, std::size_t rows) {
  std::vector<double> grid(rows);
  // Each value is the previous one plus kGridStep, so rounding error builds up along the grid
  // instead of each value being min + i step.
  double x = min;
  for (double& v : grid) {
    v = x;
    x += kGridStep;
  }
  return grid;
}

StageLevels NiceRange(double factor, double low, double high) {
  const double lo = factor * low;
  const double hi = factor * high;
  StageLevels levels;
  levels.step = NiceStep(hi - lo, 1);
  const double g = levels.step != 0 ? std::trunc(lo / levels.step) : 0;
  const double h = levels.step != 0 ? std::trunc(hi / levels.step) : 0;
  // With step 0.5 over lo 0.3, hi 1.7: g = 0, h = 3, so lower 0, upper 2 and count 5 levels.
  const double count = h - g + 2;
  if (levels.step == 0 || !std::isfinite(count)) {
    levels.lower = levels.upper = lo;
    levels.step = 0;
    levels.count = 1;
    return levels;
  }
  levels.lower = g * levels.step;
  levels.upper = (h + 1) * levels.step;
  levels.count = static_cast<int>(std::clamp(count, 1.0, static_cast<double>(kMaxStageLevels)));
  return levels;
}

PredictionBand LinearPredictionBand(std::span<const double> grid, double a, double b, std::size_t n,
                                    double mse, double mean, double sxx) {
  const double rows = static_cast<double>(n);
  // The 0.9 quantile with n - 2 degrees of freedom bounds a two-sided 80 % band.
  const double t = StudentTQuantile(0.9, rows - 2);
  const double s = std::sqrt(mse);
  PredictionBand band;
  band.fitted.reserve(grid.size());
  band.lower.reserve(grid.size());
  band.upper.reserve(grid.size());
  for (double x : grid) {
    const double y = a + b * x;
    const double dx = x - mean;
    const double half = t * s * std::sqrt(1 + 1 / rows + dx * dx / sxx);
    band.fitted.push_back(y);
    band.lower.push_back(y - half);
    band.upper.push_back(y + half);
  }
  return band;
}

std::vector<double> StageCurve(std::span<const double> grid, double c0, double c1, double c2,
                               double h) {
  std::vector<double> y;
  y.reserve(grid.size());
  for (double x : grid) y.push_back(c0 + x * (c1 + c2 * h));
  return y;
}

}  // namespace statvane
