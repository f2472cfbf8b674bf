#include "rating_fit.h"

#include <cminpack.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>

namespace statvane {

namespace {

// The user pointer lmdif hands back to the residual function.
struct ResidualContext {
  RatingMethod method;
  const RatingData* data;
};

// lmdif's residual function: one pass over the rows, no allocation; never asks to stop.
int Residuals(void* user, int m, int /*n*/, const double* x, double* fvec, int /*iflag*/) {
  const auto* ctx = static_cast<const ResidualContext*>(user);
  const double* vi = ctx->data->velocity_x.data();
  const double* vm = ctx->data->mean_velocity.data();
  if (ctx->method == RatingMethod::kLinear) {
    for (int i = 0; i < m; ++i) fvec[i] = vm[i] - (x[0] + x[1] * vi[i]);
  } else {
    const double* h = ctx->data->stage.data();
    for (int i = 0; i < m; ++i) fvec[i] = vm[i] - (x[0] + vi[i] * (x[1] + x[2] * h[i]));
  }
  return 1;
}

double Slope(double rise, double run) {
  const double s = rise / run;
  return run != 0 && std::isfinite(s) ? s : 0.0;
}

// d(model)/d(parameter) at one row: the row of the Jacobian up to its sign.
void Gradient(RatingMethod method, double vi, double h, double* g) {
  g[0] = 1;
  g[1] = vi;
  if (method == RatingMethod::kStageVelocity) g[2] = vi * h;
}

}  // namespace

std::string_view MethodName(RatingMethod method) {
  return method == RatingMethod::kLinear ? "LinearRegression" : "StageVelocityRegression";
}

int ParameterCount(RatingMethod method) { return method == RatingMethod::kLinear ? 2 : 3; }

SolverOptions SolverOptions::For(RatingMethod method) {
  SolverOptions o;
  o.maxfev = method == RatingMethod::kLinear ? 600 : 800;
  return o;
}

double Predict(RatingMethod method, std::span<const double> p, double velocity_x, double stage) {
  if (method == RatingMethod::kLinear) return p[0] + p[1] * velocity_x;
  return p[0] + velocity_x * (p[1] + p[2] * stage);
}

std::vector<double> InitialGuess(RatingMethod method, const ColumnStatistics& velocity_x,
                                 const ColumnStatistics& mean_velocity,
                                 const ColumnStatistics& stage) {
  const double vm_span = mean_velocity.max - mean_velocity.min;
  const double p1 = Slope(vm_span, velocity_x.max - velocity_x.min);
  const double p0 = mean_velocity.min - p1 * velocity_x.min;
  if (method == RatingMethod::kLinear) return {p0, p1};
  return {p0, p1, Slope(vm_span, stage.max - stage.min)};
}

FitSummary FitRatingModel(RatingMethod method, const RatingData& data,
                          std::span<const double> initial, std::span<double> residuals,
                          const SolverOptions& options) {
  const std::size_t rows = data.velocity_x.size();
  const int p = ParameterCount(method);
  if (data.mean_velocity.size() != rows || data.stage.size() != rows || residuals.size() != rows ||
      initial.size() != static_cast<std::size_t>(p)) {
    throw std::invalid_argument("rating fit: inputs of different lengths");
  }
  if (rows > static_cast<std::size_t>(std::numeric_limits<int>::max() / (p + 1))) {
    throw std::length_error("rating fit: too many rows for the solver");
  }
  const int m = static_cast<int>(rows);
  FitSummary summary;
  summary.parameters.assign(initial.begin(), initial.end());
  if (m == 0) return summary;

  // diag, qtf, wa1, wa2, wa3 (p each), wa4 (m), then fjac (m x p, leading dimension m).
  const std::size_t up = static_cast<std::size_t>(p);
  std::vector<double> work(rows * up + 5 * up + rows, 0.0);
  std::vector<int> ipvt(up, 0);
  double* diag = work.data();
  double* qtf = diag + p;
  double* wa1 = qtf + p;
  double* wa2 = wa1 + p;
  double* wa3 = wa2 + p;
  double* wa4 = wa3 + p;
  double* fjac = wa4 + m;

  ResidualContext ctx{method, &data};
  summary.info = lmdif(&Residuals, &ctx, m, p, summary.parameters.data(), residuals.data(),
                       options.ftol, options.xtol, options.gtol, options.maxfev, options.epsfcn,
                       diag, options.mode, options.factor, options.nprint, &summary.nfev, fjac, m,
                       ipvt.data(), qtf, wa1, wa2, wa3, wa4);
  return summary;
}

std::vector<double> CoefficientStandardErrors(RatingMethod method, const RatingData& data,
                                              double mse) {
  const int p = ParameterCount(method);
  const std::size_t up = static_cast<std::size_t>(p);
  const std::size_t rows = data.velocity_x.size();
  std::vector<double> se(up, 0.0);
  if (rows <= up) return se;
  if (rows > static_cast<std::size_t>(std::numeric_limits<int>::max() / (p + 1))) {
    throw std::length_error("rating fit: too many rows for the solver");
  }
  const int m = static_cast<int>(rows);

  // The model's Jacobian (column-major, m x p), factorised with column pivoting; covar then
  // turns R into (J^T J)^-1 in the original parameter order, zero for dependent columns.
  std::vector<double> jac(rows * up);
  for (std::size_t i = 0; i < rows; ++i) {
    double g[3];
    Gradient(method, data.velocity_x[i], data.stage[i], g);
    for (std::size_t j = 0; j < up; ++j) jac[j * rows + i] = g[j];
  }
  std::vector<int> ipvt(up, 0);
  std::vector<double> rdiag(up), acnorm(up), wa(std::max(rows, up));
  qrfac(m, p, jac.data(), m, 1, ipvt.data(), p, rdiag.data(), acnorm.data(), wa.data());
  for (std::size_t j = 0; j < up; ++j) jac[j * rows + j] = rdiag[j];
  covar(p, jac.data(), m, ipvt.data(), 1e3 * std::numeric_limits<double>::epsilon(), wa.data());
  for (std::size_t j = 0; j < up; ++j) {
    const double v = mse * jac[j * rows + j];
    se[j] = v > 0 && std::isfinite(v) ? std::sqrt(v) : 0.0;
  }
  return se;
}

}  // namespace statvane
