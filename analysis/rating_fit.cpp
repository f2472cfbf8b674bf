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

double InitialSlope(double rise, double run) {
  const double s = rise / run;
  return run != 0 && std::isfinite(s) ? s : 0.0;
}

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
  const double p1 = InitialSlope(vm_span, velocity_x.max - velocity_x.min);
  const double p0 = mean_velocity.min - p1 * velocity_x.min;
  if (method == RatingMethod::kLinear) return {p0, p1};
  return {p0, p1, InitialSlope(vm_span, stage.max - stage.min)};
}

void SolverWorkspace::Reserve(std::size_t m, std::size_t n) {
  const auto limit = static_cast<std::size_t>(std::numeric_limits<int>::max());
  if (n == 0 || m > limit / (n + 1)) {
    throw std::length_error("least squares: too many rows for the solver");
  }
  const std::size_t size = m * n + 5 * n + m;
  if (work_.size() < size) work_.resize(size);
  if (pivots_.size() < n) pivots_.resize(n);
}

int SolveLeastSquares(ResidualFunction f, void* user, int m, int n, double* x, double* fvec,
                      const SolverOptions& options, SolverWorkspace& workspace, int* nfev) {
  int evaluations = 0;
  int info = 0;
  if (m < n) {
    f(user, m, n, x, fvec, 1);
    evaluations = 1;
  } else if (m > 0) {
    workspace.Reserve(static_cast<std::size_t>(m), static_cast<std::size_t>(n));
    double* diag = workspace.work();
    double* qtf = diag + n;
    double* wa1 = qtf + n;
    double* wa2 = wa1 + n;
    double* wa3 = wa2 + n;
    double* wa4 = wa3 + n;
    double* fjac = wa4 + m;
    info = lmdif(f, user, m, n, x, fvec, options.ftol, options.xtol, options.gtol, options.maxfev,
                 options.epsfcn, diag, options.mode, options.factor, options.nprint, &evaluations,
                 fjac, m, workspace.pivots(), qtf, wa1, wa2, wa3, wa4);
  }
  if (nfev) *nfev = evaluations;
  return info;
}

int SolveRatingModel(RatingMethod method, const RatingData& data, std::span<double> parameters,
                     std::span<double> residuals, const SolverOptions& options,
                     SolverWorkspace& workspace, int* nfev) {
  const std::size_t rows = data.velocity_x.size();
  if (data.mean_velocity.size() != rows || data.stage.size() != rows || residuals.size() != rows ||
      parameters.size() != static_cast<std::size_t>(ParameterCount(method))) {
    throw std::invalid_argument("rating fit: inputs of different lengths");
  }
  if (rows > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("rating fit: too many rows for the solver");
  }
  ResidualContext ctx{method, &data};
  return SolveLeastSquares(&Residuals, &ctx, static_cast<int>(rows), ParameterCount(method),
                           parameters.data(), residuals.data(), options, workspace, nfev);
}

FitSummary FitRatingModel(RatingMethod method, const RatingData& data,
                          std::span<const double> initial, std::span<double> residuals,
                          const SolverOptions& options) {
  FitSummary summary;
  summary.parameters.assign(initial.begin(), initial.end());
  SolverWorkspace workspace;
  summary.info = SolveRatingModel(method, data, summary.parameters, residuals, options, workspace,
                                  &summary.nfev);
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
