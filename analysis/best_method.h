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

struct MethodScore {
  int parameters = 0;  // p', the number of coefficients
  double mse = 0;      // its mean square error
};

struct BestMethodChoice {
  std::vector<double> mallows_cp;  // one per method, in the given order
  std::size_t best = 0;            // index of the chosen method
};

// Cp = (n - p')(MSE' - reference)/reference + p' per method (p' exactly for an MSE equal to
// the reference). The best is the strictly lowest finite Cp, so the earlier method wins a
// tie. When the reference is not positive (an exact fit) or no Cp is finite, the best is the
// lowest MSE, again the earlier on ties, and the first method when no MSE is a number.
// `methods` must not be empty.
BestMethodChoice ChooseBestMethod(std::span<const MethodScore> methods, double reference,
                                  std::size_t n);

}  // namespace statvane
