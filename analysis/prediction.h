// The prediction tables' numbers: the VelocityX grid, the stage levels, the 80 % prediction
// band of the linear model and the stage model's curves.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace statvane {

// Spacing of the VelocityX grid, m/s.
inline constexpr double kGridStep = 0.005;
// At most this many grid rows (500 m/s at the fixed step): a range beyond it is cut there.
inline constexpr std::size_t kMaxGridRows = 100000;
// At most this many stage levels (a rounded scale gives about a dozen at most).
inline constexpr int kMaxStageLevels = 100;

// trunc((max - min) / kGridStep + 2) rows, capped at kMaxGridRows; 0 when either end is not
// finite or max < min.
std::size_t GridRowCount(double min, double max);
// `rows` values from `min`, each the previous plus kGridStep.
std::vector<double> GridValues(double min, std::size_t rows);

// Stage levels lower, lower + step, ..., upper, in the display unit.
struct StageLevels {
  double lower = 0;
  double upper = 0;
  double step = 0;
  int count = 0;
};

// Levels over [factor low, factor high] on a rounded scale: step = NiceStep(hi - lo, 1),
// lower = trunc(lo / step) step, upper = (trunc(hi / step) + 1) step, count = their number.
// A range without span, or an undefined one (step 0), gives the single level lo.
StageLevels NiceRange(double factor, double low, double high);

// The linear model's fit and 80 % prediction band at each grid value x:
// a + b x -/+ t s sqrt(1 + 1/n + (x - mean)^2 / sxx), t = StudentTQuantile(0.9, n - 2),
// s = sqrt(mse).
struct PredictionBand {
  std::vector<double> fitted;
  std::vector<double> lower;
  std::vector<double> upper;
};
PredictionBand LinearPredictionBand(std::span<const double> grid, double a, double b, std::size_t n,
                                    double mse, double mean, double sxx);

// c0 + x (c1 + c2 h) at each grid value x.
std::vector<double> StageCurve(std::span<const double> grid, double c0, double c1, double c2,
                               double h);

}  // namespace statvane
