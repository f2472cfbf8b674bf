// Mallows' Cp of the fitted methods and the choice of the best one.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace statvane {

// The reference mean square error before any fit lowered it.
inline constexpr double kInitialReferenceMse = 99999.9;

// The reference after a fit with this MSE: the MSE when it is a finite, non-negative value
// below the reference, else the reference unchanged.
double LowerReferenceMse(double reference, double mse);

// Mallows' Cp = factor (mse - reference) / reference + p, the factor being n - p in the usual
// form; an MSE equal to the reference gives p exactly (also for a zero reference).
double MallowsCp(double factor, int p, double mse, double reference);

// The index of the best of several fitted models from their Cp and MSE (same order, not
// empty): the strictly lowest finite Cp, so the earlier model wins a tie. When the reference
// is not positive (an exact fit) or no Cp is finite, the lowest MSE, again the earlier on
// ties, and the first model when no MSE is a number.
std::size_t ChooseLowestCp(std::span<const double> mallows_cp, std::span<const double> mse,
                           double reference);

struct MethodScore {
  int parameters = 0;  // p', the number of coefficients
  double mse = 0;      // its mean square error
};

struct BestMethodChoice {
  std::vector<double> mallows_cp;  // one per method, in the given order
  std::size_t best = 0;            // index of the chosen method
};

// MallowsCp with the factor n - p' per method, and the best by ChooseLowestCp. `methods` must
// not be empty.
BestMethodChoice ChooseBestMethod(std::span<const MethodScore> methods, double reference,
                                  std::size_t n);

}  // namespace statvane
