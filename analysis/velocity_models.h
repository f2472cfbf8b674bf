// The four models of the velocity-index rating and their fit to one set of rows: the two
// single-segment models of the flow analysis, and two two-segment models whose breakpoint is
// found by fitting six overlapping windows of their split variable (Stage or VelocityX).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rating_fit.h"

namespace statvane {

enum class VelocityModel {
  kLinear,         // "LinearRegression":        Vm = c0 + c1 Vi
  kStageVelocity,  // "StageVelocityRegression": Vm = c0 + Vi (c1 + c2 h)
  kTwoStage,       // "TwoStageRegression":      two stage-velocity segments split at Stage c6
  kTwoVelocity,    // "TwoVelocityRegression":   the same split at VelocityX c6
};
inline constexpr VelocityModel kVelocityModels[] = {
    VelocityModel::kLinear, VelocityModel::kStageVelocity, VelocityModel::kTwoStage,
    VelocityModel::kTwoVelocity};
inline constexpr std::size_t kVelocityModelCount = std::size(kVelocityModels);

std::string_view ModelName(VelocityModel model);
// The number of coefficients: 2, 3, 7 and 7.
int CoefficientCount(VelocityModel model);

// The coefficients of all four models side by side: 0-1, 2-4, 5-11 and 12-18.
inline constexpr std::size_t kCoefficientCount = 19;
std::size_t CoefficientOffset(VelocityModel model);
// The breakpoints (c6) of the two-segment models in that layout.
inline constexpr std::size_t kTwoStageBreakpoint = 11;
inline constexpr std::size_t kTwoVelocityBreakpoint = 18;

// The statistics of one fit of the four models: position 0 holds the SST of MeanVelocity,
// then five per model from StatisticIndex.
inline constexpr std::size_t kStatisticCount = 21;
enum class Statistic { kMeanSquareError, kAdjustedR2, kMallowsCp, kKendallsTau, kProbabilityOfTau };
inline constexpr std::size_t StatisticIndex(VelocityModel model, Statistic statistic) {
  return 1 + 5 * static_cast<std::size_t>(model) + static_cast<std::size_t>(statistic);
}

// The weight of the first segment at split value v, for the band [c6 - w/2, c6 + w/2]: 1
// below it, 0 above it, falling linearly across it. A band without width weighs both
// segments half at the breakpoint itself.
double SegmentWeight(double v, double breakpoint, double width);

// The model's value at one row; `width` is the transition width of a two-segment model.
double PredictVelocity(VelocityModel model, std::span<const double> coefficients, double velocity_x,
                       double stage, double width);

// MeanVelocity - model for every row into `residuals` (the rows' size); answers their sum of
// squares.
double EvaluateResiduals(VelocityModel model, std::span<const double> coefficients, double width,
                         const RatingData& rows, std::span<double> residuals);

// SSE / (m - p), or the SSE itself when m - p is not positive.
double MeanSquareError(double sse, std::size_t m, int p);

// AdjustedR2 = 1 - MSE (m - 1) / SST, and Mallows' Cp against `reference` (MallowsCp with the
// factor m - p) for a model of p parameters over m rows. A model other than the linear one
// with m <= p has AdjustedR2 0 and the factor m.
struct FitQuality {
  double adjusted_r2 = 0;
  double mallows_cp = 0;
};
FitQuality AdjustedR2AndCp(VelocityModel model, std::size_t m, int p, double mse, double sst,
                           double reference);

// The smallest and largest value, each starting at the sentinel (9999, -9999) and moved only
// by a strictly smaller or larger value.
struct ValueRange {
  double min = 9999;
  double max = -9999;
};
ValueRange SentinelRange(std::span<const double> values);

// One window of the breakpoint search: the breakpoint starts at its middle and the transition
// width is its width.
struct BreakpointWindow {
  double low = 0;
  double high = 0;
  double Guess() const { return (low + high) * 0.5; }
  double Width() const { return high - low; }
};

// The six windows over the split range: step = (max - min) / 5, half = step / 2; window j is
// centred on min + j step and clipped to the range, so the first and last are half windows.
std::array<BreakpointWindow, 6> BreakpointWindows(ValueRange range);

// The strict acceptance of the breakpoint search: a window is accepted when its SSE lies
// strictly below the threshold, which then becomes that SSE, so a later window must beat it.
class WindowSearch {
 public:
  explicit WindowSearch(double threshold) : threshold_(threshold) {}
  // TRUE when `sse` is accepted.
  bool Offer(double sse);
  double threshold() const { return threshold_; }

 private:
  double threshold_;
};

// The parameters a two-segment model counts in Mallows' Cp: 7 when its breakpoint lies
// strictly inside the range of its split variable, else 3.
int SegmentParameterCount(double breakpoint, ValueRange range);

// Fits a two-segment model (kTwoStage or kTwoVelocity) to `rows` over one window, starting
// from both segments on the line through the corners of the VelocityX and MeanVelocity
// ranges with the breakpoint in the window's middle. `coefficients` (7) receive the fit and
// `residuals` (the rows' size) its residuals; answers their sum of squares.
double FitTwoSegment(VelocityModel model, const RatingData& rows, const BreakpointWindow& window,
                     ValueRange velocity_x, ValueRange mean_velocity,
                     std::span<double> coefficients, std::span<double> residuals,
                     SolverWorkspace& workspace);

// What one fit of the four models leaves, in the layout above.
struct ModelFits {
  std::array<double, kCoefficientCount> coefficients{};
  std::array<double, kStatisticCount> statistics{};
  std::vector<double> residuals;   // 4 m values: row i of model k at k m + i
  std::array<double, 2> widths{};  // transition width of TwoStage's, TwoVelocity's window
  std::array<bool, 2> accepted{};  // whether the last fit accepted a window for each
};

// Fits the four models to rows, again and again, with work arrays kept between the fits.
class FourModelFitter {
 public:
  // Fits every model to `rows` (at least one) and writes the coefficients, residual blocks,
  // the SST and each model's MeanSquareError, AdjustedR2 and MallowsCp into `fits` (the
  // Kendall statistics are the caller's). The reference for Cp is the lowest finite,
  // non-negative MSE of the fits. A two-segment model whose windows are all rejected keeps
  // the coefficients, residuals and width `fits` held; its MSE is then that of its first
  // window, and it counts 3 parameters unless 0 lies strictly inside its split range.
  void Fit(const RatingData& rows, ModelFits& fits);

 private:
  SolverWorkspace workspace_;
  std::vector<double> buffer_;
};

// The model's equation with three decimals ('.' always), as the results show it.
std::string EquationText(VelocityModel model, std::span<const double> coefficients);

}  // namespace statvane
