// The two rating models of the flow analysis and their least-squares fit by cminpack's
// Levenberg-Marquardt solver (lmdif, forward-difference Jacobian).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "column_statistics.h"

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

// The starting point: p1 = span(Vm) / span(Vi), p0 = min(Vm) - p1 min(Vi) and, for the
// stage model, p2 = span(Vm) / span(h), each span max - min of the given statistics. A slope
// over a zero or undefined span is 0.
std::vector<double> InitialGuess(RatingMethod method, const ColumnStatistics& velocity_x,
                                 const ColumnStatistics& mean_velocity,
                                 const ColumnStatistics& stage);

// Fits `method` to every row of `data`, starting from `initial`. lmdif writes the residual
// Vm - model of each row straight into `residuals` (size of the data). The solver's return
// code is not judged: the parameters it answers are the fit. Work arrays are sized from the
// row count.
FitSummary FitRatingModel(RatingMethod method, const RatingData& data,
                          std::span<const double> initial, std::span<double> residuals,
                          const SolverOptions& options);

// The standard errors of the parameters, sqrt(mse [(J^T J)^-1]_jj), with J the model's
// Jacobian over every row of `data`. For these models, linear in their parameters, they are
// the ordinary least-squares standard errors. Answers zeros when there are no degrees of
// freedom (rows <= parameters); a parameter that J^T J leaves undetermined (a column of J that
// depends on the others) gets 0.
std::vector<double> CoefficientStandardErrors(RatingMethod method, const RatingData& data,
                                              double mse);

}  // namespace statvane
