/*
 * Fits four models of MeanVelocity against VelocityX and Stage and turns each fit into its mean
 * square error, adjusted R2 and Mallows Cp: a line, a line with a stage term in its slope, and two
 * two-segment blends that split on Stage or on VelocityX at a fitted breakpoint.
 * FourModelFitter::Fit solves the two single-segment models first. It then tries six breakpoint
 * windows per two-segment model through FitTwoSegment and keeps a window only when its sum of
 * squares beats a threshold that tightens with each window kept. All coefficients share one flat
 * array addressed by CoefficientOffset and CoefficientCount, with index 6 of a two-segment block
 * its breakpoint, and PredictVelocity, EvaluateResiduals and EquationText read that same layout.
 */
#include "velocity_models.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "best_method.h"
#include "column_statistics.h"
#include "text/number.h"

namespace statvane {

namespace {

// Six segment coefficients, c0 .. c5, followed by the breakpoint at index 6.
constexpr std::size_t kTwoSegmentCoefficients = 7;

// The two-segment fits solve to the last bit the solver can resolve.
SolverOptions TwoSegmentOptions() {
  // Both tolerances sit at about double precision's epsilon, and maxfev allows 200 evaluations for
  // each of the 7 coefficients plus one, 1600 in all.
  SolverOptions o;
  o.ftol = o.xtol = 2.2e-16;
  o.maxfev = 200 * (kTwoSegmentCoefficients + 1);
  return o;
}

// The weight of the first segment at v for the band [lo, hi].
double WeightInBand(double v, double lo, double hi) {
  // Full weight below the band, none above it, and linear in between: for lo 1.7 and hi 1.9, v
  // 1.75 gets 1 - 0.05 / 0.2 = 0.75. A band of zero width gives 0.5 at its single point.
  if (v < lo) return 1;
  if (v > hi) return 0;
  return hi > lo ? 1 - (v - lo) / (hi - lo) : 0.5;
}

// f (c0 + vi (c1 + c2 h)) + (1 - f)(c3 + vi (c4 + c5 h)) for a weight f of the first segment.
double Blend(const double* c, double f, double vi, double h) {
  // f = 1 keeps the first segment, c0 .. c2, alone and f = 0 keeps the second, c3 .. c5; in each,
  // the slope on vi changes with stage through c2 h or c5 h.
  return f * (c[0] + vi * (c[1] + c[2] * h)) + (1 - f) * (c[3] + vi * (c[4] + c[5] * h));
}

// The user pointer of a two-segment solve: the rows and the window's transition width.
struct TwoSegmentContext {
  const double* velocity_x;
  const double* mean_velocity;
  const double* stage;
  const double* split;  // stage or velocity_x
  double width;
};

// lmdif's residual function of the two-segment models: one pass, no allocation.
int TwoSegmentResiduals(void* user, int m, int /*n*/, const double* x, double* fvec,
                        int /*iflag*/) {
  // The band is rebuilt from x[6] on every call because the solver moves the breakpoint together
  // with the six segment coefficients, while the width stays fixed for the whole solve.
  const auto* ctx = static_cast<const TwoSegmentContext*>(user);
  const double lo = x[6] - ctx->width / 2;
  const double hi = x[6] + ctx->width / 2;
  for (int i = 0; i < m; ++i) {
    const double f = WeightInBand(ctx->split[i], lo, hi);
    // Observed minus predicted, the same sign EvaluateResiduals uses.
    fvec[i] = ctx->mean_velocity[i] - Blend(x, f, ctx->velocity_x[i], ctx->stage[i]);
  }
  return 1;
}

double SumOfSquares(std::span<const double> r) {
  // An empty span gives 0.
  double s = 0;
  for (double v : r) s += v * v;
  return s;
}

bool IsTwoSegment(VelocityModel model) {
  return model == VelocityModel::kTwoStage || model == VelocityModel::kTwoVelocity;
}

// Index 0 for TwoStage, 1 for TwoVelocity.
std::size_t SegmentSlot(VelocityModel model) { return model == VelocityModel::kTwoStage ? 0 : 1; }

}  // namespace

std::string_view ModelName(VelocityModel model) {
  switch (model) {
    case VelocityModel::kLinear:
      return "LinearRegression";
    case VelocityModel::kStageVelocity:
      return "StageVelocityRegression";
    case VelocityModel::kTwoStage:
      return "TwoStageRegression";
    case VelocityModel::kTwoVelocity:
      return "TwoVelocityRegression";
  }
  // A value outside the four enumerators gives an empty name.
  return {};
}

int CoefficientCount(VelocityModel model) {
  // 2 for the line, 3 once a stage term is added, and 7 for two segments plus their breakpoint.
  static constexpr int kCounts[] = {2, 3, 7, 7};
  return kCounts[static_cast<std::size_t>(model)];
}

std::size_t CoefficientOffset(VelocityModel model) {
  // Each offset is the sum of the counts before it: 0, 2, 2 + 3 and 5 + 7. The four blocks
  // therefore lie end to end in 19 doubles.
  static constexpr std::size_t kOffsets[] = {0, 2, 5, 12};
  return kOffsets[static_cast<std::size_t>(model)];
}

double SegmentWeight(double v, double breakpoint, double width) {
  // The band is width wide and centred on the breakpoint, so breakpoint 1.8 with width 0.2 gives
  // 1.7 .. 1.9.
  return WeightInBand(v, breakpoint - width / 2, breakpoint + width / 2);
}

double PredictVelocity(VelocityModel model, std::span<const double> c, double velocity_x,
                       double stage, double width) {
  // The two-segment cases compare Stage or VelocityX against c[6], using the band width the fit
  // used. A value outside the enum gives NaN.
  switch (model) {
    case VelocityModel::kLinear:
      return Predict(RatingMethod::kLinear, c, velocity_x, stage);
    case VelocityModel::kStageVelocity:
      return Predict(RatingMethod::kStageVelocity, c, velocity_x, stage);
    case VelocityModel::kTwoStage:
      return Blend(c.data(), SegmentWeight(stage, c[6], width), velocity_x, stage);
    case VelocityModel::kTwoVelocity:
      return Blend(c.data(), SegmentWeight(velocity_x, c[6], width), velocity_x, stage);
  }
  return std::numeric_limits<double>::quiet_NaN();
}

double EvaluateResiduals(VelocityModel model, std::span<const double> coefficients, double width,
                         const RatingData& rows, std::span<double> residuals) {
  // The row count comes from residuals, so each column of rows must hold at least that many
  // entries.
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    residuals[i] = rows.mean_velocity[i] -
                   PredictVelocity(model, coefficients, rows.velocity_x[i], rows.stage[i], width);
  }
  return SumOfSquares(residuals);
}

double MeanSquareError(double sse, std::size_t m, int p) {
  const auto parameters = static_cast<std::size_t>(p);
  // Divides by the degrees of freedom m - p. With no more rows than parameters, the sum comes back
  // undivided: sse 0.6 over 12 rows and 2 parameters gives 0.06, and over 2 rows gives 0.6.
  return m > parameters ? sse / static_cast<double>(m - parameters) : sse;
}

FitQuality AdjustedR2AndCp(VelocityModel model, std::size_t m, int p, double mse, double sst,
                           double reference) {
  const double rows = static_cast<double>(m);
  // Only the other models are guarded: with no more rows than parameters, their adjusted R2 is 0
  // and Cp takes the full row count. The linear model always takes 1 - mse (rows - 1) / sst and
  // rows - p.
  if (model != VelocityModel::kLinear && rows <= p) {
    return {0.0, MallowsCp(rows, p, mse, reference)};
  }
  return {1 - mse * (rows - 1) / sst, MallowsCp(rows - p, p, mse, reference)};
}

ValueRange SentinelRange(std::span<const double> values) {
  // Starts from ValueRange's own initial bounds, so an empty span returns them unchanged; a NaN
  // fails both comparisons and is skipped.
  ValueRange r;
  for (double v : values) {
    if (v < r.min) r.min = v;
    if (v > r.max) r.max = v;
  }
  return r;
}

std::array<BreakpointWindow, 6> BreakpointWindows(ValueRange range) {
  // Builds six windows, centred at min, min + step and so on up to max, with step a fifth of the
  // range. Each spans half a step either side, clipped to the range: for 1 .. 2 they are [1, 1.1],
  // [1.1, 1.3] and so on up to [1.9, 2].
  const double step = (range.max - range.min) / 5;
  const double half = step / 2;
  std::array<BreakpointWindow, 6> windows;
  for (std::size_t j = 0; j < windows.size(); ++j) {
    const double centre = range.min + static_cast<double>(j) * step;
    windows[j] = {std::max(range.min, centre - half), std::min(range.max, centre + half)};
  }
  return windows;
}

bool WindowSearch::Offer(double sse) {
  // Only a strictly smaller sum is taken, and it becomes the new threshold. A NaN sum fails the
  // comparison and is refused.
  if (!(threshold_ > sse)) return false;
  threshold_ = sse;
  return true;
}

int SegmentParameterCount(double breakpoint, ValueRange range) {
  // A breakpoint strictly inside the range counts all 7 coefficients; one on or beyond an end
  // leaves a single segment in play, counted as 3.
  return range.min < breakpoint && breakpoint < range.max ? 7 : 3;
}

double FitTwoSegment(VelocityModel model, const RatingData& rows, const BreakpointWindow& window,
                     ValueRange velocity_x, ValueRange mean_velocity,
                     std::span<double> coefficients, std::span<double> residuals,
                     SolverWorkspace& workspace) {
  const std::size_t m = rows.velocity_x.size();
  // Requires a two-segment model, exactly seven coefficient slots, and the three columns and
  // residuals all of length m.
  if (!IsTwoSegment(model) || coefficients.size() != kTwoSegmentCoefficients ||
      residuals.size() != m || rows.mean_velocity.size() != m || rows.stage.size() != m) {
    throw std::invalid_argument(
        "two-segment fit: no two-segment model or inputs of different lengths");
  }
  // The solver takes its row and coefficient counts as int.
  if (m > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("two-segment fit: too many rows for the solver");
  }
  // Both segments start on the line through the lower and upper corners of the ranges, with no
  // stage term and the breakpoint at the window's guess. Each window starts afresh because start
  // overwrites the whole span.
  const double slope =
      InitialSlope(mean_velocity.max - mean_velocity.min, velocity_x.max - velocity_x.min);
  const double intercept = mean_velocity.min - velocity_x.min * slope;
  const double start[] = {intercept, slope, 0, intercept, slope, 0, window.Guess()};
  std::copy(std::begin(start), std::end(start), coefficients.begin());
  TwoSegmentContext ctx{
      rows.velocity_x.data(), rows.mean_velocity.data(), rows.stage.data(),
      model == VelocityModel::kTwoStage ? rows.stage.data() : rows.velocity_x.data(),
      window.Width()};
  // The solver refines coefficients in place and leaves the final residuals in residuals, whose
  // squares give the returned sum.
  SolveLeastSquares(&TwoSegmentResiduals, &ctx, static_cast<int>(m),
                    static_cast<int>(kTwoSegmentCoefficients), coefficients.data(),
                    residuals.data(), TwoSegmentOptions(), workspace);
  return SumOfSquares(residuals);
}

void FourModelFitter::Fit(const RatingData& rows, ModelFits& fits) {
  const std::size_t m = rows.velocity_x.size();
  if (m == 0 || rows.mean_velocity.size() != m || rows.stage.size() != m) {
    throw std::invalid_argument("four-model fit: no rows or inputs of different lengths");
  }
  // Allocates one block of m residuals per model. buffer_ holds the current fit's residuals until
  // that fit is kept.
  fits.residuals.resize(kVelocityModelCount * m);
  buffer_.assign(m, 0.0);
  const ValueRange vx = SentinelRange(rows.velocity_x);
  const ValueRange mv = SentinelRange(rows.mean_velocity);
  const ValueRange h = SentinelRange(rows.stage);
  // statistics[0] is the centred total sum of squares of MeanVelocity, the sst that adjusted R2
  // divides by.
  const double sst = DescriptiveStatistics(rows.mean_velocity).CentredSumOfSquares();
  fits.statistics[0] = sst;

  auto block = [&](VelocityModel model) {
    return std::span<double>(fits.residuals).subspan(static_cast<std::size_t>(model) * m, m);
  };
  auto coefficients = [&](VelocityModel model) {
    return std::span<double>(fits.coefficients)
        .subspan(CoefficientOffset(model), static_cast<std::size_t>(CoefficientCount(model)));
  };
  std::array<double, kVelocityModelCount> mse{};
  double best = std::numeric_limits<double>::infinity();

  // The single-segment models, from the line through the corners of the ranges.
  const double slope = InitialSlope(mv.max - mv.min, vx.max - vx.min);
  const double intercept = mv.min - vx.min * slope;
  // x is scratch for both kinds of fit; a single-segment model uses only its first two or three
  // entries.
  double x[kTwoSegmentCoefficients] = {};
  for (VelocityModel model : {VelocityModel::kLinear, VelocityModel::kStageVelocity}) {
    const RatingMethod method =
        model == VelocityModel::kLinear ? RatingMethod::kLinear : RatingMethod::kStageVelocity;
    const std::span<double> parameters(x, static_cast<std::size_t>(CoefficientCount(model)));
    parameters[0] = intercept;
    parameters[1] = slope;
    if (model == VelocityModel::kStageVelocity) {
      // The stage term starts at the slope of the MeanVelocity range over the Stage range.
      parameters[2] = InitialSlope(mv.max - mv.min, h.max - h.min);
    }
    SolveRatingModel(method, rows, parameters, buffer_, SolverOptions::For(method), workspace_);
    const std::size_t k = static_cast<std::size_t>(model);
    mse[k] = MeanSquareError(SumOfSquares(buffer_), m, CoefficientCount(model));
    std::copy(parameters.begin(), parameters.end(), coefficients(model).begin());
    std::copy(buffer_.begin(), buffer_.end(), block(model).begin());
    best = LowerReferenceMse(best, mse[k]);
  }

  // The two-segment models: each window's fit must beat the threshold and every window
  // accepted before it.
  double threshold = (best + 10) * (best + 10);
  for (VelocityModel model : {VelocityModel::kTwoStage, VelocityModel::kTwoVelocity}) {
    const std::size_t k = static_cast<std::size_t>(model);
    const std::size_t slot = SegmentSlot(model);
    const auto windows = BreakpointWindows(model == VelocityModel::kTwoStage ? h : vx);
    WindowSearch search(threshold);
    // Reset for every Fit, so a model with no window kept reports false even after an earlier call
    // kept one.
    fits.accepted[slot] = false;
    for (std::size_t j = 0; j < windows.size(); ++j) {
      const std::span<double> solution(x, kTwoSegmentCoefficients);
      const double sse =
          FitTwoSegment(model, rows, windows[j], vx, mv, solution, buffer_, workspace_);
      // The first window's MSE is recorded even when that window is refused, so a model with no
      // window kept still reports an MSE; a kept window then overwrites it.
      if (j == 0) mse[k] = MeanSquareError(sse, m, CoefficientCount(model));
      if (!search.Offer(sse)) continue;
      // The coefficients, the residual block, the width and the accepted flag are written only for
      // a kept window, so a model with none keeps its earlier coefficient block.
      std::copy(solution.begin(), solution.end(), coefficients(model).begin());
      std::copy(buffer_.begin(), buffer_.end(), block(model).begin());
      fits.widths[slot] = windows[j].Width();
      fits.accepted[slot] = true;
      mse[k] = MeanSquareError(sse, m, CoefficientCount(model));
      best = LowerReferenceMse(best, mse[k]);
    }
    // TwoStage's windows must beat (best + 10)². TwoVelocity's threshold is then built from
    // TwoStage's final threshold: its last kept sum, or its starting threshold when none was kept,
    // plus 100, squared.
    threshold = (search.threshold() + 100) * (search.threshold() + 100);
  }

  for (VelocityModel model : kVelocityModels) {
    const std::size_t k = static_cast<std::size_t>(model);
    int p = CoefficientCount(model);
    if (IsTwoSegment(model)) {
      const std::size_t slot = SegmentSlot(model);
      // A model with no window kept is counted at breakpoint 0, which gives 7 parameters only when
      // its split range has 0 strictly inside.
      const double breakpoint = fits.accepted[slot] ? coefficients(model)[6] : 0.0;
      p = SegmentParameterCount(breakpoint, model == VelocityModel::kTwoStage ? h : vx);
    }
    const FitQuality quality = AdjustedR2AndCp(model, m, p, mse[k], sst, best);
    fits.statistics[StatisticIndex(model, Statistic::kMeanSquareError)] = mse[k];
    fits.statistics[StatisticIndex(model, Statistic::kAdjustedR2)] = quality.adjusted_r2;
    fits.statistics[StatisticIndex(model, Statistic::kMallowsCp)] = quality.mallows_cp;
  }
}

std::string EquationText(VelocityModel model, std::span<const double> c) {
  // Each coefficient is shown with three decimals. A two-segment model gives three lines: the
  // first segment under "For Stage < c6" or "For Vi < c6", then "otherwise" and the second
  // segment.
  auto f = [&](std::size_t j) { return text::FormatFixed(c[j], 3); };
  auto segment = [&](std::size_t first) {
    return "Vm = " + f(first) + " + Vi(" + f(first + 1) + " + " + f(first + 2) + "xStage)";
  };
  switch (model) {
    case VelocityModel::kLinear:
      return "Vm = " + f(0) + " + " + f(1) + "(Vi)";
    case VelocityModel::kStageVelocity:
      return segment(0);
    case VelocityModel::kTwoStage:
    case VelocityModel::kTwoVelocity: {
      const char* split = model == VelocityModel::kTwoStage ? "Stage" : "Vi";
      return std::string("For ") + split + " < " + f(6) + " :\n" + segment(0) + "\notherwise\n" +
             segment(3);
    }
  }
  return {};
}

}  // namespace statvane
