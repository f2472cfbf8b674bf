// The two rating models of the flow analysis and their least-squares fit by cminpack's
// Levenberg-Marquardt solver (lmdif, forward-difference Jacobian).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "column_statistics.h"
#include "scratch_buffer.h"

namespace statvane {

enum class RatingMethod {
  kLinear,         // "LinearRegression":        Vm = p0 + p1 Vi
  kStageVelocity,  // "StageVelocityRegression": Vm = p0 + Vi (p1 + p2 h)
};

// The method's name, which is also the name of its fitted table.
std::string_view MethodName(RatingMethod method);
// Number of parameters: 2 or 3.
int ParameterCount(RatingMethod method);

// The measurements one fit reads, one value per row; all three spans have the same size.
struct RatingData {
  std::span<const double> velocity_x;     // index velocity Vi, m/s
  std::span<const double> mean_velocity;  // mean channel velocity Vm, m/s
  std::span<const double> stage;          // stage h, m
};

// Settings of one lmdif run.
struct SolverOptions {
  double ftol = 2.2e-6;
  double xtol = 2.2e-6;
  double gtol = 0;
  int maxfev = 600;
  double epsfcn = 0;  // forward differences at machine precision
  int mode = 1;       // the solver scales the variables itself
  double factor = 100;
  int nprint = 0;

  // The settings of a method: maxfev 600 for the linear model, 800 for the stage model.
  static SolverOptions For(RatingMethod method);
};

// What one fit leaves; the residuals went to the caller's buffer.
struct FitSummary {
  std::vector<double> parameters;  // p0, p1 (, p2)
  int info = 0;                    // lmdif's return code, for diagnostics only
  int nfev = 0;                    // residual evaluations
};

// Model value at one row.
double Predict(RatingMethod method, std::span<const double> parameters, double velocity_x,
               double stage);

// rise / run as the starting slope of a fit; 0 over a zero span or when the quotient is not
// finite.
double InitialSlope(double rise, double run);

// The starting point: p1 = span(Vm) / span(Vi), p0 = min(Vm) - p1 min(Vi) and, for the
// stage model, p2 = span(Vm) / span(h), each span max - min of the given statistics and each
// slope an InitialSlope.
std::vector<double> InitialGuess(RatingMethod method, const ColumnStatistics& velocity_x,
                                 const ColumnStatistics& mean_velocity,
                                 const ColumnStatistics& stage);

// lmdif's residual function: fvec[i] for the m rows at the n parameters x; answers 1 (go on).
using ResidualFunction = int (*)(void* user, int m, int n, const double* x, double* fvec,
                                 int iflag);

// The work arrays of lmdif for m functions in n variables: m n + 5 n + m doubles (diag, qtf,
// wa1, wa2, wa3, wa4, then fjac with leading dimension m) and n pivots. Sized from m and n at
// each solve and kept, so a series of solves allocates only when it meets more rows. New
// memory is not cleared: lmdif writes every element before it reads it.
class SolverWorkspace {
 public:
  // Grows the arrays to hold a solve of `m` functions in `n` variables; raises
  // std::length_error when lmdif's int indexing cannot address them.
  void Reserve(std::size_t m, std::size_t n);

  double* work() { return work_; }
  int* pivots() { return pivots_; }

 private:
  ScratchBuffer<double> work_buffer_;
  ScratchBuffer<int> pivot_buffer_;
  double* work_ = nullptr;
  int* pivots_ = nullptr;
};

// One lmdif run (forward-difference Jacobian) from `x` on m functions in n variables, `user`
// handed to `f`. x receives the solution and fvec (m values) the residuals there. With fewer
// functions than variables lmdif cannot run: x stays as given, fvec receives the residuals at
// x, and the answer is info 0. Answers lmdif's info; `nfev` (optional) its evaluation count.
int SolveLeastSquares(ResidualFunction f, void* user, int m, int n, double* x, double* fvec,
                      const SolverOptions& options, SolverWorkspace& workspace,
                      int* nfev = nullptr);

// As FitRatingModel, in place: `parameters` hold the starting point and receive the fit;
// the work arrays come from `workspace`. Answers lmdif's info; `nfev` (optional) its
// evaluation count.
int SolveRatingModel(RatingMethod method, const RatingData& data, std::span<double> parameters,
                     std::span<double> residuals, const SolverOptions& options,
                     SolverWorkspace& workspace, int* nfev = nullptr);

// Fits `method` to every row of `data`, starting from `initial`. lmdif writes the residual
// Vm - model of each row straight into `residuals` (size of the data). The solver's return
// code is not judged: the parameters it answers are the fit. The work arrays come from
// `workspace`, which a caller keeps for its next fits.
FitSummary FitRatingModel(RatingMethod method, const RatingData& data,
                          std::span<const double> initial, std::span<double> residuals,
                          const SolverOptions& options, SolverWorkspace& workspace);

// The standard errors of the parameters, sqrt(mse [(J^T J)^-1]_jj), with J the model's
// Jacobian over every row of `data`. For these models, linear in their parameters, they are
// the ordinary least-squares standard errors. Answers zeros when there are no degrees of
// freedom (rows <= parameters); a parameter that J^T J leaves undetermined (a column of J that
// depends on the others) gets 0.
std::vector<double> CoefficientStandardErrors(RatingMethod method, const RatingData& data,
                                              double mse);

}  // namespace statvane
