/*
 * Fits the two rating models by least squares and estimates their parameters' standard errors.
 * FitRatingModel copies the starting point. SolveRatingModel checks that the spans agree and wraps
 * the data in a ResidualContext. SolveLeastSquares runs lmdif with work arrays cut from a
 * SolverWorkspace the caller keeps between fits. CoefficientStandardErrors is independent of the
 * solver. It builds the triangular factor of the analytic Jacobian block by block, then gets the
 * diagonal of (J^T J)^-1 from cminpack's qrfac and covar.
 */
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
    // The stage span is read only for the stage model, so the linear fit never touches it.
    const double* h = ctx->data->stage.data();
    for (int i = 0; i < m; ++i) fvec[i] = vm[i] - (x[0] + vi[i] * (x[1] + x[2] * h[i]));
  }
  return 1;
}

// d(model)/d(parameter) at one row: the row of the Jacobian up to its sign.
void Gradient(RatingMethod method, double vi, double h, double* g) {
  // g is the model's derivative, the negative of the residual's. The sign cancels in J^T J. g[2]
  // is written only for the stage model, and callers read only ParameterCount entries.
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
  // The quotient comes first; run != 0 and isfinite then reject 0/0, x/0 and overflow. Rise 1 over
  // run 1 gives 1; any rise over run 0 gives 0.
  const double s = rise / run;
  return run != 0 && std::isfinite(s) ? s : 0.0;
}

SolverOptions SolverOptions::For(RatingMethod method) {
  SolverOptions o;
  // Only maxfev differs between the methods; every other setting keeps its default.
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
  // p0 puts the starting line through (min Vi, min Vm). For Vi 0.2 .. 1.2 and Vm 0.3 .. 1.3 this
  // gives p1 1 and p0 0.3 - 0.2 = 0.1.
  const double p0 = mean_velocity.min - p1 * velocity_x.min;
  if (method == RatingMethod::kLinear) return {p0, p1};
  return {p0, p1, InitialSlope(vm_span, stage.max - stage.min)};
}

void SolverWorkspace::Reserve(std::size_t m, std::size_t n) {
  const auto limit = static_cast<std::size_t>(std::numeric_limits<int>::max());
  // Rejects n of 0, and any m for which m (n + 1), the bulk of the m n + 5 n + m doubles, would
  // pass INT_MAX.
  if (n == 0 || m > limit / (n + 1)) {
    throw std::length_error("least squares: too many rows for the solver");
  }
  // work() and pivots() stay null until the first Reserve. After it they point at the buffers'
  // current storage.
  work_ = work_buffer_.First(m * n + 5 * n + m).data();
  pivots_ = pivot_buffer_.First(n).data();
}

int SolveLeastSquares(ResidualFunction f, void* user, int m, int n, double* x, double* fvec,
                      const SolverOptions& options, SolverWorkspace& workspace, int* nfev) {
  int evaluations = 0;
  int info = 0;
  // lmdif needs m >= n. With fewer rows the residuals are evaluated once at the given x, and info
  // stays 0. If m and n are both 0, neither branch runs and nfev is 0.
  if (m < n) {
    f(user, m, n, x, fvec, 1);
    evaluations = 1;
  } else if (m > 0) {
    workspace.Reserve(static_cast<std::size_t>(m), static_cast<std::size_t>(n));
    double* diag = workspace.work();
    // The arrays lie back to back: diag, qtf, wa1, wa2 and wa3 take n each, wa4 takes m, then fjac
    // takes m n. For m 12 and n 2, fjac starts at 22 and ends at 46, which is 24 + 10 + 12.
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
  // The evaluation count is written only when the caller asked for it.
  if (nfev) *nfev = evaluations;
  return info;
}

int SolveRatingModel(RatingMethod method, const RatingData& data, std::span<double> parameters,
                     std::span<double> residuals, const SolverOptions& options,
                     SolverWorkspace& workspace, int* nfev) {
  const std::size_t rows = data.velocity_x.size();
  // The residual buffer must match the data as well, since lmdif writes all m residuals into it.
  if (data.mean_velocity.size() != rows || data.stage.size() != rows || residuals.size() != rows ||
      parameters.size() != static_cast<std::size_t>(ParameterCount(method))) {
    throw std::invalid_argument("rating fit: inputs of different lengths");
  }
  // lmdif counts rows in an int, so larger inputs are refused before the cast below.
  if (rows > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw std::length_error("rating fit: too many rows for the solver");
  }
  // ctx lives on this stack frame. lmdif only uses it through Residuals during this call.
  ResidualContext ctx{method, &data};
  return SolveLeastSquares(&Residuals, &ctx, static_cast<int>(rows), ParameterCount(method),
                           parameters.data(), residuals.data(), options, workspace, nfev);
}

FitSummary FitRatingModel(RatingMethod method, const RatingData& data,
                          std::span<const double> initial, std::span<double> residuals,
                          const SolverOptions& options, SolverWorkspace& workspace) {
  FitSummary summary;
  // The start is copied, so the caller's initial span is left unchanged while summary.parameters
  // is solved in place.
  summary.parameters.assign(initial.begin(), initial.end());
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
  // For example, 3 rows for the 3 stage parameters give three zeros whatever mse is.
  if (rows <= up) return se;
  // R of the model's Jacobian without holding it: each block of rows is stacked under the R
  // of the rows before and factorised again (Householder, no pivoting). The factorisation of
  // R with column pivoting is then that of the whole Jacobian, and covar turns it into
  // (J^T J)^-1 in the original parameter order, zero for dependent columns.
  constexpr std::size_t kBlock = 256;
  constexpr std::size_t kMaxParameters = 3;
  // Each block stacks up to p rows of the previous R over up to 256 new Jacobian rows. It is
  // column-major with leading dimension ld, for at most 3 * 259 doubles.
  double block[(kMaxParameters + kBlock) * kMaxParameters];
  double r[kMaxParameters * kMaxParameters] = {};  // column-major, leading dimension p
  double rdiag[kMaxParameters], acnorm[kMaxParameters], wa[kMaxParameters];
  int ipvt[kMaxParameters] = {};
  std::size_t above = 0;  // rows of R on top of the block: none before the first
  for (std::size_t first = 0; first < rows; first += kBlock) {
    const std::size_t count = std::min(kBlock, rows - first);
    const std::size_t ld = above + count;
    for (std::size_t j = 0; j < up; ++j) {
      // Only R's upper triangle is copied, with zeros below its diagonal. The first block has
      // above 0 and copies nothing.
      for (std::size_t i = 0; i < above; ++i) block[j * ld + i] = i <= j ? r[j * up + i] : 0.0;
    }
    for (std::size_t k = 0; k < count; ++k) {
      double g[kMaxParameters];
      Gradient(method, data.velocity_x[first + k], data.stage[first + k], g);
      for (std::size_t j = 0; j < up; ++j) block[j * ld + above + k] = g[j];
    }
    const int m = static_cast<int>(ld);
    // No pivoting here: qrfac leaves R's strict upper part in block and its diagonal in rdiag.
    // This keeps the columns in parameter order from block to block.
    qrfac(m, p, block, m, 0, ipvt, 1, rdiag, acnorm, wa);
    for (std::size_t j = 0; j < up; ++j) {
      // R is rebuilt from that strict upper part plus rdiag, ready to sit on top of the next
      // block.
      for (std::size_t i = 0; i < j; ++i) r[j * up + i] = block[j * ld + i];
      r[j * up + j] = rdiag[j];
    }
    // Every block after the first starts with p rows of R. For example, 700 rows give blocks of
    // 256, 256 and 188, the later ones with ld 259 and 191.
    above = up;
  }
  // The one pivoted factorisation is done on the p by p R. Its diagonal goes back in place,
  // because covar reads the full R.
  qrfac(p, p, r, p, 1, ipvt, p, rdiag, acnorm, wa);
  for (std::size_t j = 0; j < up; ++j) r[j * up + j] = rdiag[j];
  // covar treats columns whose R diagonal falls below 1e3 machine epsilon, relative to the first,
  // as dependent, and zeroes their rows and columns.
  covar(p, r, p, ipvt, 1e3 * std::numeric_limits<double>::epsilon(), wa);
  for (std::size_t j = 0; j < up; ++j) {
    const double v = mse * r[j * up + j];
    // A variance that is zero, negative or not finite gives a standard error of 0 rather than NaN.
    se[j] = v > 0 && std::isfinite(v) ? std::sqrt(v) : 0.0;
  }
  return se;
}

}  // namespace statvane
